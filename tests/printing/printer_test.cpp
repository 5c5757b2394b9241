// The printer object: which printer it chooses, what it keeps for the run, and how it
// fails.

#include "base/errors.h"
#include "printing/printer.h"
#include "tests/support/printer_test_double.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace kelvorin::test {
namespace {

struct Failure {
    QString kind;
    QString message;
};

// Prints a small page and says how it failed; an empty kind when it did not.
Failure PrintFailure(TPrinter& printer) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    try {
        printer.PrintPage("", picture, QSize(25, 19));
    } catch (const EPrinter& error) {
        return {"EPrinter", QString::fromStdString(error.what())};
    }
    return {};
}

std::vector<std::string> Names(const QStringList& names) {
    std::vector<std::string> result;
    for (const QString& name : names) {
        result.push_back(name.toStdString());
    }
    return result;
}

const QString kNoDefault = "There is no default printer currently selected";

// Quick enough for a test: a look at the jobs every 10 ms.
PrintTimes Quick(std::chrono::milliseconds notPrintedAfter = std::chrono::seconds(60)) {
    using namespace std::chrono_literals;
    return {2000ms, 10ms, notPrintedAfter};
}

void SetLook(PrinterSystem& system, JobLook look) {
    const std::lock_guard lock(system.lookMutex);
    system.look = std::move(look);
}

std::vector<int> Cancelled(PrinterSystem& system) {
    const std::lock_guard lock(system.lookMutex);
    return system.cancelled;
}

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesTheInstalledDefault_data() {
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");

        const QStringList two{"Office", "Lab"};
        QTest::newRow("default installed") << "Lab" << two << "Lab";
        QTest::newRow("default named in another case") << "oFFICE" << two << "Office";
        QTest::newRow("no default") << "" << two << "";
        QTest::newRow("default not installed") << "Home" << two << "";
        QTest::newRow("default named but nothing installed") << "Office" << QStringList{} << "";
    }

    void choosesTheInstalledDefault() {
        QFETCH(QString, defaultPrinter);
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        auto system = std::make_shared<PrinterSystem>();
        system->defaultPrinter = defaultPrinter.toStdString();
        system->installed = Names(installed);
        auto printer = PrinterOn(system);

        const Failure failure = PrintFailure(*printer);

        if (chosen.isEmpty()) {
            QCOMPARE(failure.kind, "EPrinter");
            QCOMPARE(failure.message, kNoDefault);
            QVERIFY(system->jobs.empty());
            QCOMPARE(system->devicesMade, 0);
        } else {
            QCOMPARE(failure.kind, QString());
            QCOMPARE(system->jobs.size(), 1u);
            QCOMPARE(system->jobs[0].printer, chosen.toStdString());
            QCOMPARE(printer->PrinterName(), chosen.toStdString());
        }
    }

    // A choice that fails is made again at the next print, against the list of printers
    // read the first time.
    void failedChoiceIsMadeAgainNextTime_data() {
        QTest::addColumn<QString>("defaultPrinter");

        QTest::newRow("no default") << "";
        QTest::newRow("default not installed") << "Home";
    }

    void failedChoiceIsMadeAgainNextTime() {
        QFETCH(QString, defaultPrinter);
        auto system = OfficeSystem();
        system->defaultPrinter = defaultPrinter.toStdString();
        auto printer = PrinterOn(system);

        const Failure failure = PrintFailure(*printer);
        QCOMPARE(failure.kind, QString("EPrinter"));
        QCOMPARE(failure.message, kNoDefault);
        QVERIFY(system->jobs.empty());
        QCOMPARE(printer->PrinterName(), "");

        system->defaultPrinter = "Lab";
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(system->jobs.size(), 1u);
        QCOMPARE(system->jobs[0].printer, "Lab");
        QCOMPARE(system->installedListReads, 1);
    }

    void installedListIsKeptForTheRun() {
        auto system = OfficeSystem();
        system->defaultPrinter = "Home";
        auto printer = PrinterOn(system);
        QCOMPARE(PrintFailure(*printer).message, kNoDefault);

        // Installed after the list was read: not seen in this run.
        system->installed.push_back("Home");
        QCOMPARE(PrintFailure(*printer).message, kNoDefault);
        QCOMPARE(system->installedListReads, 1);
    }

    void printerAndDeviceAreKeptForTheRun() {
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        QCOMPARE(PrintFailure(*printer).kind, QString());

        system->defaultPrinter = "Lab";
        QCOMPARE(PrintFailure(*printer).kind, QString());
        system->defaultPrinter.clear();
        QCOMPARE(PrintFailure(*printer).kind, QString());

        QCOMPARE(system->jobs.size(), 3u);
        for (const PrintedJob& job : system->jobs) {
            QCOMPARE(job.printer, "Office");
        }
        QCOMPARE(system->devicesMade, 1);
        QCOMPARE(system->installedListReads, 1);
    }

    // The choice stands; only the device is made again.
    void deviceThatCannotBeMadeIsTriedAgainOnTheSamePrinter() {
        auto system = OfficeSystem();
        system->printersWithoutDevice = {"Office"};
        auto printer = PrinterOn(system);

        const Failure failure = PrintFailure(*printer);
        QCOMPARE(failure.kind, "EPrinter");
        QCOMPARE(failure.message, "Printer selected is not valid");
        QCOMPARE(printer->PrinterName(), "Office");

        system->defaultPrinter = "Lab";
        system->printersWithoutDevice.clear();
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(system->jobs.size(), 1u);
        QCOMPARE(system->jobs[0].printer, "Office");
    }

    void jobThatCannotStartIsReported() {
        auto system = OfficeSystem();
        system->jobsCannotStart = true;
        auto printer = PrinterOn(system);

        const Failure failure = PrintFailure(*printer);
        QCOMPARE(failure.kind, "EPrinter");
        QCOMPARE(failure.message, "The print job could not be started on printer Office");
        QVERIFY(system->jobs.empty());

        system->jobsCannotStart = false;
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(system->devicesMade, 1);
    }

    // Every way the print server says a job did not reach the printer is a failure that
    // names the printer and what went wrong.
    void jobThatDoesNotReachThePrinterIsReported_data() {
        QTest::addColumn<JobEnd>("end");
        QTest::addColumn<QString>("serverText");
        QTest::addColumn<QString>("message");

        QTest::newRow("server unreachable")
            << JobEnd::ServerUnreachable << "Connection refused"
            << "The print server for printer Office cannot be reached";
        QTest::newRow("server lost during the job")
            << JobEnd::ServerLost << "Broken pipe"
            << "The print server stopped answering while printing on printer Office";
        QTest::newRow("printer gone")
            << JobEnd::PrinterGone << "The printer or class does not exist."
            << "Printer Office is no longer installed";
        QTest::newRow("printer not accepting jobs")
            << JobEnd::NotAccepting << "Destination \"Office\" is not accepting jobs."
            << "Printer Office is not accepting print jobs";
        QTest::newRow("printer paused") << JobEnd::PrinterPaused << ""
                                        << "Printer Office is paused";
        QTest::newRow("printer stopped after a fault") << JobEnd::PrinterStopped << ""
                                                       << "Printer Office has stopped";
        QTest::newRow("job held") << JobEnd::JobHeld << ""
                                  << "Printer Office is holding the print job back";
        QTest::newRow("job failed") << JobEnd::JobFailed << ""
                                    << "Printer Office could not print the page";
        QTest::newRow("job cancelled") << JobEnd::JobCancelled << ""
                                       << "The print job on printer Office was cancelled";
        QTest::newRow("job lost") << JobEnd::JobLost << "Job #7 does not exist."
                                  << "The print job on printer Office can no longer be found";
        QTest::newRow("refused, the server says why")
            << JobEnd::Refused << "Forbidden"
            << "Printer Office refused the print job: Forbidden";
        QTest::newRow("refused, the server says nothing") << JobEnd::Refused << ""
                                                          << "Printer Office refused the print job";
    }

    void jobThatDoesNotReachThePrinterIsReported() {
        QFETCH(JobEnd, end);
        QFETCH(QString, serverText);
        QFETCH(QString, message);
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        QCOMPARE(PrintFailure(*printer).kind, QString());
        system->jobFailure = JobOutcome{end, serverText.toStdString()};

        const Failure failure = PrintFailure(*printer);

        QCOMPARE(failure.kind, "EPrinter");
        QCOMPARE(failure.message, message);
        QCOMPARE(system->jobs.size(), 1u);
    }

    // Once the cause is gone the next print goes through, on the printer chosen first,
    // whatever the system's default has become meanwhile.
    void printAfterAFailedJobGoesToTheSamePrinter() {
        auto system = OfficeSystem();
        auto printer = PrinterOn(system);
        QCOMPARE(PrintFailure(*printer).kind, QString());
        system->jobFailure = JobOutcome{JobEnd::PrinterGone, {}};
        system->defaultPrinter = "Lab";
        QCOMPARE(PrintFailure(*printer).message, "Printer Office is no longer installed");

        system->jobFailure.reset();
        QCOMPARE(PrintFailure(*printer).kind, QString());

        QCOMPARE(system->jobs.size(), 2u);
        QCOMPARE(system->jobs[1].printer, "Office");
        QCOMPARE(printer->PrinterName(), "Office");
        QCOMPARE(system->devicesMade, 1);
    }
    // After the page is handed over the job is followed: how it ends is told once, and a
    // job that would print only after someone acts on the server is cancelled.
    void followedJobIsReportedOnceWhenItGoesWrong_data() {
        QTest::addColumn<JobEnd>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cancelled");

        QTest::newRow("printed") << JobEnd::Printed << "" << false;
        QTest::newRow("printer paused")
            << JobEnd::PrinterPaused << "Printer Office is paused" << true;
        QTest::newRow("printer stopped")
            << JobEnd::PrinterStopped << "Printer Office has stopped" << true;
        QTest::newRow("job held") << JobEnd::JobHeld
                                  << "Printer Office is holding the print job back" << true;
        QTest::newRow("job failed")
            << JobEnd::JobFailed << "Printer Office could not print the page" << true;
        QTest::newRow("job cancelled")
            << JobEnd::JobCancelled << "The print job on printer Office was cancelled" << false;
        QTest::newRow("printer gone")
            << JobEnd::PrinterGone << "Printer Office is no longer installed" << false;
    }

    void followedJobIsReportedOnceWhenItGoesWrong() {
        QFETCH(JobEnd, end);
        QFETCH(QString, message);
        QFETCH(bool, cancelled);
        auto system = OfficeSystem();
        SetLook(*system, {end, true, {}});
        auto printer = PrinterOn(system, Quick());

        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(system->reports, std::vector<std::string>{});
        QTRY_COMPARE(printer->FollowedJobs(), 0);
        QTest::qWait(50);

        const std::vector<std::string> told = message.isEmpty()
                                                  ? std::vector<std::string>{}
                                                  : std::vector<std::string>{message.toStdString()};
        QCOMPARE(system->reports, told);
        QCOMPARE(Cancelled(*system), cancelled ? std::vector<int>{1} : std::vector<int>{});
    }

    // A page still not printed is told once, with the printer's reason, and followed on:
    // when it prints after all, nothing more is said.
    void jobNotPrintedInTimeIsReportedOnce() {
        using namespace std::chrono_literals;
        auto system = OfficeSystem();
        SetLook(*system, {std::nullopt, true, "the printer is not responding"});
        auto printer = PrinterOn(system, Quick(100ms));

        QCOMPARE(PrintFailure(*printer).kind, QString());
        QTRY_COMPARE(system->reports.size(), 1u);
        QCOMPARE(system->reports[0],
                 "Printer Office has not printed the page yet: the printer is not responding");
        QTest::qWait(200);
        QCOMPARE(system->reports.size(), 1u);
        QCOMPARE(printer->FollowedJobs(), 1);

        SetLook(*system, {JobEnd::Printed, true, {}});
        QTRY_COMPARE(printer->FollowedJobs(), 0);
        QCOMPARE(system->reports.size(), 1u);
        QCOMPARE(Cancelled(*system), std::vector<int>{});
    }

    // The user is told the page may not come; the job is cancelled once the server
    // answers again, so that it does not print after the user has printed again.
    void serverSilentWhileFollowingIsReportedOnce() {
        auto system = OfficeSystem();
        SetLook(*system, {std::nullopt, false, {}});
        auto printer = PrinterOn(system, Quick());

        QCOMPARE(PrintFailure(*printer).kind, QString());
        QTRY_COMPARE(system->reports.size(), 1u);
        QCOMPARE(system->reports[0],
                 "The print server stopped answering while printing on printer Office");
        QTest::qWait(100);
        QCOMPARE(system->reports.size(), 1u);
        QCOMPARE(Cancelled(*system), std::vector<int>{});

        SetLook(*system, {std::nullopt, true, {}});
        QTRY_COMPARE(printer->FollowedJobs(), 0);
        QCOMPARE(Cancelled(*system), std::vector<int>{1});
        QCOMPARE(system->reports.size(), 1u);
    }

    // A job the server will not cancel yet keeps none of the others from being cancelled.
    void jobNotCancelledYetHoldsUpNoOther() {
        auto system = OfficeSystem();
        SetLook(*system, {std::nullopt, true, {}});
        auto printer = PrinterOn(system, Quick());
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(PrintFailure(*printer).kind, QString());
        SetLook(*system, {std::nullopt, false, {}});
        QTRY_COMPARE(system->reports.size(), 1u);

        {
            const std::lock_guard lock(system->lookMutex);
            system->cancelRefused = {1};
        }
        SetLook(*system, {std::nullopt, true, {}});
        QTRY_VERIFY(!Cancelled(*system).empty());
        QCOMPARE(Cancelled(*system), std::vector<int>{2});
        // The refused job is still tried.
        QCOMPARE(printer->FollowedJobs(), 1);
    }

    void serverThatDoesNotAnswerTheChoiceIsReported() {
        auto system = OfficeSystem();
        system->serverSilent = true;
        auto printer = PrinterOn(system, Quick());

        QCOMPARE(PrintFailure(*printer).message, "The print server cannot be reached");

        system->serverSilent = false;
        QCOMPARE(PrintFailure(*printer).kind, QString());
    }

    // The caller's events go on while it waits, and it waits no longer than its bound; the
    // next print, once the server has answered, goes through.
    void slowServerIsGivenUpOnWhileEventsGoOn() {
        using namespace std::chrono_literals;
        auto system = OfficeSystem();
        system->deviceStall = 1500ms;
        auto printer = PrinterOn(system, {300ms, 10ms, 60s});
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
        ticker.start(10);

        const Failure failure = PrintFailure(*printer);
        const int ticksWhileWaiting = ticks;

        QCOMPARE(failure.message, "The print server for printer Office cannot be reached");
        QVERIFY2(ticksWhileWaiting >= 10, qPrintable(QString::number(ticksWhileWaiting)));
        // Far less than the stall: the wait ended at its bound.
        QVERIFY2(ticksWhileWaiting < 100, qPrintable(QString::number(ticksWhileWaiting)));
        QVERIFY(system->jobs.empty());

        // The server answers in the end; the printer object takes the device it made.
        QTest::qWait(1500);
        system->deviceStall = 0ms;
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QCOMPARE(system->jobs.size(), 1u);
    }

    // The program ends while the thread is stuck in a look at a followed job that does not
    // give up when told to: the printer object waits about a second for it, then leaves it.
    // The stuck look ends by itself, long after.
    void endingLeavesACallThatDoesNotGiveUp() {
        using namespace std::chrono_literals;
        auto system = OfficeSystem();
        SetLook(*system, {std::nullopt, true, {}});
        system->lookStall = 20s;
        auto printer = PrinterOn(system, Quick());
        QCOMPARE(PrintFailure(*printer).kind, QString());
        QVERIFY(QTest::qWaitFor([&] { return system->looksBegun.load() > 0; }, 5000));

        QElapsedTimer clock;
        clock.start();
        printer.reset();
        const qint64 ended = clock.elapsed();
        qInfo("the printer object ended after %lld ms", ended);
        QVERIFY2(ended < 5000, qPrintable(QString::number(ended)));
    }
};

} // namespace kelvorin::test

QTEST_GUILESS_MAIN(kelvorin::test::PrinterTest)
#include "printer_test.moc"
