#pragma once

// kelvorin --find and kelvorin --export as the program runs them: the results log beside the
// program, read as Save reaches it and never written, the date form as the window would use
// it, and the answer written to standard output or a file.

#include "app/command_line.h"

namespace kelvorin {

// Runs --find or --export and returns the exit status. --find: 0 when records were found, 1
// when none was, 2 when the log cannot be read. --export: 0 when the whole log was written, 1
// when the output could not be written, 2 when the log cannot be read. Every failure is one
// line on standard error.
int RunRecordsCommand(const CommandLineRequest& request);

} // namespace kelvorin
