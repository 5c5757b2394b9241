#include "app/artwork.h"

#include "app/artwork_pixels.h"

namespace kelvorin {

namespace {

// The pixels as an image that reads them where they lie; the constants live for the whole
// run, and whatever draws them (a pixmap, an icon) makes its own copy.
QImage ImageOf(const ArtworkPixels& pixels) {
    return QImage(reinterpret_cast<const uchar*>(pixels.Pixels), pixels.Width, pixels.Height,
                  pixels.Width * static_cast<int>(sizeof(std::uint32_t)),
                  pixels.HasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace

QPixmap Picture() {
    return QPixmap::fromImage(ImageOf(kPicturePixels));
}

QImage CalcGlyphs() {
    return ImageOf(kCalcGlyphPixels);
}
QImage SaveGlyphs() {
    return ImageOf(kSaveGlyphPixels);
}
QImage ExitGlyphs() {
    return ImageOf(kExitGlyphPixels);
}
QImage PrintGlyphs() {
    return ImageOf(kPrintGlyphPixels);
}

QIcon ApplicationIcon() {
    return QIcon(QPixmap::fromImage(ImageOf(kIconPixels)));
}

} // namespace kelvorin
