// Print on a real print server: pressing Print on the program's window sends one job to
// the system's default printer, and the page that comes out holds the window's picture at
// the top-left corner of the printable area, at the window's size in inches. A print that
// does not reach the printer (the server down or dying, the printer refusing jobs,
// paused, gone, or its device failing) is reported, leaves no job behind, and the next
// print, once the cause is gone, prints. Run by print_server_test.sh,
// which starts a private server whose default queue writes each job's PDF to the file
// named by KELVORIN_PRINT_OUTPUT.

#include "app/main_unit.h"
#include "app/print_window.h"
#include "app/window_fonts.h"
#include "base/errors.h"
#include "printing/printer.h"
#include "printing/printing_module.h"
#include "printing/printing_module_loader.h"
#include "services/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

// Binds a TCP socket to a port of the system's choosing on 127.0.0.1, listening on it if
// asked; the port, or 0 when none could be had.
int BindToFreeLoopbackPort(int socket, bool listen) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        (!listen || ::listen(socket, 64) == 0) &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        return ntohs(address.sin_port);
    }
    return 0;
}

// A local TCP port that refuses every connection for as long as this object lives: bound,
// never listening. A printer whose device is there never gets its page, and its job stays
// on its way.
class RefusingPort {
public:
    RefusingPort()
        : socket_(::socket(AF_INET, SOCK_STREAM, 0))
        , port_(BindToFreeLoopbackPort(socket_, false)) {}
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
    int port_;
};

// A socket that takes connections and never says a word, for as long as this object
// lives: on a local TCP port (a printer's address) or at a path (the print server's
// socket). The kernel completes each connection; nothing ever reads or answers.
class SilentSocket {
public:
    // A port on 127.0.0.1.
    SilentSocket()
        : socket_(::socket(AF_INET, SOCK_STREAM, 0))
        , port_(BindToFreeLoopbackPort(socket_, true)) {}
    // At a path, which must not exist.
    explicit SilentSocket(const QString& path)
        : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (socket_ >= 0 && static_cast<std::size_t>(name.size()) < sizeof address.sun_path) {
            std::copy(name.begin(), name.end(), address.sun_path);
            listening_ =
                ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(socket_, 64) == 0;
        }
        if (listening_) {
            path_ = path;
        }
    }
    ~SilentSocket() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
        if (!path_.isEmpty()) {
            QFile::remove(path_);
        }
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    // 0 when no port could be had.
    int Port() const { return port_; }
    bool Listening() const { return listening_ || port_ > 0; }

private:
    int socket_;
    int port_ = 0;
    bool listening_ = false;
    QString path_;
};

// Measures how long the window's event loop went without turning: a timer that should
// fire every 10 ms notes the longest time between two of its turns. A window whose loop
// does not turn neither repaints nor takes input.
class AnswerProbe : public QObject {
public:
    AnswerProbe() {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this,
                [this] { longest_ = std::max(longest_, clock_.restart()); });
        timer_.start(10);
    }
    // The longest gap so far, in milliseconds.
    qint64 Longest() const { return std::max(longest_, clock_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// The resident memory of this process in kB, and its open file descriptors.
qint64 ResidentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

qsizetype OpenDescriptors() {
    return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size();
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
    // Whether the window had its buttons back when each report came.
    std::vector<bool> buttonsShownAtReport_;
    TForm1* reportingWindow_ = nullptr;
    // The script that runs the server, the server's folder, and the queue that is the
    // default at the start: the run's printer.
    QString server_;
    QString folder_;
    QString queue_;
    // A printer object of the case's own, which Print uses instead of the run's; null for
    // the run's.
    TPrinter* printer_ = nullptr;

    std::unique_ptr<TForm1> ShownWindow() {
        // The case's own printer object when it has one, else the run's, as the program has
        // it; no save is made here.
        auto window = std::make_unique<TForm1>(
            [this]() -> TPrinter& { return printer_ != nullptr ? *printer_ : Printer(); },
            std::filesystem::path());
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

    // Presses Print, then waits for the error report, which may come from the job followed
    // after Print has returned; what it showed, empty when it showed nothing within
    // waitMs. The window must have its buttons back when Print returns.
    std::string PrintAndAwaitReport(TForm1& window, int waitMs) {
        Print(window);
        if (!window.Panel1->isVisible()) {
            return "the window kept its print look after Print";
        }
        static_cast<void>(QTest::qWaitFor([this] { return !reported_.empty(); }, waitMs));
        return reported_.empty() ? std::string() : reported_.back();
    }

    // Waits until the server holds no unfinished job; false when it still does.
    static bool NoJobLeft(int waitMs = 15000) {
        return QTest::qWaitFor(
            [] {
                const std::optional<Jobs> jobs = ServerJobs();
                return jobs && jobs->unfinished == 0;
            },
            waitMs);
    }

    int CupsdPid() const {
        QFile pidFile(QDir(folder_).filePath("cupsd.pid"));
        return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toInt() : 0;
    }

    bool Server(const QStringList& arguments) { return Succeeds(server_, arguments); }

    // Points the run's printer at another device.
    bool SetDevice(const QString& uri) { return Succeeds("lpadmin", {"-p", queue_, "-v", uri}); }

    // Prints a page, so that the run's printer is chosen, then points that printer at a
    // device that refuses the server's connections and presses Print again: the server
    // takes the job, which stays on its way to the printer for as long as device lives.
    // What went wrong; empty when nothing did.
    QString PrintsAJobThatStaysOnItsWay(TForm1& window, const RefusingPort& device) {
        if (const QString problem = PrintsAJob(window); !problem.isEmpty()) {
            return problem;
        }
        if (device.Port() <= 0 ||
            !SetDevice(QString("ipp://127.0.0.1:%1/ipp/print").arg(device.Port()))) {
            return "the printer's device cannot be changed";
        }
        if (const std::string report = Print(window); !report.empty()) {
            return "Print reported: " + QString::fromStdString(report);
        }
        return QString();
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
        const std::string report = PrintAndAwaitReport(window, 15000);
        if (report != Reported(message)) {
            return "Print reported \"" + QString::fromStdString(report) + "\"";
        }
        // A job reported as failed is cancelled right after the report.
        if (before) {
            static_cast<void>(NoJobLeft());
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

    // Whatever a failed case left: the server running, the run's printer writing to its
    // file, enabled and accepting, with no job.
    void cleanup() {
        reportingWindow_ = nullptr;
        printer_ = nullptr;
        if (!ServerJobs()) {
            static_cast<void>(RestartServer());
        }
        static_cast<void>(Succeeds("cancel", {"-a"}));
        static_cast<void>(SetDevice("file://" + output_));
        static_cast<void>(Succeeds("cupsenable", {queue_}));
        static_cast<void>(Succeeds("cupsaccept", {queue_}));
        // What the program says of the jobs cancelled here belongs to no case.
        QTest::qWait(1500);
        reported_.clear();
    }

    void printPutsTheWindowOnOnePage() {
        TForm1 window(Printer, std::filesystem::path());
        RegionalSettings comma = window.Settings();
        comma.DecimalSeparator = ',';
        window.SetRegionalSettings(comma);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Results on the window, so that the page has the digits to show.
        QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(window.BitBtn4, Qt::LeftButton);
        // The run's first print: the printing module is loaded and the printer chosen.
        qInfo("click to normal look %lld ms", clock.elapsed());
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

    // A printer that never takes the page, because its device refuses the server's
    // connections or takes them and never answers (a network printer that hangs): Print
    // returns at once, and after about 30 s the user is told, once, that the page has not
    // printed, and why. The job stays in the server's hands.
    void pageNotPrintedIn30sIsReportedOnce_data() {
        QTest::addColumn<bool>("deviceAnswersConnections");
        QTest::newRow("device refuses connections") << false;
        QTest::newRow("device takes connections and never answers") << true;
    }

    void pageNotPrintedIn30sIsReportedOnce() {
        QFETCH(bool, deviceAnswersConnections);
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        const RefusingPort refusing;
        const SilentSocket silent;
        const int port = deviceAnswersConnections ? silent.Port() : refusing.Port();
        QVERIFY(port > 0);
        QVERIFY(SetDevice(QString("ipp://127.0.0.1:%1/ipp/print").arg(port)));
        const AnswerProbe probe;
        QElapsedTimer clock;
        clock.start();

        const std::string report = PrintAndAwaitReport(*window, 45000);
        const qint64 reportedAfter = clock.elapsed();

        qInfo("reported: %s", report.c_str());
        // With the reason the server gives.
        const std::string told =
            "Printer " + queue_.toStdString() + " has not printed the page yet: ";
        QVERIFY(report.starts_with(told) && report.size() > told.size() + 2);
        QCOMPARE(buttonsShownAtReport_, std::vector<bool>{true});
        QVERIFY2(reportedAfter >= 29000 && reportedAfter < 40000,
                 qPrintable(QString::number(reportedAfter)));
        QTest::qWait(3000);
        QCOMPARE(reported_.size(), 1u);
        qInfo("reported after %lld ms; the window's longest pause %lld ms", reportedAfter,
              probe.Longest());
        QVERIFY2(probe.Longest() < 1000, qPrintable(QString::number(probe.Longest())));
        const std::optional<Jobs> waiting = ServerJobs();
        QVERIFY(waiting.has_value());
        QCOMPARE(waiting->unfinished, 1);

        // Cancelled by someone at the server: that, too, is told.
        QVERIFY(Succeeds("cancel", {"-a", queue_}));
        QTRY_COMPARE_WITH_TIMEOUT(reported_.size(), 2u, 10000);
        QCOMPARE(reported_[1], Reported("The print job on printer " + queue_ + " was cancelled"));
        // A device that hangs keeps the server's connection to it after the cancel, and the
        // server may still count the job as printed when it ends: a restart ends it.
        QVERIFY(RestartServer());
        QVERIFY(NoJobLeft());
        QVERIFY(SetDevice("file://" + output_));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // The server dies while the job is on its way: the user is told at once, and the job,
    // kept in the server's spool, would print when the server comes back, long after the
    // report: it is cancelled as soon as the server answers again.
    void jobOfAServerThatDiedIsCancelledWhenItIsBack() {
        const auto window = ShownWindow();
        const RefusingPort device;
        QCOMPARE(PrintsAJobThatStaysOnItsWay(*window, device), QString());
        QVERIFY(Server({"stop", folder_}));

        QTRY_COMPARE_WITH_TIMEOUT(reported_.size(), 1u, 15000);
        QCOMPARE(
            reported_[0],
            Reported("The print server stopped answering while printing on printer " + queue_));

        // Back with the job, which it takes up again. Paused, the printer keeps the job
        // from reaching the device given back, until the old job has been cancelled.
        QVERIFY(RestartServer());
        QVERIFY(Succeeds("cupsdisable", {queue_}));
        QVERIFY(SetDevice("file://" + output_));
        QVERIFY(NoJobLeft());
        QVERIFY2(reported_.size() == 1u, reported_.back().c_str());
        QVERIFY(Succeeds("cupsenable", {queue_}));
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // A print server whose socket takes connections and never answers: Print gives up
    // within seconds, the window answering all the while, and says so.
    void silentServerIsReportedWhileTheWindowAnswers() {
        const auto window = ShownWindow();
        QCOMPARE(PrintsAJob(*window), QString());
        QVERIFY(Server({"stop", folder_}));
        const QString socketPath = QDir(folder_).filePath("cups.sock");
        QFile::remove(socketPath);
        auto silent = std::make_unique<SilentSocket>(socketPath);
        QVERIFY(silent->Listening());
        const AnswerProbe probe;
        QElapsedTimer clock;
        clock.start();

        const std::string report = PrintAndAwaitReport(*window, 40000);
        const qint64 reportedAfter = clock.elapsed();

        QCOMPARE(report, Reported("The print server for printer " + queue_ + " cannot be reached"));
        qInfo("reported after %lld ms; the window's longest pause %lld ms", reportedAfter,
              probe.Longest());
        QVERIFY2(reportedAfter < 30000, qPrintable(QString::number(reportedAfter)));
        QVERIFY2(probe.Longest() < 1000, qPrintable(QString::number(probe.Longest())));

        silent.reset();
        QVERIFY(RestartServer());
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // The server stops (SIGSTOP: it keeps its socket and connections, and answers
    // nothing) while the job is followed: the user is told within seconds, the window
    // answering all the while; once the server goes on, the job is cancelled and the next
    // print prints.
    void serverStoppedDuringTheFollowIsReported() {
        const auto window = ShownWindow();
        const int server = CupsdPid();
        QVERIFY(server > 0);
        const AnswerProbe probe;
        const RefusingPort device;
        QCOMPARE(PrintsAJobThatStaysOnItsWay(*window, device), QString());
        QCOMPARE(::kill(server, SIGSTOP), 0);
        QElapsedTimer clock;
        clock.start();

        const bool told = QTest::qWaitFor([this] { return !reported_.empty(); }, 30000);
        const qint64 reportedAfter = clock.elapsed();
        ::kill(server, SIGCONT);

        QVERIFY(told);
        QCOMPARE(
            reported_[0],
            Reported("The print server stopped answering while printing on printer " + queue_));
        qInfo("reported after %lld ms; the window's longest pause %lld ms", reportedAfter,
              probe.Longest());
        QVERIFY2(probe.Longest() < 1000, qPrintable(QString::number(probe.Longest())));
        QVERIFY(NoJobLeft());
        QVERIFY(SetDevice("file://" + output_));
        QCOMPARE(PrintsAPage(*window), QString());
        QCOMPARE(reported_.size(), 0u);
    }

    // The printing module beside the program is missing or damaged: Print says why, the
    // window answering all the while, and nothing reaches the server. Once the program's
    // own module is back, the next print prints, without a restart. (A module of another
    // interface version is refused by the loader itself: printing_module_loader_test.)
    void unusableModuleIsReportedUntilItIsBack_data() {
        // What stands where the module should be: "nothing" or "cut short" (the module's
        // first 1000 bytes).
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("reason");

        QTest::newRow("no module") << "nothing"
                                   << "is missing";
        QTest::newRow("module cut short") << "cut short"
                                          << "is damaged: 1000 bytes instead of";
    }

    void unusableModuleIsReportedUntilItIsBack() {
        QFETCH(QString, standing);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString module = folder.filePath(kPrintingModuleFile);
        QFile built(QCoreApplication::applicationDirPath() + '/' + kPrintingModuleFile);
        QVERIFY(built.open(QIODevice::ReadOnly));
        const QByteArray builtBytes = built.readAll();
        if (standing == "cut short") {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(builtBytes.left(1000)), 1000);
        }
        TPrinter printer(LoadPrintingModule(QFile::encodeName(folder.path()).toStdString()),
                         [](const std::string& message) {
                             TApplication::RunHandler([&] { throw EPrinter(message); });
                         });
        printer_ = &printer;
        const auto window = ShownWindow();
        const std::optional<Jobs> before = ServerJobs();
        QVERIFY(before.has_value());

        // Twice: the second print tries the module again and says the same.
        for (int print = 0; print < 2; ++print) {
            const AnswerProbe probe;
            const QString report = QString::fromStdString(Print(*window));
            const QString told =
                "The printing support could not be loaded: " + module + ' ' + reason;
            QVERIFY2(report.startsWith(told), qPrintable(report));
            QCOMPARE(buttonsShownAtReport_, std::vector<bool>{true});
            qInfo("%s: the window's longest pause %lld ms", qPrintable(standing), probe.Longest());
            QVERIFY2(probe.Longest() < 1000, qPrintable(QString::number(probe.Longest())));
        }
        const std::optional<Jobs> after = ServerJobs();
        QVERIFY(after.has_value());
        QCOMPARE(after->completed + after->unfinished, before->completed + before->unfinished);

        // Put back, as a reinstalled package puts it back while the program runs.
        QFile::remove(module);
        QFile file(module);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(builtBytes), builtBytes.size());
        file.close();
        QCOMPARE(PrintsAPage(*window), QString());
    }

    // Thirty prints in a row: every one printed, none left behind, and the program's
    // memory and open descriptors after the last as after the fifth.
    void thirtyPrintsStayFlat() {
        const auto window = ShownWindow();
        qint64 residentAfterFive = 0;
        qsizetype descriptorsAfterFive = 0;
        QElapsedTimer clock;
        qint64 slowestClick = 0;
        for (int print = 1; print <= 30; ++print) {
            clock.start();
            QCOMPARE(Print(*window), std::string());
            slowestClick = std::max(slowestClick, clock.elapsed());
            QVERIFY(WaitUntilPrinted());
            if (print == 5) {
                QTest::qWait(200);
                residentAfterFive = ResidentKb();
                descriptorsAfterFive = OpenDescriptors();
            }
        }
        QTest::qWait(200);
        const qint64 residentAfterThirty = ResidentKb();
        const qsizetype descriptorsAfterThirty = OpenDescriptors();
        qInfo("resident %lld kB after 5 prints, %lld kB after 30; descriptors %lld and %lld; "
              "slowest click to normal look %lld ms",
              residentAfterFive, residentAfterThirty, static_cast<long long>(descriptorsAfterFive),
              static_cast<long long>(descriptorsAfterThirty), slowestClick);
        QVERIFY(residentAfterFive > 0);
        QCOMPARE(descriptorsAfterThirty, descriptorsAfterFive);
        const std::optional<Jobs> jobs = ServerJobs();
        QVERIFY(jobs.has_value());
        QCOMPARE(jobs->unfinished, 0);
        QCOMPARE(reported_.size(), 0u);
#ifndef __SANITIZE_ADDRESS__
        // (The address sanitizer's allocator holds freed memory back: the resident size
        // says nothing there.)
        QVERIFY2(residentAfterThirty - residentAfterFive <= 1024,
                 qPrintable(QString::number(residentAfterThirty - residentAfterFive)));
#endif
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
