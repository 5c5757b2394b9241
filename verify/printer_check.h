#pragma once

// The default printer as Print will meet it, asked of the print server through libcups in a
// child process that is given a few seconds: a print server that does not answer cannot hold
// the check up, and the program itself never loads libcups for it.

#include "verify/report.h"

#include <chrono>

namespace kelvorin {

// The default printer, whether its server answers within the wait and whether it accepts
// jobs. No default printer is a WARN; one that does not take jobs, or a server that does not
// answer in time, is a FAIL.
CheckLine CheckPrinter(std::chrono::milliseconds wait);

} // namespace kelvorin
