// The faces that the installation check looks for are the faces the window draws with: each
// of the window's fonts resolves to one of them, and each of them is drawn.

#include "app/window_faces.h"
#include "app/window_fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include <set>

namespace kelvorin {

// The slots run in the order they are declared, and the tests depend on it:
// fontResolvesToACheckedFace fills used_ row by row, then everyCheckedFaceIsDrawn reads it. Run
// alone, the second test would find used_ empty and fail on the first face.
class WindowFacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before any row is made, so the substitutes are in place when the fonts
    // are resolved.
    void initTestCase() { InstallFontSubstitutes(); }

    void fontResolvesToACheckedFace_data() {
        QTest::addColumn<QFont>("font");
        QTest::newRow("WindowFont") << WindowFont();
        QTest::newRow("LabelFont") << LabelFont();
        QTest::newRow("FieldFont") << FieldFont();
        QTest::newRow("HeadingFont") << HeadingFont();
        QTest::newRow("LinkFont") << LinkFont();
        QTest::newRow("TableFont") << TableFont();
    }

    void fontResolvesToACheckedFace() {
        QFETCH(QFont, font);
        // QFontInfo tells which face Qt really found; the QFont itself only tells what was asked
        // for.
        const QFontInfo info(font);
        bool checked = false;
        for (const FontFace& face : kWindowFaces) {
            checked = checked || (info.family() == QLatin1String(face.Family) &&
                                  info.bold() == face.Bold && info.italic() == face.Italic);
        }
        QVERIFY2(checked, qPrintable(info.family() + (info.bold() ? " bold" : "") +
                                     (info.italic() ? " italic" : "") +
                                     " is not among the faces the installation check finds"));
        // Reached only when the face was found in the list. The key is the family with b and i
        // appended, and everyCheckedFaceIsDrawn must build it in the same way.
        used_.insert(info.family() + (info.bold() ? "b" : "") + (info.italic() ? "i" : ""));
    }

    void everyCheckedFaceIsDrawn() {
        for (const FontFace& face : kWindowFaces) {
            const QString key =
                QLatin1String(face.Family) + (face.Bold ? "b" : "") + (face.Italic ? "i" : "");
            QVERIFY2(used_.contains(key), qPrintable(key + " is checked but never drawn"));
        }
    }

private:
    std::set<QString> used_;
};

} // namespace kelvorin

QTEST_MAIN(kelvorin::WindowFacesTest)
#include "window_faces_test.moc"
