#include "base/control_characters.h"

#include <cstddef>

namespace kelvorin {

namespace {

// How many bytes at the start of text encode a character that is written as a blank; 0 for
// any other character. No continuation byte (10xxxxxx) begins one of these encodings, so
// looking at every byte never matches inside another character.
std::size_t ControlLength(std::string_view text) {
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    if (byte(0) < 0x20 || byte(0) == 0x7F) {
        return 1; // C0 controls (NUL, tab, CR, LF, ESC, ...) and DEL
    }
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
        return 2; // C1 controls, U+0085 NEXT LINE among them
    }
    if (byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
        return 3; // U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR
    }
    // The bidirectional format characters: a mark, embedding, override or isolate makes a
    // viewer lay out the characters after it in another order, and the one that would end
    // it may have been cut off with the rest of a long name.
    if (byte(0) == 0xD8 && byte(1) == 0x9C) {
        return 2; // U+061C ARABIC LETTER MARK
    }
    if (byte(0) == 0xE2 && byte(1) == 0x80 &&
        (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE))) {
        return 3; // U+200E, U+200F marks; U+202A to U+202E embeddings, pop and overrides
    }
    if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) {
        return 3; // U+2066 to U+2069 isolates and their pop
    }
    return 0;
}

} // namespace

std::string BlankControlCharacters(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t control = ControlLength(text);
        result += control > 0 ? ' ' : text.front();
        text.remove_prefix(control > 0 ? control : 1);
    }
    return result;
}

} // namespace kelvorin
