#pragma once

// Integrity of the installed program: every file that the build's install step recorded in
// the manifest beside the program (the program, its printing module, the helper that the
// launcher runs and the launcher) still has the SHA-256 it had when it was built.

#include "verify/report.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace kelvorin {

// The manifest's name in the program's folder. Its lines are those of sha256sum: 64 hex
// digits, two blanks and the file's absolute path, so that "sha256sum -c" reads it too.
inline constexpr std::string_view kManifestName = "kelvorin.sha256sums";

// One line per file of the manifest. A program that runs from a CMake build tree has no
// manifest: one line says so. The manifest must name the running program itself.
std::vector<CheckLine> CheckIntegrity(const std::filesystem::path& program);

} // namespace kelvorin
