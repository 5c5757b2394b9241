#include "services/printer.h"

#include "base/errors.h"
#include "services/qt_printer_backend.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

namespace kelvorin {

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TPrinter::TPrinter(std::unique_ptr<PrinterBackend> backend)
    : backend_(std::move(backend)) {}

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
    if (!Device().PrintPage(documentName, picture, printedSize)) {
        throw EPrinter("The print job could not be started on printer " + printerName_);
    }
}

PrinterDevice& TPrinter::Device() {
    if (printerName_.empty()) {
        ChooseDefaultPrinter();
    }
    if (!device_) {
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
    if (defaultName.empty() || found == installed.end()) {
        throw EPrinter("There is no default printer currently selected");
    }
    printerName_ = *found;
}

const std::vector<std::string>& TPrinter::InstalledPrinters() {
    if (!installedPrinters_) {
        installedPrinters_ = backend_->InstalledPrinterNames();
    }
    return *installedPrinters_;
}

namespace {

TPrinter* runPrinter = nullptr;

// Runs from the application object's destructor, while Qt's print support is still
// loaded: the device must not outlive it.
void DestroyRunPrinter() {
    delete runPrinter;
    runPrinter = nullptr;
}

} // namespace

TPrinter& Printer() {
    if (!runPrinter) {
        runPrinter = new TPrinter(std::make_unique<QtPrinterBackend>());
        qAddPostRoutine(DestroyRunPrinter);
    }
    return *runPrinter;
}

} // namespace kelvorin
