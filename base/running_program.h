#pragma once

// The program file this process runs, as the kernel knows it: the results log lies beside
// it, and the installation check reads it. The window and every command ask here, so that
// they all find the same log.

#include <filesystem>

namespace kelvorin {

// The absolute path of the running program, links resolved; "kelvorin" where the kernel
// cannot tell (no /proc).
std::filesystem::path RunningProgram();

} // namespace kelvorin
