// Closing the window while Print waits on a print server that trickles its answers (one
// byte every 0.2 s, never a pause long enough for libcups to ask whether to go on): the
// process ends within a couple of seconds, whatever the server does. The program is played
// by this executable itself, started again as a child with the run's printer object and
// the printing module beside it; the server is the test's own, on a socket of its own.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "printing/printer.h"
#include "services/application.h"
#include "tests/support/fake_print_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kelvorin::test {

namespace {

constexpr const char* kChild = "--print-and-close";

// The child: presses Print, and closes the window, as its close box would, while the print
// waits on the server.
int PrintAndClose(int argc, char** argv) {
    TApplication application(argc, argv);
    InstallFontSubstitutes();
    TForm1 window(Printer, std::filesystem::path());
    window.show();
    QTimer::singleShot(0, &window,
                       [&window] { QTest::mouseClick(window.BitBtn4, Qt::LeftButton); });
    QTimer::singleShot(1500, &window, [&window] {
        std::puts(window.Panel1->isVisible() ? "closing after the print"
                                             : "closing during the print");
        std::fflush(stdout);
        window.close();
    });
    return TApplication::exec();
}

} // namespace

class ExitDuringPrintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingDuringATrickledPrintEndsTheProcess_data() {
        QTest::addColumn<int>("answered");

        QTest::newRow("trickles from the first request") << 0;
        QTest::newRow("answers once, then trickles") << 1;
    }

    void closingDuringATrickledPrintEndsTheProcess() {
        QFETCH(int, answered);
        const QTemporaryDir folder;
        const QString socket = folder.filePath("cups.sock");
        // Trickles far longer than the process may take to end.
        const FakePrintServer server(socket.toStdString(), answered, FakePrintServer::Then::Trickle,
                                     std::chrono::seconds(90));
        QVERIFY(server.Listening());

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", socket);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {kChild});
        QVERIFY(program.waitForStarted());
        QVERIFY(program.waitForReadyRead(30000));
        QCOMPARE(program.readLine().trimmed(), QByteArray("closing during the print"));

        QElapsedTimer clock;
        clock.start();
        // A generous watchdog: the process must have ended long before the server stops.
        const bool ended = program.waitForFinished(15000);
        const qint64 after = clock.elapsed();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        qInfo("the process ended %lld ms after the window was closed", after);
        QVERIFY2(ended, "the process was still there 15 s after the window was closed");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(server.Requests() > answered);
    }
};

} // namespace kelvorin::test

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kelvorin::test::kChild) == 0) {
        return kelvorin::test::PrintAndClose(argc, argv);
    }
    QCoreApplication application(argc, argv);
    kelvorin::test::ExitDuringPrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "exit_during_print_test.moc"
