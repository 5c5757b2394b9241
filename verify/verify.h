#pragma once

// kelvorin --verify: the installation check that a clinic files for each workstation. It
// runs before any window, needs no display, and writes nothing to the results log.

#include "base/regional_settings.h"
#include "printing/printing_module.h"
#include "verify/font_check.h"

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

namespace kelvorin {

// What the check is told by the program around it: what it cannot find out without the
// toolkit, or what belongs to the window.
struct VerifyInputs {
    std::filesystem::path Program; // the running program, links resolved
    std::string Version;
    RegionalSettings Settings; // as the window will read them
    std::chrono::year_month_day Today;
    std::span<const FontFace> Faces;  // every face the window draws with
    const char* FontPackage = "";     // the package that brings them
    std::string LogGroup;             // the group whose members may save
    std::filesystem::path ConfigFile; // the administrator's kelvorin.conf
    bool CheckPrinter = true;
    // The printing module beside the program as it was built, which the printer check loads.
    const PrintingModuleRecord* PrintingModule = nullptr;
    std::chrono::milliseconds PrinterWait{5000};
};

struct VerifyResult {
    std::string Report;
    int Status = 0; // 0 when nothing failed, else 1
};

VerifyResult Verify(const VerifyInputs& inputs);

// The running program's GNU build id in hex, which tells one build from another of the same
// version; empty when it carries none.
std::string BuildId();

} // namespace kelvorin
