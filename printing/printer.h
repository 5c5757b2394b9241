#pragma once

// The printer object: one per run, made at the first print and kept until the end.
//
// Everything it asks of the printing support runs on a thread of its own, and the caller
// waits for it with the window's events let through: the window repaints and takes input
// while a print server is slow, and a silent one is given up on within half a minute.
// Once a page has been handed over, its job is followed on that thread for as long as the
// program runs, and a job that goes wrong is told to the user through the report given
// at construction.

#include "printing/printer_backend.h"

#include <QImage>
#include <QSize>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kelvorin {

// How the printer object paces its waits and its following of jobs.
struct PrintTimes {
    // The longest the caller waits for the printing support before it reports the print
    // server as not reachable.
    std::chrono::milliseconds answerWithin{25000};
    // How often a job handed over is looked at.
    std::chrono::milliseconds lookEvery{1000};
    // A job not printed after this long is reported, once.
    std::chrono::milliseconds notPrintedAfter{30000};
    // Once the program is ending, the longest it waits for a call under way, and again for
    // the printer object's thread, before it leaves them to themselves.
    std::chrono::milliseconds endWithin{1000};
};

class TPrinter {
public:
    // Tells the user of a print gone wrong after Print had returned, on the thread that
    // made the printer object, never while that thread waits inside a print.
    using Report = std::function<void(const std::string& message)>;

    TPrinter(std::unique_ptr<PrinterBackend> backend, Report report, PrintTimes times = {});
    // Stops following jobs (those on their way are left to the server) and makes the call
    // under way give up; waits for it at most PrintTimes::endWithin, then leaves it.
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Chooses the system's default printer, if none has been chosen yet in this run, and
    // makes its device, if it has none yet. Every later call uses the same printer and
    // device, whatever the system's default has become.
    //   EPrinter "There is no default printer currently selected": the system names no
    //     default printer, or one that is not installed; the choice is tried again next
    //     time.
    //   EPrinter "The print server cannot be reached" (or, once the printer is chosen,
    //     "The print server for printer P cannot be reached"): no answer in time.
    //   EPrinter "Printer selected is not valid": no device can be made for the chosen
    //     printer; the same printer is tried again next time.
    //   EPrinter "The printing support could not be loaded: <reason>": the printing module
    //     beside the program is missing, damaged or not the program's; tried again next
    //     time.
    void Prepare();

    // Dots per inch of the prepared printer across and down the page.
    int DpiX();
    int DpiY();

    // Prints one page, as one job named documentName, holding the picture stretched to
    // printedSize (in dots) at the top-left corner of the printable area, on the printer
    // chosen at the first print. Prepares the printer first. Returns as soon as the print
    // server has taken the page; EPrinter, naming the printer and what went wrong, when it
    // does not (the server is unreachable, the printer refuses jobs or is gone); nothing is
    // left to print later then. What becomes of the page afterwards goes to the report:
    // a job that fails, is cancelled or held, a printer that stops, a server that stops
    // answering, and a page not printed after PrintTimes::notPrintedAfter.
    void PrintPage(const std::string& documentName, const QImage& picture, QSize printedSize);

    // The chosen printer's name as installed; empty while none has been chosen.
    std::string PrinterName() const;

    // How many jobs are still followed.
    int FollowedJobs() const;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

// The run's printer object over the system's printing support, made at first use and
// destroyed with the application object; it reports through the standard error report.
TPrinter& Printer();

} // namespace kelvorin
