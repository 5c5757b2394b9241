#pragma once

// The system's printers as Qt's print support sees them (CUPS on Linux); each page goes to
// the CUPS server through libcups, which says what became of it.

#include "services/printer_backend.h"

namespace kelvorin {

class QtPrinterBackend : public PrinterBackend {
public:
    // Qt gives no error for a failed query: a print server that cannot be reached
    // shows as no default printer.
    std::string DefaultPrinterName() override;
    std::vector<std::string> InstalledPrinterNames() override;
    std::unique_ptr<PrinterDevice> MakeDevice(const std::string& printerName) override;
};

} // namespace kelvorin
