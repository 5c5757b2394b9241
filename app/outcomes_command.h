#pragma once

// kelvorin --outcomes as the program runs it: the file read, the report or its CSV written to
// standard output or the --output file, and the picture drawn into the --plot file.

#include "app/command_line.h"

namespace kelvorin {

// Returns the exit status: 0 when a report was made, 1 when no row could be used, 2 when the
// file cannot be read or is no CSV of outcomes, or an answer could not be written (each said in
// one line on standard error).
int RunOutcomes(const OutcomesRequest& request, const char* programName);

} // namespace kelvorin
