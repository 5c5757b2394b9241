// The window saving onto a real network share that keeps the save waiting: another
// workstation holds the log's lock, or the file server is away from a hard mount. The window
// goes on answering throughout, Save starts no second save, and the outcome is told only
// when the save has ended. Runs inside the virtual machine of scripts/netshare-vm, offscreen;
// anywhere else it is skipped.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "services/application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kelvorin;

namespace {

namespace fs = std::filesystem;

QString Variable(const QString& name) {
    return qEnvironmentVariable(("KELVORIN_NETSHARE_" + name).toUtf8().constData());
}

// What keeps the save waiting.
enum class Wait {
    // Another workstation holds the log's lock through the other mount, longer than a save
    // waits for it.
    LockHeldElsewhere,
    // The file server stops; the mount is a hard one, so the save waits until it is back.
    ServerAway,
};

} // namespace

Q_DECLARE_METATYPE(Wait)

class NetshareWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> window_;
    std::vector<std::string> errors_;

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("KELVORIN_NETSHARE")) {
            QSKIP("no network shares (run through scripts/netshare-vm)");
        }
        InstallFontSubstitutes();
        TApplication::SetErrorBox(
            [this](const std::string&, const std::string& text) { errors_.push_back(text); });
    }

    void init() {
        errors_.clear();
        // The window saves beside the program, as the installed program does; it never
        // prints here.
        window_ = std::make_unique<TForm1>(
            []() -> TPrinter& { throw std::logic_error("this test does not print"); },
            fs::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) /
                "Results.txt");
        RegionalSettings settings;
        settings.DecimalSeparator = ',';
        window_->SetRegionalSettings(settings);
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { window_.reset(); }

    void windowAnswersWhileTheShareKeepsTheSaveWaiting_data() {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<Wait>("wait");
        QTest::addColumn<int>("awayMs");
        QTest::addColumn<QString>("error");
        QTest::newRow("SMB3 lock held elsewhere")
            << "SMB3" << Wait::LockHeldElsewhere << 2500 << "I/O error 32.";
        QTest::newRow("NFS42 lock held elsewhere")
            << "NFS42" << Wait::LockHeldElsewhere << 2500 << "I/O error 32.";
        // Stops every NFS share's server: the last row.
        QTest::newRow("NFS3 server away from a hard mount")
            << "NFS3" << Wait::ServerAway << 4000 << QString();
    }

    void windowAnswersWhileTheShareKeepsTheSaveWaiting() {
        QFETCH(QString, protocol);
        QFETCH(Wait, wait);
        QFETCH(int, awayMs);
        QFETCH(QString, error);
        const QString mountA = Variable(protocol + "_A");
        const QString mountB = Variable(protocol + "_B");
        QVERIFY(!mountA.isEmpty() && !mountB.isEmpty());

        // The window saves beside the program, where a link leads to the log on the share,
        // as the installed program's does.
        const fs::path name = "window-" + protocol.toStdString() + ".txt";
        const fs::path log = fs::path(mountA.toStdString()) / name;
        const fs::path link =
            fs::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) /
            "Results.txt";
        fs::remove(link);
        fs::remove(log);
        QFile(QString::fromStdString(log.string())).open(QIODevice::WriteOnly);
        fs::create_symlink(log, link);

        // What keeps the save waiting ends on a thread of its own, so that nothing on the
        // window's thread is held up by it.
        int otherWorkstation = -1;
        if (wait == Wait::LockHeldElsewhere) {
            otherWorkstation =
                ::open((fs::path(mountB.toStdString()) / name).c_str(), O_RDWR | O_CLOEXEC);
            struct flock wholeFile = {};
            wholeFile.l_type = F_WRLCK;
            QCOMPARE(::fcntl(otherWorkstation, F_OFD_SETLK, &wholeFile), 0);
        } else {
            QCOMPARE(std::system(qPrintable(Variable("SOFT_STOP"))), 0);
        }
        std::thread ending([wait, awayMs, otherWorkstation] {
            std::this_thread::sleep_for(std::chrono::milliseconds(awayMs));
            if (wait == Wait::LockHeldElsewhere) {
                ::close(otherWorkstation);
            } else {
                static_cast<void>(std::system(qPrintable(Variable("SOFT_START"))));
            }
        });

        // The probe: a timer's ticks, each one a moment at which the window answered.
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> ticks;
        QTimer probe;
        connect(&probe, &QTimer::timeout, &probe, [&] { ticks.push_back(clock.elapsed()); });
        probe.start(20);

        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        const qint64 pressed = clock.elapsed();
        QTest::qWait(600);
        // Still waiting: nothing told yet, Save unavailable, and a second press starts nothing.
        const bool toldEarly = !errors_.empty();
        const bool saveAvailable = window_->BitBtn2->isEnabled();
        QTest::mouseClick(window_->BitBtn2, Qt::LeftButton);
        window_->WaitForSave();
        const qint64 ended = clock.elapsed();
        probe.stop();
        ending.join();

        // The longest the window went without answering, against the whole wait.
        qint64 longestGap = 0;
        qint64 previous = pressed;
        for (const qint64 tick : ticks) {
            if (tick >= pressed && tick <= ended) {
                longestGap = std::max(longestGap, tick - previous);
                previous = tick;
            }
        }
        longestGap = std::max(longestGap, ended - previous);
        QFile file(QString::fromStdString(log.string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::printf("[netshare] window, %s: save waited %lld ms, window answered %zu times, "
                    "longest without an answer %lld ms; told: %s; %lld lines in the log\n",
                    qPrintable(QString(QTest::currentDataTag())),
                    static_cast<long long>(ended - pressed), ticks.size(),
                    static_cast<long long>(longestGap),
                    errors_.empty() ? "nothing (saved)" : errors_.front().c_str(),
                    static_cast<long long>(bytes.count("\r\n")));
        std::fflush(stdout);
        fs::remove(link);

        QVERIFY(!toldEarly);
        QVERIFY(!saveAvailable);
        // The window answered all along: no pause longer than a tenth of the wait.
        QVERIFY2(longestGap * 10 < ended - pressed, "the window stopped answering");
        QVERIFY(window_->BitBtn2->isEnabled());
        if (error.isEmpty()) {
            QVERIFY(errors_.empty());
            QCOMPARE(bytes.count("\r\n"), 1);
        } else {
            QCOMPARE(errors_.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(errors_.front()), error);
            QCOMPARE(bytes, QByteArray());
        }
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TApplication application(argc, argv);
    NetshareWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "netshare_window_test.moc"
