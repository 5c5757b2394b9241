// The entries the program finds in the printing module once it has loaded it.

#include "printing/printing_module.h"
#include "printing/cups/cups_printer_backend.h"
#include "printing/cups/print_server.h"

#include <type_traits>

extern "C" kelvorin::PrinterBackend* kelvorin_make_printer_backend_v2() {
    return new kelvorin::CupsPrinterBackend();
}

// For the installation check, in a child process of its own that ends after it.
extern "C" void kelvorin_ask_default_printer_v1(const kelvorin::PrintServerPlaces& places,
                                                kelvorin::DefaultPrinterAnswer& answer) {
    kelvorin::SocketWatch watch;
    answer = kelvorin::AskDefaultPrinter(watch, places);
}

// The entries must keep the types that the program calls them through.
static_assert(std::is_same_v<decltype(&kelvorin_make_printer_backend_v2),
                             kelvorin::MakePrinterBackendFunction>);
static_assert(std::is_same_v<decltype(&kelvorin_ask_default_printer_v1),
                             kelvorin::AskDefaultPrinterFunction>);
