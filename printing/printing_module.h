#pragma once

// The printing module: the system's printing support (libcups, and Qt's PDF writer for
// the page) in a shared module of its own beside the program, loaded at the first print,
// and by the installation check in a child process of its own. Linked to the program,
// libcups and the libraries it brings (TLS, Kerberos, zeroconf) would load at every start,
// though most starts only calculate and save. Plain C++: the installation check has no Qt.

#include "base/print_server_setting.h"

#include <cstdint>
#include <string>

namespace kelvorin {

class PrinterBackend;

// The module's file, in the program's folder.
inline constexpr const char* kPrintingModuleFile = "libkelvorin_printing.so";

// The module's entries. Their names carry the version of the interface between program and
// module, so that a module built against another version is refused, not called.

// Makes the system's printing support, owned by the caller.
inline constexpr const char* kMakePrinterBackendEntry = "kelvorin_make_printer_backend_v2";
using MakePrinterBackendFunction = PrinterBackend* (*)();

// What the print server says of its default printer, asked as Print asks it.
struct DefaultPrinterAnswer {
    enum class Finding {
        // No server named in the settings, and none on this machine's socket or localhost.
        NoServer,
        // The server named in the settings cannot be reached.
        Unreachable,
        // The server answered with something that cannot be read.
        Unreadable,
        // The server names no default printer.
        NoDefault,
        // The server took the connection but left a request unanswered for longer than a
        // request may take.
        Silent,
        // The server refused the request; serverText says why.
        Refused,
        // The default printer, with its state.
        Printer,
    };
    Finding finding = Finding::NoServer;
    // The server asked: the one named in the settings, this machine's socket or localhost.
    std::string server;
    // With NoServer: where this machine's server was looked for.
    std::string localSocket;
    int port = 0;
    // With Printer: its name, its IPP printer-state (3 idle, 4 printing, 5 stopped),
    // whether it accepts jobs and the server's message about it.
    std::string printer;
    int state = 0;
    bool accepting = false;
    // With Printer, the printer's state message; with Refused, the server's reason.
    std::string serverText;
};

// Asks the print server that the CUPS settings in places choose for its default printer;
// every request is bounded as Print's are.
inline constexpr const char* kAskDefaultPrinterEntry = "kelvorin_ask_default_printer_v1";
using AskDefaultPrinterFunction = void (*)(const PrintServerPlaces& places,
                                           DefaultPrinterAnswer& answer);

// The module as this program was built with it, recorded when it was linked: a module
// that differs is not loaded at all.
struct PrintingModuleRecord {
    std::uint64_t size;
    // SHA-256 of the whole file, in lower-case hexadecimal.
    const char* sha256;
};
extern const PrintingModuleRecord kBuiltPrintingModule;

} // namespace kelvorin
