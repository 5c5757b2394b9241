#pragma once

// What the printer object needs of the system's printing support. The program uses the
// libcups implementation in the printing module; tests put a double in its place.
//
// The printer object calls a backend from one thread of its own, never the window's, so
// that a print server that is slow or silent cannot stop the window; every call must end
// within a few seconds whatever the server does.

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvorin {

// How a print job ended, or why it could not be handed over, as the print server told it.
enum class JobEnd {
    // The server delivered the whole page to the printer.
    Printed,
    // The server has taken the page; it is on its way to the printer.
    Queued,
    // The page could not be made ready to send; no job was made.
    NotStarted,
    // No connection to the print server, or no answer to the first request; nothing was
    // sent.
    ServerUnreachable,
    // The server stopped answering once the job was under way.
    ServerLost,
    // The server knows no printer of that name (any more).
    PrinterGone,
    // The printer refuses new jobs.
    NotAccepting,
    // The printer was stopped by hand and would keep the job waiting.
    PrinterPaused,
    // The printer stopped itself after a fault and would keep the job waiting.
    PrinterStopped,
    // The server holds the job back instead of printing it.
    JobHeld,
    // The server gave up on the job: its device or filters failed.
    JobFailed,
    // Someone cancelled the job before it was printed.
    JobCancelled,
    // The server no longer knows the job.
    JobLost,
    // Any other refusal; the server's own text says why.
    Refused,
};

struct JobOutcome {
    JobEnd end = JobEnd::Queued;
    // What the server said, where it said something; empty otherwise.
    std::string serverText;
    // The server's number for the job, once it has made one; 0 before.
    int job = 0;
};

// One look at a job that the server has taken.
struct JobLook {
    // How the job has ended; nothing while it is still on its way to the printer.
    std::optional<JobEnd> end;
    // False when the server did not answer; the rest then says nothing.
    bool answered = true;
    // While the job waits: why the printer has not printed it yet, in words for the user
    // ("the printer is not responding"); empty when the server gives no reason.
    std::string waitingReason;
};

// What became of a request to cancel a job.
enum class CancelResult {
    // The job will not print: cancelled now, or printed, cancelled or aborted before.
    Done,
    // The server did not answer: the job may still print.
    ServerSilent,
    // The server answered but did not cancel the job, which it may not know yet (a server
    // just started again) and may still print.
    Refused,
};

// One printer, made with its driver's default settings and kept for the run.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    // Dots per inch across and down the page, as the device draws.
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;

    // Sends a one-page job named documentName: the picture stretched to printedSize (in
    // dots) with its top-left corner on the top-left corner of the printable area; what
    // falls beyond that area is cut off. Returns once the server has taken the page
    // (Queued, with the job's number) or the job could not be handed over; a job that was
    // made but not handed over is cancelled, not left to print later.
    virtual JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                                 QSize printedSize) = 0;

    // Where a job that the server has taken stands now.
    virtual JobLook LookAt(int job) = 0;

    // Cancels a job that has not printed. A job that has ended stays as it is.
    virtual CancelResult Cancel(int job) = 0;
};

// A device, or why none was made.
struct MadeDevice {
    // Null when none can be made.
    std::unique_ptr<PrinterDevice> device;
    // False when the print server did not answer.
    bool serverAnswered = true;
};

// The system's list of printers and its default printer.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The name of the system's default printer, empty when it names none; nothing when
    // the print server does not answer. Throws EPrinter when there is no printing support
    // to ask.
    virtual std::optional<std::string> DefaultPrinterName() = 0;

    // Every printer installed, local or connected; nothing when the print server does
    // not answer.
    virtual std::optional<std::vector<std::string>> InstalledPrinterNames() = 0;

    // A device for the named printer with its driver's default settings.
    virtual MadeDevice MakeDevice(const std::string& printerName) = 0;

    // Makes any call under way, now or later, give up at once as if the server did not
    // answer: the program is ending. Safe to call from any thread.
    virtual void Interrupt() {}
};

} // namespace kelvorin
