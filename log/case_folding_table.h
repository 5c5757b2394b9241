#pragma once

// The table of Unicode full case folding, written at build time by scripts/case-folding.

#include <cstddef>
#include <cstdint>

namespace kelvorin {

struct CaseFoldingRow {
    std::uint32_t Code;
    // What it folds to: one to three code points, 0 after the last.
    std::uint32_t Folded[3];
};

// Sorted by code point.
extern const CaseFoldingRow kCaseFoldingRows[];
extern const std::size_t kCaseFoldingRowCount;
// The version of the Unicode database the table comes from.
extern const char kCaseFoldingUnicodeVersion[];

} // namespace kelvorin
