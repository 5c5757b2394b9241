// Printing the window, on a test window built like the program's, over a test double of
// the system's printing support: the printed size, what the picture shows, the look
// given back in every case, the jobs sent, and the keyboard focus afterwards.

#include "app/print_window.h"
#include "print_test_window.h"
#include "printing/printer.h"
#include "tests/support/printer_test_double.h"

#include <QApplication>
#include <QRegion>
#include <QTest>

#include <climits>

namespace kelvorin::test {
namespace {

// qRgb sets alpha to 255, so comparing with this value also demands an opaque pixel.
const QRgb kWhite = qRgb(255, 255, 255);

// Any difference from pure white counts, however faint, so a single background pixel left in
// another colour shows. Pixels inside the region are skipped whatever their colour.
int NonWhitePixelsOutside(const QImage& picture, const QRegion& drawn) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += !drawn.contains(QPoint(x, y)) && picture.pixel(x, y) != kWhite ? 1 : 0;
        }
    }
    return count;
}

// QRect::right() and bottom() name the last column and row inside the rectangle, so the loops
// include them: an area 10 wide from x = 5 covers 5 to 14. The area has to lie inside the picture,
// as QImage::pixel gives no usable colour beyond its edges.
int PixelsOf(const QImage& picture, QRect area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += picture.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Finds text by its grey value, which qGray puts between 0 for black and 255 for white. The limit
// of 96 counts dark strokes and leaves out the white ground and the paler pixels of smoothed
// edges.
int DarkPixels(const QImage& picture, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
        }
    }
    return count;
}

// Asks isHidden() and not isVisible(), because a child of a window that was never shown is not
// visible even when nobody hid it. A failing check leaves only this function: the calling test
// runs on, though it is marked failed.
void VerifyNormalLook(PrintTestWindow& window) {
    QCOMPARE(window.client->palette().color(QPalette::Window), window.ButtonFace());
    QVERIFY(!window.panel->isHidden());
    QVERIFY(!window.image->isHidden());
    QVERIFY(!window.link->isHidden());
}

// Each value is turned by normalLookComesBackAfterAFailure into a setting of the test double or,
// for PictureTooLarge, into a size of the client area.
enum class Fault {
    NoDefaultPrinter,
    DefaultNotInstalled,
    NoDevice,
    JobCannotStart,
    PrinterNotAccepting,
    ServerUnreachable,
    PictureTooLarge,
};

} // namespace

// Qt Test runs each private slot as a test and takes a slot ending in _data as the source of its
// rows. Each printing test builds its own system, printer and window, so no row sees the jobs of
// another. The printer is declared before the window, which holds a reference to it and so must be
// destroyed first.
class PrintWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mulDivRoundsHalfAwayFromZero_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");

        QTest::newRow("400 px at 96 on 600 dpi") << 400 << 600 << 96 << 2500;
        // 300 * 300 / 96 is 937.5, which goes up to 938.
        QTest::newRow("exact half rounds up") << 300 << 300 << 96 << 938;
        QTest::newRow("below half rounds down") << 1 << 1 << 3 << 0;
        QTest::newRow("above half rounds up") << 2 << 1 << 3 << 1;
        // -3 / 2 is -1.5. Away from zero that is -2, where adding a half and cutting off the
        // fraction would give -1.
        QTest::newRow("negative half rounds down") << -3 << 1 << 2 << -2;
        QTest::newRow("negative divisor half rounds down") << 3 << 1 << -2 << -2;
        QTest::newRow("two negatives half rounds up") << -3 << 1 << -2 << 2;
        // The product, 10,000,000,000, does not fit 32 bits although the quotient does, so the
        // multiplication needs a wider type.
        QTest::newRow("product beyond 32 bits") << 100000 << 100000 << 100000 << 100000;
        // -1 stands for no result, both here and for a quotient beyond int: INT_MAX * 2 is
        // 4294967294.
        QTest::newRow("zero divisor") << 5 << 7 << 0 << -1;
        QTest::newRow("result beyond int") << INT_MAX << 2 << 1 << -1;
    }

    void mulDivRoundsHalfAwayFromZero() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(MulDiv(number, numerator, denominator), result);
    }

    void printedSizeKeepsTheWindowsInches_data() {
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<QSize>("printedSize");

        // The window is 400 x 300 pixels at 96 pixels per inch: 4 1/6 x 3 1/8 inches.
        QTest::newRow("600 dpi") << 600 << 600 << QSize(2500, 1875);
        QTest::newRow("1200 dpi") << 1200 << 1200 << QSize(5000, 3750);
        // Each direction follows its own resolution: 400 * 600 / 96 = 2500 across, and 300 * 300 /
        // 96 = 937.5 down, rounded to 938.
        QTest::newRow("600 x 300 dpi, a half rounded up") << 600 << 300 << QSize(2500, 938);
        QTest::newRow("72 dpi") << 72 << 72 << QSize(300, 225);
    }

    void printedSizeKeepsTheWindowsInches() {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(QSize, printedSize);
        auto system = OfficeSystem();
        system->dpiX = dpiX;
        system->dpiY = dpiY;
        auto printer = PrinterOn(system);
        PrintTestWindow window(*printer);
        // The sizes in the rows hold only for 96 pixels per inch, so a screen with another
        // resolution fails here and not at the printed size.
        QCOMPARE(WindowResolution(*window.client), 96);

        window.printButton->click();

        QCOMPARE(window.lastFailure, "");
        // QCOMPARE leaves the test on a mismatch, which keeps jobs[0] below from reaching into an
        // empty list.
        QCOMPARE(system->jobs.size(), 1u);
        // The picture keeps the window's pixels at every printer resolution; only the printed size
        // changes.
        QCOMPARE(system->jobs[0].picture.size(), QSize(400, 300));
        QCOMPARE(system->jobs[0].printedSize, printedSize);
    }

    void pictureShowsTheWindowInPrintLook() {
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        PrintTestWindow window(*printer);

        window.printButton->click();

        QCOMPARE(window.lastFailure, "");
        QCOMPARE(system->jobs.size(), 1u);
        const QImage& picture = system->jobs[0].picture;
        QCOMPARE(picture.size(), window.client->size());
        // The client area alone, from its first pixel: no frame, no title bar.
        QCOMPARE(picture.pixel(0, 0), kWhite);
        // White everywhere but on the labels and the field: the picture, the link and the
        // button bar leave the background where they stood.
        const QRegion drawn = QRegion(window.heading->geometry()) + window.nameCaption->geometry() +
                              window.name->geometry();
        QCOMPARE(NonWhitePixelsOutside(picture, drawn), 0);
        // Labels are drawn on white.
        QVERIFY(DarkPixels(picture, window.heading->geometry()) > 50);
        QVERIFY(DarkPixels(picture, window.nameCaption->geometry()) > 20);
        // The corners lie clear of the letters, so they show the label's background.
        QCOMPARE(picture.pixel(window.heading->geometry().topLeft()), kWhite);
        QCOMPARE(picture.pixel(window.nameCaption->geometry().bottomRight()), kWhite);
        // A field keeps a colour of its own.
        const QRect field = window.name->geometry();
        QCOMPARE(picture.pixel(field.center()), PrintTestWindow::kFieldColour);
        // Asks for more than twenty full rows' worth of the colour, so that the centre pixel alone
        // cannot pass the test.
        QVERIFY(PixelsOf(picture, field, PrintTestWindow::kFieldColour) > field.width() * 20);

        VerifyNormalLook(window);
    }

    void normalLookComesBackAfterAFailure_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");

        const QString noDefault = "There is no default printer currently selected";
        QTest::newRow("no default printer") << Fault::NoDefaultPrinter << noDefault;
        // A default that names no installed printer is reported like a missing one.
        QTest::newRow("default not installed") << Fault::DefaultNotInstalled << noDefault;
        QTest::newRow("no device for the printer")
            << Fault::NoDevice << "Printer selected is not valid";
        QTest::newRow("job cannot start")
            << Fault::JobCannotStart << "The print job could not be started on printer Office";
        QTest::newRow("printer not accepting jobs")
            << Fault::PrinterNotAccepting << "Printer Office is not accepting print jobs";
        QTest::newRow("print server unreachable")
            << Fault::ServerUnreachable << "The print server for printer Office cannot be reached";
        QTest::newRow("picture cannot be made")
            << Fault::PictureTooLarge << "Not enough memory for the picture of the window to print";
    }

    void normalLookComesBackAfterAFailure() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        PrintTestWindow window(*printer);
        // The fault is set once the printer and window exist but before the first click, so the
        // cases that change the default printer rely on its being looked up at printing.
        switch (fault) {
        case Fault::NoDefaultPrinter:
            system->defaultPrinter.clear();
            break;
        case Fault::DefaultNotInstalled:
            system->defaultPrinter = "Home";
            break;
        case Fault::NoDevice:
            system->printersWithoutDevice = {"Office"};
            break;
        case Fault::JobCannotStart:
            system->jobsCannotStart = true;
            break;
        case Fault::PrinterNotAccepting:
            system->jobFailure = JobOutcome{JobEnd::NotAccepting, {}};
            break;
        case Fault::ServerUnreachable:
            system->jobFailure = JobOutcome{JobEnd::ServerUnreachable, {}};
            break;
        // QWIDGETSIZE_MAX is 16777215, which makes about 2.8e14 pixels.
        case Fault::PictureTooLarge:
            // Far more than any memory: the picture's pixels cannot be had.
            window.client->resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            break;
        }

        window.printButton->click();

        QCOMPARE(QString::fromStdString(window.lastFailure), message);
        QVERIFY(system->jobs.empty());
        VerifyNormalLook(window);
    }

    void twoPrintsGiveTwoJobsOnOnePrinter() {
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        PrintTestWindow window(*printer);

        window.printButton->click();
        // The first print has settled on Office, so this new default must not move the second job
        // to Lab.
        system->defaultPrinter = "Lab";
        window.printButton->click();

        QCOMPARE(window.lastFailure, "");
        QCOMPARE(system->jobs.size(), 2u);
        for (const PrintedJob& job : system->jobs) {
            QCOMPARE(job.printer, "Office");
            QCOMPARE(job.documentName, "");
        }
        // Equal pictures also show that the first print left nothing behind that changes how the
        // window is drawn.
        QCOMPARE(system->jobs[1].picture, system->jobs[0].picture);
    }

    // Hiding the button bar takes the focus from the Print button, and showing it again
    // does not give it back: the window holds it. A control outside the hidden ones keeps
    // it.
    void focusAfterPrint_data() {
        QTest::addColumn<bool>("printWorks");
        QTest::addColumn<bool>("focusOnPrintButton");

        QTest::newRow("print button, print works") << true << true;
        QTest::newRow("print button, print fails") << false << true;
        QTest::newRow("name field, print works") << true << false;
    }

    void focusAfterPrint() {
        QFETCH(bool, printWorks);
        QFETCH(bool, focusOnPrintButton);
        auto system = OfficeSystem();
        system->jobsCannotStart = !printWorks;
        auto printer = PrinterOn(system);
        PrintTestWindow window(*printer);
        // QApplication::focusWidget() names a widget only while its window is active, so the
        // window has to be shown and activated before the focus is set.
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* focused = focusOnPrintButton ? static_cast<QWidget*>(window.printButton)
                                              : static_cast<QWidget*>(window.name);
        focused->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);

        // click() presses the button without moving the focus to it, as a mouse click could; the
        // name field row depends on that.
        window.printButton->click();

        QCOMPARE(window.lastFailure.empty(), printWorks);
        // The expected widget depends only on where the focus began, not on whether the print
        // worked.
        QWidget* expected = focusOnPrintButton ? static_cast<QWidget*>(&window) : focused;
        QCOMPARE(QApplication::focusWidget(), expected);
        VerifyNormalLook(window);
    }
};

} // namespace kelvorin::test

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(kelvorin::test::PrintWindowTest)
#include "print_window_test.moc"
