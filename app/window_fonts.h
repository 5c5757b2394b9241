#pragma once

// The window's fonts. Heights are character heights in pixels, as the layout was drawn at
// 96 pixels per inch. "MS Sans Serif" is drawn with Liberation Sans and "Courier New" with
// Liberation Mono, which keep the widths of the faces the layout was made for.

#include <QFont>

namespace kelvorin {

// Makes "MS Sans Serif" resolve to an installed face; call once before the first font.
void InstallFontSubstitutes();

// The application's fonts, for what carries no font of its own: the fields' font, since a
// new line edit lays out its text in the application font before it takes its own, and
// any other font would be loaded for that alone; the error box keeps the window font.
void SetApplicationFonts();

QFont WindowFont();  // regular, 11 pixels: the panel and the window itself
QFont LabelFont();   // bold, 16 pixels: captions and buttons
QFont FieldFont();   // regular, 16 pixels: the input fields
QFont HeadingFont(); // bold, 19 pixels
QFont LinkFont();    // bold italic, 24 pixels
QFont TableFont();   // fixed pitch, bold, 16 pixels: the lens table, whose columns line up

} // namespace kelvorin
