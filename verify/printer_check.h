#pragma once

// The default printer as Print will meet it, asked of the print server by the printing
// module itself, in a child process that is given a few seconds: a print server that does
// not answer cannot hold the check up, and the program itself never loads libcups for it.
// The child loads the module as the printer object does, only once it is the module
// recorded, and asks through the module's own libcups code.

#include "base/print_server_setting.h"
#include "printing/printing_module.h"
#include "verify/report.h"

#include <chrono>
#include <string>

namespace kelvorin {

// The printing module the check loads: its folder, and the module as the program was built
// with it.
struct PrintingModulePlace {
    std::string folder;
    PrintingModuleRecord expected;
};

// The default printer, whether its server answers within the wait and whether it accepts
// jobs, with the CUPS settings read from places. No default printer, or no print server on
// a machine that names none, is a WARN; one that does not take jobs, a server named that
// cannot be reached, that does not answer in time or whose answer cannot be read, and a
// printing module that cannot be loaded, a FAIL.
CheckLine CheckPrinter(const PrintingModulePlace& module, std::chrono::milliseconds wait,
                       const PrintServerPlaces& places = PrintServerPlaces::OfThisProcess());

} // namespace kelvorin
