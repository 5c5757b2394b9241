#pragma once

// The window's artwork, ready to draw: the picture, the four button glyphs and the
// application icon, from the pixels of the files in app/resources (app/artwork_pixels.h).

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace kelvorin {

QPixmap Picture(); // 120 x 60, drawn at the window's top-left corner

// A button's glyph bitmap, 32 x 16: the enabled image on the left, its grey rendering on
// the right, the transparent colour in the lower-left pixel.
QImage CalcGlyphs();
QImage SaveGlyphs();
QImage ExitGlyphs();
QImage PrintGlyphs();

QIcon ApplicationIcon(); // 32 x 32, for the window and the task bar

} // namespace kelvorin
