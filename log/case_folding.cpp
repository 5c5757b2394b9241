/*
 * Rewrites UTF-8 text so that two spellings differing in case can be compared byte by byte.
 * CaseFolded consumes its input from the front: ASCII takes a short path, and other characters go
 * through Decode, a lookup in the sorted table and Encode. Bytes that do not decode are copied one
 * at a time, so malformed input passes through instead of stopping the work. Nothing is kept
 * between calls.
 */
#include "log/case_folding.h"

#include "log/case_folding_table.h"

#include <algorithm>
#include <cstdint>

namespace kelvorin {

namespace {

// The code point that starts text and its length in bytes; length 0 for a byte that starts
// no well-formed character.
struct Decoded {
    std::uint32_t Code = 0;
    std::size_t Length = 0;
};

// Reads the first byte unconditionally, so text must not be empty; the loop in CaseFolded ensures
// that.
Decoded Decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return {};
    }
    // Checked before the loop below, which would otherwise read past the end of a truncated
    // character.
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // The bit patterns alone would admit overlong forms: C1 81 yields 0x41, below the 0x80 that
    // two bytes must reach, and is refused rather than read as "A". Surrogates are refused too.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

void Encode(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Binary search, so the rows must ascend by Code; null means that the character folds to itself.
const CaseFoldingRow* RowOf(std::uint32_t code) {
    const CaseFoldingRow* end = kCaseFoldingRows + kCaseFoldingRowCount;
    const CaseFoldingRow* row =
        std::lower_bound(kCaseFoldingRows, end, code,
                         [](const CaseFoldingRow& r, std::uint32_t c) { return r.Code < c; });
    return row != end && row->Code == code ? row : nullptr;
}

} // namespace

std::string CaseFolded(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    while (!text.empty()) {
        const char first = text.front();
        if (static_cast<unsigned char>(first) < 0x80) {
            folded += first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
            text.remove_prefix(1);
            continue;
        }
        const Decoded decoded = Decode(text);
        if (decoded.Length == 0) {
            // Skipping a single byte lets decoding resume at the next one, so a valid character
            // right after a stray byte is still folded.
            folded += first;
            text.remove_prefix(1);
            continue;
        }
        if (const CaseFoldingRow* row = RowOf(decoded.Code)) {
            // One character can grow into several: U+00DF has a row with two "s", and the zero
            // padding must not be written as NUL bytes.
            for (const std::uint32_t code : row->Folded) {
                if (code != 0) {
                    Encode(code, folded);
                }
            }
        } else {
            folded.append(text.substr(0, decoded.Length));
        }
        text.remove_prefix(decoded.Length);
    }
    return folded;
}

} // namespace kelvorin
