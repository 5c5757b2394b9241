#include "services/qt_printer_backend.h"

#include "services/cups_queue.h"

#include <QBuffer>
#include <QByteArray>
#include <QEventLoop>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <string_view>

namespace kelvorin {

namespace {

// How long the window's events run between two looks at a job on its way to the printer.
constexpr int kFollowIntervalMs = 100;

// Runs the program's waiting events for a while, so that the window repaints and takes
// input while the job is followed; false once the program is ending (an event loop
// asked to end returns at once, and does not wait).
bool LetEventsThrough() {
    QEventLoop loop;
    QTimer::singleShot(kFollowIntervalMs, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 1;
}

class QtPrinterDevice : public PrinterDevice {
public:
    QtPrinterDevice(std::unique_ptr<QPrinter> printer, const std::string& printerName)
        : printer_(std::move(printer))
        , queue_(printerName) {}

    int DpiX() const override { return printer_->logicalDpiX(); }
    int DpiY() const override { return printer_->logicalDpiY(); }

    // The page is made whole in memory before any job exists, so that nothing that may
    // fail lies between making the job and sending it. It goes to the server through
    // libcups rather than QPrinter: Qt's CUPS engine neither reports a job the server
    // refuses nor can take back a started one.
    JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) override {
        const QByteArray pdf = PdfPage(picture, printedSize);
        if (pdf.isEmpty()) {
            return {JobEnd::NotStarted, {}};
        }
        return queue_.PrintPdf(
            documentName, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())),
            JobOptions(), LetEventsThrough);
    }

private:
    // The page as Qt's CUPS engine would have sent it: a PDF at the printer's resolution,
    // with the printer's paper and printable area.
    QByteArray PdfPage(const QImage& picture, QSize printedSize) const {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(printer_->resolution());
        if (!writer.setPageLayout(printer_->pageLayout())) {
            return {};
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            return {};
        }
        // The pixels as they are: Qt would otherwise store the picture as JPEG, which
        // blurs the digits on the page.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // Outside full-page mode the painter's origin is the printable area's corner.
        painter.drawImage(QRect(QPoint(0, 0), printedSize), picture);
        if (!painter.end()) {
            return {};
        }
        return pdf;
    }

    // The options that Qt's CUPS engine gives a job of one copy: the paper, the sides
    // and the orientation.
    CupsQueue::Options JobOptions() const {
        const QPageLayout layout = printer_->pageLayout();
        CupsQueue::Options options{{"media", layout.pageSize().key().toStdString()}};
        const bool portrait = layout.orientation() == QPageLayout::Portrait;
        switch (printer_->duplex()) {
        case QPrinter::DuplexNone:
            options.emplace_back("sides", "one-sided");
            break;
        case QPrinter::DuplexAuto:
            options.emplace_back("sides",
                                 portrait ? "two-sided-long-edge" : "two-sided-short-edge");
            break;
        case QPrinter::DuplexLongSide:
            options.emplace_back("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.emplace_back("sides", "two-sided-short-edge");
            break;
        }
        if (!portrait) {
            options.emplace_back("landscape", "");
        }
        return options;
    }

    std::unique_ptr<QPrinter> printer_;
    CupsQueue queue_;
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
    return std::make_unique<QtPrinterDevice>(std::move(printer), printerName);
}

} // namespace kelvorin
