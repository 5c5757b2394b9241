#pragma once

// The window's fonts as fontconfig finds them: a family that fontconfig replaces by another
// would change every width the layout was drawn for.

#include "verify/report.h"

#include <span>
#include <vector>

namespace kelvorin {

struct FontFace {
    const char* Family;
    bool Bold;
    bool Italic;
};

// One line per face: PASS when fontconfig resolves the family to itself in that weight and
// slant, FAIL naming the missing family, what stands in for it, and the package to install.
std::vector<CheckLine> CheckFonts(std::span<const FontFace> faces, const char* package);

} // namespace kelvorin
