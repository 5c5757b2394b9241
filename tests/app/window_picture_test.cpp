// The window looks the same on every release it is built for: with the same fonts, Debian
// 12 (Qt 6.4) and Debian 13 (Qt 6.8) draw its client area pixel for pixel alike, at start,
// after Calc and after Save. Each moment is compared with a committed picture of it; where
// they differ, the test writes what it drew beside itself as window-MOMENT.png and names
// the number of pixels that differ.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "base/regional_settings.h"
#include "services/application.h"
#include "tests/support/printer_test_double.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kelvorin {

class WindowPictureTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<test::PrinterSystem> printers_ = std::make_shared<test::PrinterSystem>();
    std::unique_ptr<TPrinter> printer_ = test::PrinterOn(printers_);
    QTemporaryDir logFolder_;

    // The pixels where the two pictures differ; every pixel when their sizes differ.
    static qint64 DifferingPixels(const QImage& drawn, const QImage& reference) {
        if (drawn.size() != reference.size()) {
            return qint64{drawn.width()} * drawn.height();
        }
        qint64 differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                differing += drawn.pixel(x, y) != reference.pixel(x, y) ? 1 : 0;
            }
        }
        return differing;
    }

    static void CompareWithReference(const QImage& drawn, const QString& moment) {
        const QString name = QStringLiteral("window-%1.png").arg(moment);
        const QImage reference = QImage(QDir(QStringLiteral(KELVORIN_PICTURES_DIR)).filePath(name))
                                     .convertToFormat(QImage::Format_RGB32);
        const qint64 differing = DifferingPixels(drawn, reference);
        if (differing != 0) {
            drawn.save(name);
        }
        QVERIFY2(!reference.isNull(), qPrintable("no reference picture " + name));
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from %2; drawn: %3")
                                                .arg(differing)
                                                .arg(name, QDir::current().filePath(name))));
    }

private Q_SLOTS:
    void initTestCase() {
        InstallFontSubstitutes();
        // A caret that blinks would be drawn or not by the moment of the picture.
        QApplication::setCursorFlashTime(0);
        TApplication::SetErrorBox([](const std::string& caption, const std::string& text) {
            QFAIL(qPrintable(QString::fromStdString(caption + ": " + text)));
        });
        QVERIFY(logFolder_.isValid());
    }

    void drawsTheSamePictureAtEachMoment() {
        const std::string log =
            QFile::encodeName(logFolder_.filePath(QStringLiteral("Results.txt"))).toStdString();
        TForm1 window([this]() -> TPrinter& { return *printer_; }, log);
        RegionalSettings settings;
        settings.DecimalSeparator = ',';
        window.SetRegionalSettings(settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto picture = [&window] {
            return window.ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        CompareWithReference(picture(), QStringLiteral("start"));

        QTest::keyClicks(window.Edit1, QStringLiteral("Anna Lindqvist"));
        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        CompareWithReference(picture(), QStringLiteral("calc"));

        QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
        window.WaitForSave();
        CompareWithReference(picture(), QStringLiteral("save"));
    }
};

} // namespace kelvorin

QTEST_MAIN(kelvorin::WindowPictureTest)
#include "window_picture_test.moc"
