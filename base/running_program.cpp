/*
 * Reads the link /proc/self/exe with an error code, so a failed read gives the fallback name.
 */
#include "base/running_program.h"

#include <system_error>

namespace kelvorin {

std::filesystem::path RunningProgram() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("kelvorin") : program;
}

} // namespace kelvorin
