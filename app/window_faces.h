#pragma once

// The faces that the window draws with (window_fonts.h), as fontconfig names them: the
// substitutes of "MS Sans Serif" and "Courier New" in the weights and slants used. Plain data,
// so that the installation check, which runs before Qt, can look for them.

#include "verify/font_check.h"

#include <array>

namespace kelvorin {

inline constexpr std::array<FontFace, 4> kWindowFaces = {{
    {"Liberation Sans", false, false}, // fields, panel, window, error box
    {"Liberation Sans", true, false},  // captions, buttons, heading
    {"Liberation Sans", true, true},   // the maker's link
    {"Liberation Mono", true, false},  // the lens table
}};

// The Debian package that brings them.
inline constexpr const char* kWindowFontPackage = "fonts-liberation2";

} // namespace kelvorin
