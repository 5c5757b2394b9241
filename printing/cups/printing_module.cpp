// The entry the program finds in the printing module once it has loaded it.

#include "printing/printing_module.h"
#include "printing/cups/cups_printer_backend.h"

#include <type_traits>

extern "C" kelvorin::PrinterBackend* kelvorin_make_printer_backend_v2() {
    return new kelvorin::CupsPrinterBackend();
}

// The entry must keep the type that the program calls it through.
static_assert(std::is_same_v<decltype(&kelvorin_make_printer_backend_v2),
                             kelvorin::MakePrinterBackendFunction>);
