#pragma once

// kelvorin --verify as the program runs it: the check of verify/ given what only the program
// knows (its version, the regional settings as the window reads them, the window's faces),
// its report written to standard output and, if asked, to a file.

#include <optional>
#include <string>

namespace kelvorin {

// Runs the check and returns the exit status: 0 when nothing failed, 1 when a check failed or
// the report could not be written (said on standard error).
int RunInstallationCheck(const std::optional<std::string>& reportFile);

} // namespace kelvorin
