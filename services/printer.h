#pragma once

// The printer object: one per run, made at the first print and kept until the end.

#include "services/printer_backend.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvorin {

class TPrinter {
public:
    explicit TPrinter(std::unique_ptr<PrinterBackend> backend);
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Chooses the system's default printer, if none has been chosen yet in this run, and
    // makes its device, if it has none yet. Every later call uses the same printer and
    // device, whatever the system's default has become.
    //   EPrinter "There is no default printer currently selected": the system names no
    //     default printer, or one that is not installed; the choice is tried again next
    //     time.
    //   EOSError: the system could not be asked; tried again next time.
    //   EPrinter "Printer selected is not valid": no device can be made for the chosen
    //     printer; the same printer is tried again next time.
    //   EPrinter "The printing support could not be loaded: <reason>": the printing module
    //     beside the program is missing or is not the program's.
    void Prepare();

    // Dots per inch of the prepared printer across and down the page.
    int DpiX();
    int DpiY();

    // Prints one page, as one job named documentName, holding the picture stretched to
    // printedSize (in dots) at the top-left corner of the printable area, on the printer
    // chosen at the first print. Prepares the printer first. Returns once the page has
    // reached the printer; EPrinter, naming the printer and what went wrong, when the job
    // cannot be started or does not reach the printer (the server is unreachable, the
    // printer refuses jobs, is paused or stopped, or is gone); nothing is left to print
    // later then.
    void PrintPage(const std::string& documentName, const QImage& picture, QSize printedSize);

    // The chosen printer's name as installed; empty while none has been chosen.
    const std::string& PrinterName() const { return printerName_; }

private:
    PrinterDevice& Device();
    void ChooseDefaultPrinter();
    const std::vector<std::string>& InstalledPrinters();

    std::unique_ptr<PrinterBackend> backend_;
    // Read at the first choice and kept for the run.
    std::optional<std::vector<std::string>> installedPrinters_;
    std::string printerName_;
    std::unique_ptr<PrinterDevice> device_;
};

// The run's printer object over the system's printing support, made at first use and
// destroyed with the application object.
TPrinter& Printer();

} // namespace kelvorin
