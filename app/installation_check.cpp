/*
 * Gathers what the check needs to know about this program and its settings, runs it and delivers
 * the report. RunInstallationCheck fills the inputs, passes them to Verify and writes the
 * resulting text to standard output, then through WriteReportFile to a file when one was asked
 * for. The exit status starts as the check's own, and a failed delivery turns it into 1.
 */
#include "app/installation_check.h"

#include "app/command_line.h"
#include "app/window_faces.h"
#include "base/output_file.h"
#include "base/running_program.h"
#include "base/write_all.h"
#include "printing/printing_module.h"
#include "services/local_date.h"
#include "services/locale_settings.h"
#include "verify/verify.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <unistd.h>

namespace kelvorin {

namespace {

// Set by the build.
constexpr std::string_view kVersion = KELVORIN_VERSION;
constexpr std::string_view kLogGroup = KELVORIN_LOG_GROUP;
constexpr std::string_view kConfigFile = KELVORIN_CONFIG_FILE;

// Writes the whole report to the file, made or emptied. The file may be named in a folder
// that others write into, so only a regular file under that very name is written.
bool WriteReportFile(const std::string& path, std::string_view text) {
    const OutputFile file = OpenOutputFile(path);
    std::string problem = file.Problem;
    if (file.Descriptor >= 0) {
        int error = WriteAll(file.Descriptor, text).Error;
        // The file is closed whatever the write gave, and the result is looked at because some
        // file systems report a failed write only then. An earlier error is kept.
        if (::close(file.Descriptor) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            problem = std::strerror(error);
        }
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "kelvorin: cannot write the report to %s: %s\n", path.c_str(),
                     problem.c_str());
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
    inputs.PrintingModule = &kBuiltPrintingModule;
    inputs.ConfigFile = std::filesystem::path(kConfigFile);
    const VerifyResult result = Verify(inputs);

    int status = result.Status;
    if (!WriteOutput(stdout, result.Report, "the report to standard output")) {
        status = 1;
    }
    // Tried even when standard output failed, so a closed pipe does not cost the user the file as
    // well. Without a file name the status stays as it is.
    if (reportFile && !WriteReportFile(*reportFile, result.Report)) {
        status = 1;
    }
    return status;
}

} // namespace kelvorin
