#pragma once

// What the printer object needs of the system's printing support. The program uses the
// Qt/CUPS implementation; tests put a double in its place.

#include <QImage>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

namespace kelvorin {

// How a print job ended, as the print server told it.
enum class JobEnd {
    // The server delivered the whole page to the printer.
    Printed,
    // The job waits in the queue of a printer that is working (busy with other jobs, or
    // warming up, or still connecting); the server prints it in its turn.
    Queued,
    // The page could not be made ready to send; no job was made.
    NotStarted,
    // No connection to the print server; nothing was sent.
    ServerUnreachable,
    // The connection broke once the job was under way.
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
    JobEnd end = JobEnd::Printed;
    // What the server said, where it said something; empty otherwise.
    std::string serverText;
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
    // falls beyond that area is cut off. Returns once the page has reached the printer or
    // the job has failed; a failed job is cancelled, not left to print later.
    virtual JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                                 QSize printedSize) = 0;
};

// The system's list of printers and its default printer.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The name of the system's default printer, empty when it names none. Throws EOSError
    // when the system cannot be asked, EPrinter when there is no printing support to ask.
    virtual std::string DefaultPrinterName() = 0;

    // Every printer installed, local or connected.
    virtual std::vector<std::string> InstalledPrinterNames() = 0;

    // A device for the named printer with its driver's default settings, or null when
    // none can be made.
    virtual std::unique_ptr<PrinterDevice> MakeDevice(const std::string& printerName) = 0;
};

} // namespace kelvorin
