/*
 * Gathers the inputs of the installation check, runs it, and delivers the one report it returns to
 * standard output and, if asked, to a file. The two deliveries are independent: either failing
 * turns the status to 1, and nothing turns it back to 0.
 */
#include "app/installation_check.h"

#include "app/command_line.h"
#include "app/window_faces.h"
#include "services/local_date.h"
#include "services/locale_settings.h"
#include "verify/verify.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// Set by the build.
constexpr std::string_view kVersion = KELVORIN_VERSION;
constexpr std::string_view kLogGroup = KELVORIN_LOG_GROUP;

std::filesystem::path RunningProgram() {
    std::error_code error;
    // The link leads to the running executable however it was started; the bare name stands in
    // when it cannot be read.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("kelvorin") : program;
}

// Writes the whole report to the file, made or emptied, as any command's output file.
bool WriteReportFile(const std::string& path, std::string_view text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    int error = fd < 0 ? errno : 0;
    std::size_t written = 0;
    // One write may take only part of the text, so the loop goes on from what has been written. A
    // signal only repeats the call, and a write of 0 bytes counts as an error, or the loop might
    // never end.
    while (error == 0 && written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            written += static_cast<std::size_t>(n);
        }
    }
    // Closing can be the first to report a failed write, as on a network file system; an earlier
    // error is kept.
    if (fd >= 0 && close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        std::fprintf(stderr, "kelvorin: cannot write the report to %s: %s\n", path.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

} // namespace

int RunInstallationCheck(const std::optional<std::string>& reportFile) {
    VerifyInputs inputs;
    inputs.Program = RunningProgram();
    inputs.Version = std::string(kVersion);
    inputs.Settings = ReadRegionalSettings();
    inputs.Today = LocalDate();
    inputs.Faces = kWindowFaces;
    inputs.FontPackage = kWindowFontPackage;
    inputs.LogGroup = std::string(kLogGroup);
    const VerifyResult result = Verify(inputs);

    int status = result.Status;
    if (!WriteOutput(stdout, result.Report, "the report to standard output")) {
        status = 1;
    }
    // Tried even when standard output failed, so the file may still hold the report.
    if (reportFile && !WriteReportFile(*reportFile, result.Report)) {
        status = 1;
    }
    return status;
}

} // namespace kelvorin
