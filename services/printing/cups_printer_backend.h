#pragma once

// The system's printers through libcups, end to end: the printers and the default from
// the print server's destinations, the paper, printable area and resolution from the
// destination's defaults, the page made as a PDF and sent with the destination job calls,
// then followed by its job number. Every request to the server gives up after a few
// seconds without an answer.

#include "services/printer_backend.h"

#include <atomic>
#include <memory>

namespace kelvorin {

class CupsPrinterBackend : public PrinterBackend {
public:
    CupsPrinterBackend();

    std::optional<std::string> DefaultPrinterName() override;
    std::optional<std::vector<std::string>> InstalledPrinterNames() override;
    MadeDevice MakeDevice(const std::string& printerName) override;
    void Interrupt() override;

private:
    // Set once the program is ending; every wait on the server reads it. Shared with the
    // devices, which may outlive no backend but keep their own reference all the same.
    std::shared_ptr<std::atomic<bool>> interrupted_;
};

} // namespace kelvorin
