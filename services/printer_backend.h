#pragma once

// What the printer object needs of the system's printing support. The program uses the
// Qt/CUPS implementation; tests put a double in its place.

#include <QImage>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

namespace kelvorin {

// One printer, made with its driver's default settings and kept for the run.
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;

    // Dots per inch across and down the page, as the device draws.
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;

    // Sends a one-page job named documentName: the picture stretched to printedSize (in
    // dots) with its top-left corner on the top-left corner of the printable area; what
    // falls beyond that area is cut off. Returns false, having sent nothing, when the job
    // cannot be started.
    virtual bool PrintPage(const std::string& documentName, const QImage& picture,
                           QSize printedSize) = 0;
};

// The system's list of printers and its default printer.
class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The name of the system's default printer, empty when it names none. Throws EOSError
    // when the system cannot be asked.
    virtual std::string DefaultPrinterName() = 0;

    // Every printer installed, local or connected.
    virtual std::vector<std::string> InstalledPrinterNames() = 0;

    // A device for the named printer with its driver's default settings, or null when
    // none can be made.
    virtual std::unique_ptr<PrinterDevice> MakeDevice(const std::string& printerName) = 0;
};

} // namespace kelvorin
