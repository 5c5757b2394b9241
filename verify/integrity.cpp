/*
 * Hashes the files named in the manifest beside the program and compares each digest with the
 * recorded one. CheckIntegrity parses the manifest and hands each well-formed line to FileLine,
 * which turns one file into one verdict; a bad line or a failing file adds its own FAIL and the
 * rest are still checked. Whether the manifest names the running program is noted along the way
 * and judged at the end.
 */
#include "verify/integrity.h"

#include "base/sha256.h"

#include <fstream>
#include <system_error>

namespace kelvorin {

namespace {

bool IsHexDigest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A folder that CMake built into, not one that an install step filled.
bool IsBuildFolder(const std::filesystem::path& folder) {
    // Errors are swallowed and count as "not a build folder", so in doubt a missing manifest is a
    // FAIL and not the milder WARN.
    std::error_code ignored;
    return std::filesystem::exists(folder / "cmake_install.cmake", ignored) &&
           std::filesystem::is_directory(folder / "CMakeFiles", ignored);
}

CheckLine FileLine(const std::filesystem::path& file, const std::string& recorded) {
    const std::string subject = "integrity of " + file.string();
    std::error_code error;
    // Looks at the path itself without following a link, so a symbolic link in the file's place
    // fails even if its target has the recorded contents.
    const auto status = std::filesystem::symlink_status(file, error);
    if (error) {
        return {Verdict::Fail, subject, "cannot be read: " + error.message()};
    }
    if (!std::filesystem::is_regular_file(status)) {
        return {Verdict::Fail, subject, "is no longer a regular file"};
    }
    std::string reason;
    const auto digest = FileSha256Hex(file, &reason);
    if (!digest) {
        return {Verdict::Fail, subject, "cannot be read: " + reason};
    }
    if (*digest != recorded) {
        return {Verdict::Fail, subject,
                "changed since it was built: SHA-256 " + *digest + ", built as " + recorded};
    }
    return {Verdict::Pass, subject, "as built (SHA-256 " + digest->substr(0, 16) + "...)"};
}

} // namespace

std::vector<CheckLine> CheckIntegrity(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path manifest = folder / kManifestName;
    std::ifstream in(manifest);
    if (!in) {
        if (IsBuildFolder(folder)) {
            return {{Verdict::Warn, "integrity",
                     "not checked: the program runs from a build tree, which has no manifest; "
                     "install it to check it"}};
        }
        return {{Verdict::Fail, "integrity",
                 "no manifest " + manifest.string() + " beside the program: reinstall it"}};
    }
    std::vector<CheckLine> lines;
    bool namesProgram = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so that the number reported matches the line in the
        // manifest.
        ++number;
        if (line.empty()) {
            continue;
        }
        const std::string_view text = line;
        // 64 digits, two blanks and the leading slash at index 66 make 67 characters at least. The
        // length test must come first, since the later tests index that far.
        if (text.size() < 67 || !IsHexDigest(text.substr(0, 64)) || text.substr(64, 2) != "  " ||
            text[66] != '/') {
            lines.push_back({Verdict::Fail, "integrity manifest",
                             manifest.string() + " line " + std::to_string(number) +
                                 " is not a digest and an absolute path"});
            continue;
        }
        const std::filesystem::path file =
            std::filesystem::path(line.substr(66)).lexically_normal();
        // Compares the paths as text after folding "." and "..", so "/a/b/../c" matches "/a/c",
        // but links are not resolved.
        namesProgram = namesProgram || file.lexically_normal() == program.lexically_normal();
        lines.push_back(FileLine(file, line.substr(0, 64)));
    }
    // Also catches an empty manifest, which would otherwise return no line at all.
    if (!namesProgram) {
        lines.push_back({Verdict::Fail, "integrity of " + program.string(),
                         "the manifest " + manifest.string() + " does not name this program"});
    }
    return lines;
}

} // namespace kelvorin
