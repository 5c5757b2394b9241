// Print on a real print server: pressing Print on the program's window sends one job to
// the system's default printer, and the page that comes out holds the window's picture at
// the top-left corner of the printable area, at the window's size in inches. A print that
// does not reach the printer (the server down or dying, the printer refusing jobs,
// paused, gone, or its device failing) is reported, leaves no job behind, and the next
// print, once the cause is gone, prints. Run by print_server_test.sh,
// which starts a private server whose default queue writes each job's PDF to the file
// named by KELVORIN_PRINT_OUTPUT.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "services/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

bool Succeeds(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

// The server's jobs of every printer, as their states tell.
struct Jobs {
    // Printed to the end.
    int completed = 0;
    // Still to print, or waiting for someone to act: pending, held, processing, stopped.
    int unfinished = 0;
};

// Nothing when the server does not answer.
std::optional<Jobs> ServerJobs() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    if (count < 0) {
        return std::nullopt;
    }
    Jobs counted;
    for (int i = 0; i < count; ++i) {
        counted.completed += jobs[i].state == IPP_JSTATE_COMPLETED ? 1 : 0;
        counted.unfinished += jobs[i].state <= IPP_JSTATE_STOPPED ? 1 : 0;
    }
    cupsFreeJobs(count, jobs);
    return counted;
}

// The PDF that the queue wrote, turned into pixels; null when there is none or it does
// not hold exactly one page.
QImage PrintedPage(const QString& output) {
    QDir folder = QFileInfo(output).dir();
    for (const QString& old : folder.entryList({"page*.png"}, QDir::Files)) {
        folder.remove(old);
    }
    Run("pdftoppm", {"-r", QString::number(kRasterDpi), "-png", output, folder.filePath("page")});
    const QStringList pngs = folder.entryList({"page*.png"}, QDir::Files, QDir::Name);
    if (pngs != QStringList{"page-1.png"}) {
        return QImage();
    }
    return QImage(folder.filePath(pngs[0])).convertToFormat(QImage::Format_RGB32);
}

// The window as it looks while printing, drawn here by the test itself; the window keeps
// its normal look.
QImage PrintLookPicture(TForm1& window) {
    // Print takes the focus from the buttons before it hides them; Qt would give it to the
    // next field, which would then show its caret.
    window.setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> hidden{window.Panel1, window.Image1, window.Label15};
    for (QWidget* control : hidden) {
        control->hide();
    }
    QWidget* client = window.ClientArea();
    const QPalette normal = client->palette();
    QPalette white = normal;
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    const QImage picture = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    client->setPalette(normal);
    for (QWidget* control : hidden) {
        control->show();
    }
    return picture;
}

// A local TCP port that refuses every connection for as long as this object lives: bound,
// never listening. A printer whose device is there never gets its page, and its job stays
// on its way.
class RefusingPort {
public:
    RefusingPort()
        : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 &&
            ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be had.
    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

// Runs an action at the first turn of an event loop after the widget is hidden. Print
// hides the button bar first and lets events through only while it follows the job it
// has sent: the action runs then.
class WhenHidden : public QObject {
public:
    WhenHidden(QWidget* widget, std::function<void()> action)
        : action_(std::move(action)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && action_) {
            QTimer::singleShot(0, this, std::exchange(action_, nullptr));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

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
    // Whether the window had its buttons back when each report came.
    std::vector<bool> buttonsShownAtReport_;
    TForm1* reportingWindow_ = nullptr;
    // The script that runs the server, the server's folder, and the queue that is the
    // default at the start: the run's printer.
    QString server_;
    QString folder_;
    QString queue_;

    std::unique_ptr<TForm1> ShownWindow() {
        auto window = std::make_unique<TForm1>();
        RegionalSettings comma = window->Settings();
        comma.DecimalSeparator = ',';
        window->SetRegionalSettings(comma);
        window->show();
        if (QTest::qWaitForWindowExposed(window.get())) {
            // Results on the window, so that the page has the digits to show.
            QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        }
        reportingWindow_ = window.get();
        return window;
    }

    // Presses Print; what the error report showed, empty when it showed nothing.
    std::string Print(TForm1& window) {
        reported_.clear();
        buttonsShownAtReport_.clear();
        QTest::mouseClick(window.BitBtn4, Qt::LeftButton);
        return reported_.empty() ? std::string() : reported_.back();
    }

    bool Server(const QStringList& arguments) { return Succeeds(server_, arguments); }

    // Points the run's printer at another device.
    bool SetDevice(const QString& uri) { return Succeeds("lpadmin", {"-p", queue_, "-v", uri}); }
    bool SetRefusingDevice(const RefusingPort& device) {
        return device.Port() > 0 &&
               SetDevice(QString("ipp://127.0.0.1:%1/ipp/print").arg(device.Port()));
    }

    bool RestartServer() {
        return Server(
            {"restart", folder_, "--owner", QString::number(QCoreApplication::applicationPid())});
    }

    std::string Reported(const QString& message) const { return (message + ".").toStdString(); }

    // Presses Print, which must print one job and leave none unfinished. What went wrong;
    // empty when nothing did.
    QString PrintsAJob(TForm1& window) {
        QFile::remove(output_);
        const std::optional<Jobs> before = ServerJobs();
        if (!before) {
            return "the print server does not answer";
        }
        const std::string report = Print(window);
        if (!report.empty()) {
            return "Print reported: " + QString::fromStdString(report);
        }
        if (!WaitUntilPrinted()) {
            return "jobs still waiting: " + Run("lpstat", {"-o"});
        }
        const std::optional<Jobs> after = ServerJobs();
        if (!after || after->completed != before->completed + 1 || after->unfinished != 0) {
            return QString("%1 jobs printed and %2 unfinished; one printed and none left wanted")
                .arg(after ? after->completed - before->completed : -1)
                .arg(after ? after->unfinished : -1);
        }
        return QString();
    }

    // As PrintsAJob, and the job must put the window's picture on one page of the queue's
    // output, pixel for pixel.
    QString PrintsAPage(TForm1& window) {
        const QImage expected = PrintLookPicture(window);
        if (const QString problem = PrintsAJob(window); !problem.isEmpty()) {
            return problem;
        }
        const QImage page = PrintedPage(output_);
        if (page.isNull()) {
            return "no page of one sheet in " + output_;
        }
        const int differing =
            PixelsDifferingFrom(page, expected, QPoint(kPrintableLeft, kPrintableTop));
        return differing == 0 ? QString() : QString("%1 pixels differ").arg(differing);
    }

    // Presses Print, which must fail with the given message in the error report, shown
    // after the window has its normal look back, and leave no page and no job behind (as
    // far as the server, if it answers, tells). What went wrong; empty when nothing did.
    QString FailsToPrint(TForm1& window, const QString& message) {
        QFile::remove(output_);
        const std::optional<Jobs> before = ServerJobs();
        const std::string report = Print(window);
        if (report != Reported(message)) {
            return "Print reported \"" + QString::fromStdString(report) + "\"";
        }
        if (buttonsShownAtReport_ != std::vector<bool>{true} || !window.Panel1->isVisible() ||
            !window.Image1->isVisible() || !window.Label15->isVisible()) {
            return "the report came before the window had its buttons, picture and link back";
        }
        const QPalette colours = window.ClientArea()->palette();
        if (colours.color(QPalette::Window) != colours.color(QPalette::Button)) {
            return "the window is not in its normal colour";
        }
        const std::optional<Jobs> after = ServerJobs();
        if (before && after && (after->completed != before->completed || after->unfinished != 0)) {
            return QString("%1 jobs printed and %2 left unfinished")
                .arg(after->completed - before->completed)
                .arg(after->unfinished);
        }
        if (QFile::exists(output_)) {
            return "a page came out";
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase() {
        output_ = qEnvironmentVariable("KELVORIN_PRINT_OUTPUT");
        if (output_.isEmpty()) {
            QSKIP("needs the private print server: run through print_server_test.sh");
        }
        server_ = qEnvironmentVariable("KELVORIN_PRINT_SERVER");
        folder_ = qEnvironmentVariable("KELVORIN_PRINT_SERVER_DIR");
        QVERIFY(!server_.isEmpty() && !folder_.isEmpty());
        const QString defaultLine = Run("lpstat", {"-d"}).trimmed();
        queue_ = defaultLine.mid(defaultLine.indexOf(':') + 1).trimmed();
        QVERIFY(!queue_.isEmpty());
        TApplication::SetErrorBox([this](const std::string&, const std::string& text) {
            reported_.push_back(text);
            buttonsShownAtReport_.push_back(reportingWindow_ != nullptr &&
                                            reportingWindow_->Panel1->isVisible());
        });
    }

    void cleanup() { reportingWindow_ = nullptr; }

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

        const QImage page = PrintedPage(output_);
        QVERIFY(!page.isNull());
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

    void printWhileTheServerIsDownIsReported() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        QVERIFY(Server({"stop", folder_}));

        QCOMPARE(
            FailsToPrint(*window, "The print server for printer " + queue_ + " cannot be reached"),
            QString());

        QVERIFY(RestartServer());
        QCOMPARE(PrintsAPage(*window), QString());
    }

    void printWhileThePrinterRejectsJobsIsReported() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        QVERIFY(Succeeds("cupsreject", {queue_}));

        QCOMPARE(FailsToPrint(*window, "Printer " + queue_ + " is not accepting print jobs"),
                 QString());

        QVERIFY(Succeeds("cupsaccept", {queue_}));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // The printer chosen at the first print stays the run's printer: when it is gone,
    // nothing goes to the new default instead; once it is back, the page goes to it.
    void printToARemovedPrinterIsReportedAndNeverGoesElsewhere() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        const QString otherOutput = QFileInfo(output_).dir().filePath("other.pdf");
        QVERIFY(Server({"queue", folder_, "Kelvorin_Other", "other.pdf"}));
        QVERIFY(Succeeds("lpadmin", {"-d", "Kelvorin_Other"}));
        QVERIFY(Succeeds("lpadmin", {"-x", queue_}));

        QCOMPARE(FailsToPrint(*window, "Printer " + queue_ + " is no longer installed"), QString());
        QVERIFY(!QFile::exists(otherOutput));

        QVERIFY(Server({"queue", folder_, queue_, QFileInfo(output_).fileName()}));
        QCOMPARE(PrintsAPage(*window), QString());
        QVERIFY(!QFile::exists(otherOutput));

        QVERIFY(Succeeds("lpadmin", {"-d", queue_}));
        QVERIFY(Succeeds("lpadmin", {"-x", "Kelvorin_Other"}));
    }

    // A paused printer would keep the job until someone resumes it, and print it then,
    // long after the report: the job is cancelled instead.
    void printToAPausedPrinterIsReportedAndCancelled() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        QVERIFY(Succeeds("cupsdisable", {queue_}));

        QCOMPARE(FailsToPrint(*window, "Printer " + queue_ + " is paused"), QString());

        QVERIFY(Succeeds("cupsenable", {queue_}));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // The server cannot write the job's output: it stops the job and keeps it.
    void printWhoseDeviceFailsIsReportedAndCancelled() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        const QString missing = QDir(folder_).filePath("missing/print.pdf");
        QVERIFY(SetDevice("file://" + missing));

        QCOMPARE(FailsToPrint(*window, "Printer " + queue_ + " could not print the page"),
                 QString());

        QVERIFY(SetDevice("file://" + output_));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // A printer that is working but slow to take the page (busy, or a network printer
    // still connecting): the window does not wait for it. After a while the job is left
    // in the server's queue, to print in its turn, and nothing is reported.
    void jobWaitingOnAWorkingPrinterIsLeftToTheServer() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        const RefusingPort device;
        QVERIFY(SetRefusingDevice(device));

        QCOMPARE(Print(*window), std::string());
        QVERIFY(window->Panel1->isVisible());
        const std::optional<Jobs> waiting = ServerJobs();
        QVERIFY(waiting.has_value());
        QCOMPARE(waiting->unfinished, 1);

        QVERIFY(Succeeds("cancel", {"-a", queue_}));
        QVERIFY(SetDevice("file://" + output_));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // The server dies while the job is on its way: the job, kept in the server's spool,
    // would print when the server comes back, long after the report. The next print
    // cancels it first.
    void jobOfAServerThatDiedIsCancelledAtTheNextPrint() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        // The device refuses the server's connections, so the job stays on its way.
        const RefusingPort device;
        QVERIFY(SetRefusingDevice(device));
        bool stopped = false;
        const WhenHidden stopTheServer(window->Panel1, [&] {
            stopped = Server({"stop", folder_});
        });

        QCOMPARE(FailsToPrint(*window, "The print server stopped answering while printing on "
                                       "printer " +
                                           queue_),
                 QString());
        QVERIFY(stopped);

        // Back with the job, which it takes up again. Paused, the printer keeps the job
        // from reaching the device given back, until the next print has run.
        QVERIFY(RestartServer());
        QVERIFY(Succeeds("cupsdisable", {queue_}));
        QVERIFY(SetDevice("file://" + output_));
        QCOMPARE(FailsToPrint(*window, "Printer " + queue_ + " is paused"), QString());
        QVERIFY(Succeeds("cupsenable", {queue_}));
        QCOMPARE(PrintsAPage(*window), QString());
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
