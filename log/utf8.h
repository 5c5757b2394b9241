#pragma once

// UTF-8 as the results log counts it: in characters (code points), not in bytes.

#include <cstddef>
#include <string_view>

namespace kelvorin {

// Every byte except a continuation byte (10xxxxxx) begins a character.
inline bool BeginsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

inline std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += BeginsCharacter(byte) ? 1 : 0;
    }
    return count;
}

} // namespace kelvorin
