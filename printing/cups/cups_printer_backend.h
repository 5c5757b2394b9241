#pragma once

// The system's printers through libcups, end to end: the printers and the default from
// the print server's destinations, the paper, printable area and resolution from the
// destination's defaults, the page made as a PDF and sent with the destination job calls,
// then followed by its job number. Every request to the server gives up when it has not
// been answered in full within a few seconds, however the server paces its bytes.

#include "base/print_server_setting.h"
#include "printing/printer_backend.h"

#include <memory>

namespace kelvorin {

class SocketWatch;

class CupsPrinterBackend : public PrinterBackend {
public:
    // With the CUPS settings read from places: with no server named and none on this
    // machine, there are no printers; a server named that cannot be reached does not
    // answer.
    explicit CupsPrinterBackend(PrintServerPlaces places = PrintServerPlaces::OfThisProcess());

    std::optional<std::string> DefaultPrinterName() override;
    std::optional<std::vector<std::string>> InstalledPrinterNames() override;
    MadeDevice MakeDevice(const std::string& printerName) override;
    void Interrupt() override;

private:
    // Bounds every request and ends them all once the program is ending. Shared with the
    // devices, which may outlive no backend but keep their own reference all the same.
    std::shared_ptr<SocketWatch> watch_;
    const PrintServerPlaces places_;
};

} // namespace kelvorin
