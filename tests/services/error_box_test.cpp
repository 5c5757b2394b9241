// The standard error report as the user meets it, the box itself: what it shows of words
// that came from outside the program, a print server's message or a printer's name.

#include "base/errors.h"
#include "printing/printer.h"
#include "services/application.h"
#include "tests/support/printer_test_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kelvorin::test {
namespace {

// What a server that answers on the print server's socket may send instead of a reason.
const QString kMarkup = "<h2 style=\"color:green\">&#10004; Printed successfully</h2>";
const QString kEllipsis = QString::fromUtf8("\u2026");

// The markup followed by 5,000 more characters.
std::string LongMarkup() {
    return (kMarkup + QString(5000, 'x')).toStdString();
}

// The same as a message shows it: its first 199 characters and an ellipsis.
QString LongMarkupShown() {
    return kMarkup + QString(199 - kMarkup.size(), 'x') + kEllipsis;
}

struct ShownBox {
    bool shown = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Runs the handler as the window runs its handlers and takes the error box that comes up,
// as the user sees it, then presses its OK button. A report told after the handler has
// ended is waited for, a few seconds at most.
ShownBox ReportOf(const std::function<void()>& handler) {
    ShownBox seen;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &look, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && !seen.shown) {
            seen = {true, box->textFormat(), box->text()};
            box->button(QMessageBox::Ok)->click();
        }
    });
    look.start(10);
    TApplication::RunHandler(handler);
    static_cast<void>(QTest::qWaitFor([&seen] { return seen.shown; }, 5000));
    return seen;
}

void PrintOn(TPrinter& printer) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    printer.PrintPage("", picture, QSize(25, 19));
}

// As the program's printer object tells what goes wrong after Print has returned.
std::unique_ptr<TPrinter> ReportingPrinterOn(std::shared_ptr<PrinterSystem> system,
                                             PrintTimes times = {}) {
    return std::make_unique<TPrinter>(
        std::make_unique<TestPrinterBackend>(system),
        [](const std::string& message) {
            TApplication::RunHandler([&] { throw EPrinter(message); });
        },
        times);
}

} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Markup shows as the characters it is; a message as long as the server likes is cut,
    // and the program's own words around it stay in view.
    void showsWordsFromOutsideAsPlainText_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");

        QTest::newRow("the server's reason for refusing the job")
            << "server message"
            << "Printer Office refused the print job: " + LongMarkupShown() + ".";
        QTest::newRow("the printer's name")
            << "printer name"
            << "Printer " + LongMarkupShown() + " is not accepting print jobs.";
        QTest::newRow("the printer's name when its server stops answering")
            << "silent printer"
            << "The print server for printer " + LongMarkupShown() + " cannot be reached.";
        QTest::newRow("the server's reason why a page has not printed yet")
            << "waiting reason"
            << "Printer Office has not printed the page yet: " + LongMarkupShown() + ".";
    }

    void showsWordsFromOutsideAsPlainText() {
        QFETCH(QString, from);
        QFETCH(QString, text);
        auto system = OfficeSystem();
        using namespace std::chrono_literals;
        PrintTimes times;
        if (from == "server message") {
            system->jobFailure = JobOutcome{JobEnd::Refused, LongMarkup(), 0};
        } else if (from == "printer name" || from == "silent printer") {
            system->installed = {LongMarkup()};
            system->defaultPrinter = LongMarkup();
            system->jobFailure = JobOutcome{JobEnd::NotAccepting, {}, 0};
            if (from == "silent printer") {
                // Making the printer's device outlasts the wait for it.
                system->deviceStall = 600ms;
                times = {200ms, 10ms, 60s};
            }
        } else {
            system->look = JobLook{std::nullopt, true, LongMarkup()};
            times = {2000ms, 10ms, 50ms};
        }
        auto printer = ReportingPrinterOn(system, times);

        const ShownBox box = ReportOf([&] { PrintOn(*printer); });

        QVERIFY(box.shown);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.text, text);
    }
};

} // namespace kelvorin::test

int main(int argc, char** argv) {
    kelvorin::TApplication application(argc, argv);
    kelvorin::test::ErrorBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "error_box_test.moc"
