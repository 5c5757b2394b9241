#pragma once

// The window's artwork as ready pixels. scripts/make-artwork draws the picture, the button
// glyphs and the icon into their files in app/resources and writes what those files decode
// to into artwork_pixels.cpp, so that neither building nor starting the program runs an
// image reader: no decoder library and no image plugin is loaded.

#include <cstdint>

namespace kelvorin {

struct ArtworkPixels {
    int Width;
    int Height;
    // Whether the pixels carry an alpha channel (0xAARRGGBB, not premultiplied); without
    // one each pixel is 0xFFRRGGBB.
    bool HasAlpha;
    // Width * Height pixels, row by row from the top.
    const std::uint32_t* Pixels;
};

extern const ArtworkPixels kPicturePixels;    // the picture at the window's top-left corner
extern const ArtworkPixels kCalcGlyphPixels;  // 32 x 16: enabled and disabled image
extern const ArtworkPixels kSaveGlyphPixels;  // 32 x 16
extern const ArtworkPixels kExitGlyphPixels;  // 32 x 16
extern const ArtworkPixels kPrintGlyphPixels; // 32 x 16
extern const ArtworkPixels kIconPixels;       // 32 x 32: the application icon

} // namespace kelvorin
