// The artwork the window shows is the artwork in app/resources, pixel for pixel: the pixels
// that scripts/make-artwork decoded from those files must be what Qt's own readers make of
// them, and each picture must reach its place unchanged.

#include "app/artwork.h"
#include "app/main_unit.h"
#include "app/window_fonts.h"

#include <QTest>

#include <filesystem>
#include <memory>
#include <stdexcept>

using namespace kelvorin;

namespace {

// The committed file, read here with Qt's own image readers.
QImage ResourceImage(const char* name) {
    const QImage image(QStringLiteral(KELVORIN_RESOURCES_DIR "/") + QLatin1String(name));
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// The enabled image of a glyph bitmap as a button shows it: the left half, with every pixel
// of the lower-left pixel's colour transparent.
QImage EnabledGlyph(const QImage& glyphs) {
    const QRgb transparent = glyphs.pixel(0, glyphs.height() - 1);
    QImage enabled(glyphs.width() / 2, glyphs.height(), QImage::Format_ARGB32);
    for (int y = 0; y < enabled.height(); ++y) {
        for (int x = 0; x < enabled.width(); ++x) {
            const QRgb pixel = glyphs.pixel(x, y);
            enabled.setPixel(x, y, pixel == transparent ? 0u : (pixel | 0xff000000u));
        }
    }
    return enabled;
}

// Compared premultiplied: a fully transparent pixel is the same whatever colour it carries.
QImage Premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class WindowArtworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutes(); }

    void artworkIsTheCommittedFiles_data() {
        QTest::addColumn<QImage>("shown");
        QTest::addColumn<QString>("file");
        QTest::newRow("picture") << Picture().toImage() << "picture.jpg";
        QTest::newRow("Calc glyphs") << CalcGlyphs() << "calc.bmp";
        QTest::newRow("Save glyphs") << SaveGlyphs() << "save.bmp";
        QTest::newRow("Exit glyphs") << ExitGlyphs() << "exit.bmp";
        QTest::newRow("Print glyphs") << PrintGlyphs() << "print.bmp";
        QTest::newRow("icon") << ApplicationIcon().pixmap(32, 32).toImage() << "kelvorin.ico";
    }

    void artworkIsTheCommittedFiles() {
        QFETCH(QImage, shown);
        QFETCH(QString, file);
        const QImage expected = ResourceImage(file.toLatin1().constData());
        QVERIFY(!expected.isNull());
        QCOMPARE(Premultiplied(shown), Premultiplied(expected));
    }

    void windowShowsEachPictureInItsPlace() {
        // A window that neither prints nor saves here.
        const auto window = std::make_unique<TForm1>(
            []() -> TPrinter& { throw std::logic_error("this test does not print"); },
            std::filesystem::path());
        QCOMPARE(Premultiplied(window->Image1->pixmap().toImage()),
                 Premultiplied(ResourceImage("picture.jpg")));
        const struct {
            TBitBtn* Button;
            const char* File;
        } buttons[] = {{window->BitBtn1, "calc.bmp"},
                       {window->BitBtn2, "save.bmp"},
                       {window->BitBtn3, "exit.bmp"},
                       {window->BitBtn4, "print.bmp"}};
        for (const auto& button : buttons) {
            const QImage shown = Premultiplied(button.Button->icon().pixmap(16, 16).toImage());
            QCOMPARE(shown, Premultiplied(EnabledGlyph(ResourceImage(button.File))));
        }
    }
};

QTEST_MAIN(WindowArtworkTest)
#include "window_artwork_test.moc"
