#pragma once

// The default printer as Print will meet it, asked of the print server through libcups in a
// child process that is given a few seconds: a print server that does not answer cannot hold
// the check up, and the program itself never loads libcups for it.

#include "base/print_server_setting.h"
#include "verify/report.h"

#include <chrono>

namespace kelvorin {

// The default printer, whether its server answers within the wait and whether it accepts
// jobs, with the CUPS settings read from places. No default printer, or no print server on
// a machine that names none, is a WARN; one that does not take jobs, a server named that
// cannot be reached, that does not answer in time or whose answer cannot be read, a FAIL.
CheckLine CheckPrinter(std::chrono::milliseconds wait,
                       const PrintServerPlaces& places = PrintServerPlaces::OfThisProcess());

} // namespace kelvorin
