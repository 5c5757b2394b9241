/*
 * Every font comes from one helper that asks for a face by its Windows name, which the registered
 * substitutions lead to a Liberation face.
 */
#include "app/window_fonts.h"

#include <QApplication>
#include <QString>

namespace kelvorin {

namespace {

const QString kSansFace = QStringLiteral("MS Sans Serif");
const QString kMonoFace = QStringLiteral("Courier New");

QFont Font(const QString& face, int pixelHeight, bool bold, bool italic = false) {
    QFont font(face);
    // Pixels, not points, keep the text size independent of the screen's resolution.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    // Guides Qt's choice of a fallback when neither the face nor its substitute is installed.
    font.setStyleHint(face == kMonoFace ? QFont::TypeWriter : QFont::SansSerif);
    return font;
}

} // namespace

void InstallFontSubstitutes() {
    QFont::insertSubstitution(kSansFace, QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(kMonoFace, QStringLiteral("Liberation Mono"));
}

void SetApplicationFonts() {
    QApplication::setFont(FieldFont());
    // Must come second: setting a font without a class name overrides class-specific ones.
    QApplication::setFont(WindowFont(), "QMessageBox");
}

QFont WindowFont() {
    return Font(kSansFace, 11, false);
}
QFont LabelFont() {
    return Font(kSansFace, 16, true);
}
QFont FieldFont() {
    return Font(kSansFace, 16, false);
}
QFont HeadingFont() {
    return Font(kSansFace, 19, true);
}
QFont LinkFont() {
    return Font(kSansFace, 24, true, true);
}
QFont TableFont() {
    return Font(kMonoFace, 16, true);
}

} // namespace kelvorin
