#pragma once

// Loads the printing module from the program's folder and makes the system's printing
// support from it.

#include "services/printer_backend.h"

#include <memory>
#include <string>

namespace kelvorin {

// The printing support of the module in folder. When the module cannot be loaded, or is
// not the program's, a stand-in whose every query throws EPrinter with the reason, so that
// Print reports it as it reports any other printing failure.
std::unique_ptr<PrinterBackend> LoadPrintingModule(const std::string& folder);

} // namespace kelvorin
