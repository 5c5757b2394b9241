/*
 * Settles on one printer for the run and turns a failed print job into an EPrinter with a message
 * for the user. Prepare, the resolution calls and PrintPage all go through Device(), which fills
 * in first the name and then the device, each only while it is lacking. They can therefore come in
 * any order, and a step that threw is tried again at the next call. Printer() makes the shared
 * object on demand and ties its end to the application object's.
 */
#include "services/printer.h"

#include "base/errors.h"
#include "services/printing_module_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>

namespace kelvorin {

namespace {

// Both names are read as UTF-8, so case is ignored beyond ASCII too: "BÜRO" matches "Büro".
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// What the user reads when the page did not reach the printer.
std::string FailureMessage(const JobOutcome& outcome, const std::string& printer) {
    switch (outcome.end) {
    case JobEnd::Printed:
    case JobEnd::Queued:
        break;
    case JobEnd::NotStarted:
        return "The print job could not be started on printer " + printer;
    case JobEnd::ServerUnreachable:
        return "The print server for printer " + printer + " cannot be reached";
    case JobEnd::ServerLost:
        return "The print server stopped answering while printing on printer " + printer;
    case JobEnd::PrinterGone:
        return "Printer " + printer + " is no longer installed";
    case JobEnd::NotAccepting:
        return "Printer " + printer + " is not accepting print jobs";
    case JobEnd::PrinterPaused:
        return "Printer " + printer + " is paused";
    case JobEnd::PrinterStopped:
        return "Printer " + printer + " has stopped";
    case JobEnd::JobHeld:
        return "Printer " + printer + " is holding the print job back";
    case JobEnd::JobFailed:
        return "Printer " + printer + " could not print the page";
    case JobEnd::JobCancelled:
        return "The print job on printer " + printer + " was cancelled";
    case JobEnd::JobLost:
        return "The print job on printer " + printer + " can no longer be found";
    case JobEnd::Refused:
        // Only here is the server's own text the best explanation there is.
        return "Printer " + printer + " refused the print job" +
               (outcome.serverText.empty() ? std::string() : ": " + outcome.serverText);
    }
    return {};
}

} // namespace

TPrinter::TPrinter(std::unique_ptr<PrinterBackend> backend)
    : backend_(std::move(backend)) {}

// Members are destroyed in reverse order of declaration, so the device goes before the backend
// that made it.
TPrinter::~TPrinter() = default;

void TPrinter::Prepare() {
    Device();
}

int TPrinter::DpiX() {
    return Device().DpiX();
}

int TPrinter::DpiY() {
    return Device().DpiY();
}

void TPrinter::PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) {
    // Device() has set printerName_ by the time a failure message needs it.
    const JobOutcome outcome = Device().PrintPage(documentName, picture, printedSize);
    if (outcome.end != JobEnd::Printed && outcome.end != JobEnd::Queued) {
        throw EPrinter(FailureMessage(outcome, printerName_));
    }
}

PrinterDevice& TPrinter::Device() {
    if (printerName_.empty()) {
        ChooseDefaultPrinter();
    }
    if (!device_) {
        // A null result leaves device_ empty but printerName_ set, so the next call asks for the
        // same printer again.
        device_ = backend_->MakeDevice(printerName_);
        if (!device_) {
            throw EPrinter("Printer selected is not valid");
        }
    }
    return *device_;
}

void TPrinter::ChooseDefaultPrinter() {
    const std::string defaultName = backend_->DefaultPrinterName();
    const auto& installed = InstalledPrinters();
    const auto found = std::find_if(installed.begin(), installed.end(), [&](const auto& name) {
        return SameNameIgnoringCase(name, defaultName);
    });
    // An empty printerName_ means that none is chosen, so an empty default must never be stored.
    if (defaultName.empty() || found == installed.end()) {
        throw EPrinter("There is no default printer currently selected");
    }
    // Keeps the installed spelling: a default of "office" matched to "Office" is stored as
    // "Office".
    printerName_ = *found;
}

const std::vector<std::string>& TPrinter::InstalledPrinters() {
    // The optional tells a list not yet read from an empty one, so a system without printers is
    // not asked again.
    if (!installedPrinters_) {
        installedPrinters_ = backend_->InstalledPrinterNames();
    }
    return *installedPrinters_;
}

namespace {

TPrinter* runPrinter = nullptr;

// Runs from the application object's destructor, while Qt's print support can still
// release what it holds: the device must not outlive the application object.
void DestroyRunPrinter() {
    delete runPrinter;
    runPrinter = nullptr;
}

} // namespace

TPrinter& Printer() {
    if (!runPrinter) {
        const QString folder = QCoreApplication::applicationDirPath();
        runPrinter = new TPrinter(LoadPrintingModule(QFile::encodeName(folder).toStdString()));
        // Reached only once the object exists: if loading throws, runPrinter stays null, nothing
        // is registered, and the next call starts afresh.
        qAddPostRoutine(DestroyRunPrinter);
    }
    return *runPrinter;
}

} // namespace kelvorin
