#pragma once

// Loads the printing module from the program's folder and makes the system's printing
// support from it.

#include "printing/printer_backend.h"
#include "printing/printing_module.h"

#include <memory>
#include <string>

namespace kelvorin {

// The printing support of the module in folder, loaded at its first query. While the
// module cannot be loaded, or is not the one expected, every query throws EPrinter with
// the reason, so that Print reports it as it reports any other printing failure, and the
// next query tries again: a module put back while the program runs is loaded then.
//
// expected: the module as the program was built with it. Read at each try, so it must
// outlive the printing support; only a test gives another.
std::unique_ptr<PrinterBackend>
LoadPrintingModule(const std::string& folder,
                   const PrintingModuleRecord& expected = kBuiltPrintingModule);

} // namespace kelvorin
