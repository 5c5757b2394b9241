#include "base/outside_words.h"

#include "base/control_characters.h"

namespace kelvorin {

namespace {

// How many bytes the character at the start of text takes: a well-formed UTF-8 sequence,
// or one byte that begins none. Words from outside need not be UTF-8, and a viewer shows
// each such byte as a replacement character of its own, so each counts as one.
std::size_t CharacterLength(std::string_view text) {
    const auto byte = [&](std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
    // The second byte's range is narrower after E0, ED, F0 and F4: no overlong form, no
    // surrogate, nothing past U+10FFFF.
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t at = 1; at < length; ++at) {
        const unsigned next = byte(at);
        if (next < (at == 1 ? low : 0x80) || next > (at == 1 ? high : 0xBF)) {
            return 1;
        }
    }
    return length;
}

} // namespace

std::string OutsideWords(std::string_view words) {
    std::string shown = BlankControlCharacters(words);
    // Where the last character that fits whole ends, and where the one before it ends, for
    // the ellipsis to take the last place.
    std::size_t characters = 0;
    std::size_t end = 0;
    std::size_t endBeforeLast = 0;
    while (end < shown.size() && characters < kOutsideWordsWidth) {
        endBeforeLast = end;
        end += CharacterLength(std::string_view(shown).substr(end));
        ++characters;
    }
    if (end == shown.size()) {
        return shown;
    }
    shown.resize(endBeforeLast);
    return shown + "\u2026";
}

} // namespace kelvorin
