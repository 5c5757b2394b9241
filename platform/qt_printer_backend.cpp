#include "platform/qt_printer_backend.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kelvorin {

namespace {

class QtPrinterDevice : public PrinterDevice {
public:
    explicit QtPrinterDevice(std::unique_ptr<QPrinter> printer)
        : printer_(std::move(printer)) {}

    int DpiX() const override { return printer_->logicalDpiX(); }
    int DpiY() const override { return printer_->logicalDpiY(); }

    // The whole job runs here, from start to end, with the page already complete in
    // memory: Qt's CUPS print engine cannot take back a started job (QPrinter::abort
    // does nothing there, and ending the painter sends whatever was drawn), so nothing
    // that may fail is left between starting and sending.
    JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) override {
        printer_->setDocName(QString::fromStdString(documentName));
        QPainter painter;
        if (!painter.begin(printer_.get())) {
            return {JobEnd::NotStarted, {}};
        }
        // The pixels as they are: Qt would otherwise store the picture as JPEG, which
        // blurs the digits on the page.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // Outside full-page mode the painter's origin is the printable area's corner.
        painter.drawImage(QRect(QPoint(0, 0), printedSize), picture);
        painter.end();
        return {};
    }

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace

std::string QtPrinterBackend::DefaultPrinterName() {
    return QPrinterInfo::defaultPrinterName().toStdString();
}

std::vector<std::string> QtPrinterBackend::InstalledPrinterNames() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::unique_ptr<PrinterDevice> QtPrinterBackend::MakeDevice(const std::string& printerName) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (info.isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Without print support for this printer Qt falls back to writing a PDF file, which
    // is not the printer asked for.
    if (!printer->isValid() || printer->outputFormat() != QPrinter::NativeFormat) {
        return nullptr;
    }
    // The paper the printer's settings name as their default, rather than Qt's own.
    if (info.defaultPageSize().isValid()) {
        printer->setPageSize(info.defaultPageSize());
    }
    return std::make_unique<QtPrinterDevice>(std::move(printer));
}

} // namespace kelvorin
