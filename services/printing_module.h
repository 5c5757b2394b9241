#pragma once

// The printing module: the system's printing support (Qt's print support, and libcups for
// following each job) in a shared module of its own beside the program, loaded at the
// first print. Linked to the program, those libraries and the ones they bring (TLS,
// Kerberos, zeroconf) would load at every start, though most starts only calculate and
// save.

#include "services/printer_backend.h"

namespace kelvorin {

// The module's file, in the program's folder.
inline constexpr const char* kPrintingModuleFile = "libkelvorin_printing.so";

// The module's one entry: makes the system's printing support, owned by the caller.
inline constexpr const char* kMakePrinterBackendEntry = "kelvorin_make_printer_backend";
using MakePrinterBackendFunction = PrinterBackend* (*)();

} // namespace kelvorin
