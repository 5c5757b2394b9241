// When a job followed on the print server has ended, and how, from the job's state and its
// printer's.

#include "printing/cups/cups_queue.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace kelvorin::test {

// Qt Test runs endOfAJob and waitingReason once per row of the _data slot named after them. Both
// pass plain values to the functions under test, so the cases set up no print server.
class CupsQueueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The enums travel as int and are cast back in endOfAJob, which also leaves the end column
    // room for -1.
    void endOfAJob_data() {
        QTest::addColumn<int>("job");
        QTest::addColumn<int>("printer");
        QTest::addColumn<bool>("paused");
        // -1: not ended, the job is still on its way.
        QTest::addColumn<int>("end");

        // Works as long as no JobEnd value is negative, because endOfAJob takes end >= 0 to mean
        // ended.
        const int onItsWay = -1;
        // Typed parameters keep a job state from being passed as a printer state. The values must
        // be streamed in the order the columns were added.
        const auto row = [](const char* name, ipp_jstate_t job, ipp_pstate_t printer, bool paused,
                            int end) {
            QTest::newRow(name) << static_cast<int>(job) << static_cast<int>(printer) << paused
                                << end;
        };
        row("pending on an idle printer", IPP_JSTATE_PENDING, IPP_PSTATE_IDLE, false, onItsWay);
        row("pending behind another job", IPP_JSTATE_PENDING, IPP_PSTATE_PROCESSING, false,
            onItsWay);
        row("processing", IPP_JSTATE_PROCESSING, IPP_PSTATE_PROCESSING, false, onItsWay);
        // The printer is stopped while this job is sent: it is let to finish, or put back.
        row("processing on a printer just paused", IPP_JSTATE_PROCESSING, IPP_PSTATE_STOPPED, true,
            onItsWay);
        row("completed", IPP_JSTATE_COMPLETED, IPP_PSTATE_IDLE, false,
            static_cast<int>(JobEnd::Printed));
        // A finished job counts as printed, whatever has happened to the printer since.
        row("completed on a printer paused since", IPP_JSTATE_COMPLETED, IPP_PSTATE_STOPPED, true,
            static_cast<int>(JobEnd::Printed));
        // The printer state is the same in this row and the next; the paused flag alone tells a
        // pause from a fault.
        row("pending on a paused printer", IPP_JSTATE_PENDING, IPP_PSTATE_STOPPED, true,
            static_cast<int>(JobEnd::PrinterPaused));
        row("pending on a printer stopped by a fault", IPP_JSTATE_PENDING, IPP_PSTATE_STOPPED,
            false, static_cast<int>(JobEnd::PrinterStopped));
        // A stopped job is put down to the printer when that is stopped too, and to the job itself
        // when the printer goes on, as in the next row.
        row("stopped on a paused printer", IPP_JSTATE_STOPPED, IPP_PSTATE_STOPPED, true,
            static_cast<int>(JobEnd::PrinterPaused));
        row("stopped on a printer that goes on", IPP_JSTATE_STOPPED, IPP_PSTATE_IDLE, false,
            static_cast<int>(JobEnd::JobFailed));
        row("aborted", IPP_JSTATE_ABORTED, IPP_PSTATE_IDLE, false,
            static_cast<int>(JobEnd::JobFailed));
        row("held", IPP_JSTATE_HELD, IPP_PSTATE_IDLE, false, static_cast<int>(JobEnd::JobHeld));
        row("cancelled", IPP_JSTATE_CANCELED, IPP_PSTATE_IDLE, false,
            static_cast<int>(JobEnd::JobCancelled));
        // IPP job states run from 3 to 9, so 10 lies just past the last. It counts as an end, so
        // such a job is not followed for ever.
        row("a state IPP does not know", static_cast<ipp_jstate_t>(10), IPP_PSTATE_IDLE, false,
            static_cast<int>(JobEnd::JobLost));
    }

    void endOfAJob() {
        QFETCH(int, job);
        QFETCH(int, printer);
        QFETCH(bool, paused);
        QFETCH(int, end);

        const std::optional<JobEnd> ended =
            EndOf({static_cast<ipp_jstate_t>(job), static_cast<ipp_pstate_t>(printer), paused});

        // Checked first, because a failed QCOMPARE leaves the function: a missing or unexpected
        // end is then reported as such.
        QCOMPARE(ended.has_value(), end >= 0);
        // Rows still on their way have no value to compare.
        if (ended) {
            QCOMPARE(static_cast<int>(*ended), end);
        }
    }

    // Why a waiting page has not printed: the reason a user can act on, whatever its
    // severity suffix and wherever it stands in the list; else the server's own words.
    void waitingReason_data() {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("told");

        QTest::newRow("nothing said") << QStringList{"none"} << ""
                                      << "";
        // With no known keyword in the list, the server's message is passed on unchanged.
        QTest::newRow("only the server's words") << QStringList{"none"} << "Connected to printer."
                                                 << "Connected to printer.";
        // A known keyword wins over the message, and its -report suffix does not count.
        QTest::newRow("offline, as a report")
            << QStringList{"offline-report"} << "Unable to connect"
            << "the printer is not responding";
        QTest::newRow("out of paper after another reason")
            << QStringList{"cups-waiting-for-job-completed", "media-empty-error"} << ""
            << "the printer is out of paper";
        // The place in the list does not decide: timed-out comes second, yet is told before the
        // empty tray. It reads the same to the user as offline.
        QTest::newRow("not responding explains the rest")
            << QStringList{"media-empty-warning", "timed-out"} << ""
            << "the printer is not responding";
        // Finding "offline" anywhere in the keyword would wrongly match here.
        QTest::newRow("a keyword that only ends like one") << QStringList{"my-offline"} << ""
                                                           << "";
    }

    void waitingReason() {
        QFETCH(QStringList, reasons);
        QFETCH(QString, message);
        QFETCH(QString, told);
        std::vector<std::string> keywords;
        for (const QString& reason : reasons) {
            keywords.push_back(reason.toStdString());
        }

        // Compared as QString, so that a failure shows both texts.
        QCOMPARE(QString::fromStdString(WaitingReason(keywords, message.toStdString())), told);
    }
};

} // namespace kelvorin::test

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(kelvorin::test::CupsQueueTest)
#include "cups_queue_test.moc"
