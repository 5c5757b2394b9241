#pragma once

// The printing module: the system's printing support (libcups, and Qt's PDF writer for
// the page) in a shared module of its own beside the program, loaded at the first print.
// Linked to the program, libcups and the libraries it brings (TLS, Kerberos, zeroconf)
// would load at every start, though most starts only calculate and save.

#include "printing/printer_backend.h"

#include <cstdint>

namespace kelvorin {

// The module's file, in the program's folder.
inline constexpr const char* kPrintingModuleFile = "libkelvorin_printing.so";

// The module's one entry: makes the system's printing support, owned by the caller. Its
// name carries the version of the interface between program and module, so that a module
// built against another version is refused, not called.
inline constexpr const char* kMakePrinterBackendEntry = "kelvorin_make_printer_backend_v2";
using MakePrinterBackendFunction = PrinterBackend* (*)();

// The module as this program was built with it, recorded when it was built: a module
// that differs is not loaded at all.
struct PrintingModuleRecord {
    std::uint64_t size;
    // SHA-256 of the whole file, in lower-case hexadecimal.
    const char* sha256;
};
extern const PrintingModuleRecord kBuiltPrintingModule;

} // namespace kelvorin
