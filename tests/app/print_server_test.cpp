// Print on a real print server: pressing Print on the program's window sends one job to
// the system's default printer, and the page that comes out holds the window's picture at
// the top-left corner of the printable area, at the window's size in inches. Run by
// print_server_test.sh,
// which starts a private server whose default queue writes each job's PDF to the file
// named by KELVORIN_PRINT_OUTPUT.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "services/application.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <string>
#include <vector>

namespace kelvorin::test {
namespace {

// The page is turned into pixels at four times the window's resolution: Poppler draws a
// picture unsmoothed only when it enlarges it four times or more, so that each pixel of
// the window becomes a block of 4 x 4 page pixels, exactly.
constexpr int kScale = 4;
constexpr int kRasterDpi = 96 * kScale;
// The private server's paper: A4 with a printable area 36 points in from each edge.
constexpr int kPrintableLeft = 36 * kRasterDpi / 72;
constexpr int kPrintableTop = 36 * kRasterDpi / 72;

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The spooler has finished with every job once `lpstat -o` lists none; the output file
// appears, empty, before that.
bool WaitUntilPrinted() {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QProcess lpstat;
        lpstat.start("lpstat", {"-o"});
        if (lpstat.waitForFinished(10000) && lpstat.exitCode() == 0 &&
            lpstat.readAllStandardOutput().trimmed().isEmpty()) {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

qsizetype CompletedJobs() {
    return Run("lpstat", {"-W", "completed", "-o"}).split('\n', Qt::SkipEmptyParts).size();
}

// How many pixels of the page differ from the expected picture, enlarged kScale times and
// placed at origin, counting everything outside the picture against white.
int PixelsDifferingFrom(const QImage& page, const QImage& expected, QPoint origin) {
    const QRect placed(origin, expected.size() * kScale);
    int differing = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb want = placed.contains(x, y) ? expected.pixel((x - origin.x()) / kScale,
                                                                     (y - origin.y()) / kScale)
                                                    : qRgb(255, 255, 255);
            differing += line[x] != want ? 1 : 0;
        }
    }
    return differing;
}

} // namespace

class PrintServerTest : public QObject {
    Q_OBJECT

    QString output_;
    std::vector<std::string> reported_;

private Q_SLOTS:
    void initTestCase() {
        output_ = qEnvironmentVariable("KELVORIN_PRINT_OUTPUT");
        if (output_.isEmpty()) {
            QSKIP("needs the private print server: run through print_server_test.sh");
        }
        TApplication::SetErrorBox(
            [this](const std::string&, const std::string& text) { reported_.push_back(text); });
    }

    void printPutsTheWindowOnOnePage() {
        TForm1 window;
        RegionalSettings comma = window.Settings();
        comma.DecimalSeparator = ',';
        window.SetRegionalSettings(comma);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Results on the window, so that the page has the digits to show.
        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        QTest::mouseClick(window.BitBtn4, Qt::LeftButton);
        QCOMPARE(reported_, std::vector<std::string>{});
        QVERIFY(WaitUntilPrinted());
        QCOMPARE(CompletedJobs(), qsizetype{1});

        const QString pages = QFileInfo(output_).dir().filePath("page");
        Run("pdftoppm", {"-r", QString::number(kRasterDpi), "-png", output_, pages});
        const QStringList pngs =
            QFileInfo(output_).dir().entryList({"page*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(pngs, QStringList{"page-1.png"});
        const QImage page = QImage(QFileInfo(output_).dir().filePath(pngs[0]))
                                .convertToFormat(QImage::Format_RGB32);
        // A4, 595 x 842 points.
        QCOMPARE(page.size(), QSize(3174, 4491));

        // The window as it looks while printing, drawn here by the test itself.
        window.Panel1->hide();
        window.Image1->hide();
        window.Label15->hide();
        QWidget* client = window.ClientArea();
        QPalette white = client->palette();
        white.setColor(QPalette::Window, Qt::white);
        client->setPalette(white);
        const QImage expected = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(expected.size(), QSize(417, 503));

        // Pixel for pixel, at the printable area's corner, 4.34 x 5.24 inches; nothing else
        // on the page.
        QCOMPARE(PixelsDifferingFrom(page, expected, QPoint(kPrintableLeft, kPrintableTop)), 0);
    }
};

} // namespace kelvorin::test

// Started as the program starts: its application object and fonts.
int main(int argc, char** argv) {
    kelvorin::TApplication application(argc, argv);
    kelvorin::InstallFontSubstitutes();
    kelvorin::test::PrintServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "print_server_test.moc"
