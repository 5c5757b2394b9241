#include "records/plain_line.h"

#include "log/utf8.h"

#include <cstddef>

namespace kelvorin {

namespace {

// The length of the encoding at the start of text of a character shown as "?", or 0.
std::size_t HiddenLength(std::string_view text) {
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    if (byte(0) < 0x20 || byte(0) == 0x7F) {
        return 1;
    }
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        return 2;
    }
    if (byte(0) == 0xD8 && byte(1) == 0x9C) {
        return 2; // U+061C ARABIC LETTER MARK
    }
    if (byte(0) == 0xE2 && byte(1) == 0x80 &&
        (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xA8 && byte(2) <= 0xAE))) {
        return 3; // U+200E, U+200F, U+2028, U+2029, U+202A to U+202E
    }
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) {
        return 3; // U+2066 to U+2069
    }
    return 0;
}

} // namespace

std::string PlainLine(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    while (!line.empty()) {
        const std::size_t hidden = HiddenLength(line);
        const std::size_t length = WellFormedLength(line);
        if (hidden > 0 || length == 0) {
            // A byte that is no character may be read as one by a terminal of another
            // encoding: 0x9B alone starts a control sequence there.
            shown += '?';
            line.remove_prefix(hidden > 0 ? hidden : 1);
        } else {
            shown.append(line.substr(0, length));
            line.remove_prefix(length);
        }
    }
    return shown;
}

} // namespace kelvorin
