/*
 * Cuts or pads a UTF-8 name by counting the bytes that begin a character.
 */
#include "log/name_field.h"

#include "log/utf8.h"

#include <cstddef>

namespace kelvorin {

namespace {

constexpr std::size_t kNameWidth = 25;

} // namespace

std::string NameField25(std::string_view name) {
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < name.size(); ++end) {
        if (BeginsCharacter(name[end])) {
            // Stopping at the 26th beginning, not after the 25th, keeps the 25th character's
            // remaining bytes.
            if (characters == kNameWidth) {
                break;
            }
            ++characters;
        }
    }
    std::string field(name.substr(0, end));
    field.append(kNameWidth - characters, ' ');
    return field;
}

} // namespace kelvorin
