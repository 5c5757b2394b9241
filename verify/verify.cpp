/*
 * Runs the installation's checks in a fixed order, gathers their lines in one list, and turns that
 * list into a report text and an exit status. The place of the results log and the date form
 * setting are each looked up once and handed to every step that needs them, so that these steps
 * judge the same values. The heading is put together last, from the inputs and from what the
 * system says of the time, the host, the user and the running program's own build id.
 */
#include "verify/verify.h"

#include "calc/float_environment.h"
#include "verify/calculation_check.h"
#include "verify/date_forms_check.h"
#include "verify/integrity.h"
#include "verify/log_check.h"
#include "verify/printer_check.h"
#include "verify/report.h"
#include "verify/settings_check.h"

#include <array>
#include <cstring>
#include <ctime>

#include <elf.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

namespace kelvorin {

namespace {

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 64> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S %z (%Z)", &local);
    return text.data();
}

std::string HostName() {
    std::array<char, 256> name{};
    // A name that is cut short may come back without its ending zero; the array starts zeroed and
    // its last byte is never offered, so the text always ends.
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return "?";
    }
    return name.data();
}

std::string UserText() {
    const uid_t uid = geteuid();
    // A uid without an entry in the user database gives null; the report then shows "?" and still
    // the number.
    const passwd* entry = getpwuid(uid);
    return (entry != nullptr ? std::string(entry->pw_name) : std::string("?")) + " (uid " +
           std::to_string(uid) + ")";
}

// Any result but 0 ends dl_iterate_phdr, so returning 1 on both paths keeps the libraries loaded
// after the first object from being searched.
int FindBuildId(dl_phdr_info* info, std::size_t /*size*/, void* data) {
    // The first object is the program itself.
    auto* hex = static_cast<std::string*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        // The loader gives the object's base as a number; the note lies at that offset.
        const auto* at =
            reinterpret_cast<const unsigned char*>( // NOLINT(performance-no-int-to-ptr)
                info->dlpi_addr + header.p_vaddr);
        const auto* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note{};
            // Copied out, so that the note's address need not be aligned for the header type.
            std::memcpy(&note, at, sizeof note);
            const unsigned char* name = at + sizeof note;
            // Name and descriptor are each padded to a multiple of 4: a size of 5 takes up 8
            // bytes, a size of 4 stays 4.
            const unsigned char* desc = name + ((note.n_namesz + 3) & ~3U);
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0 && desc + note.n_descsz <= end) {
                static constexpr char kDigits[] = "0123456789abcdef";
                // Two digits a byte, the high half first: 0x3f becomes "3f", and 20 bytes give 40
                // digits.
                for (std::size_t j = 0; j < note.n_descsz; ++j) {
                    *hex += kDigits[desc[j] >> 4];
                    *hex += kDigits[desc[j] & 0xf];
                }
                return 1;
            }
            at = desc + ((note.n_descsz + 3) & ~3U);
        }
    }
    return 1;
}

} // namespace

std::string BuildId() {
    std::string hex;
    dl_iterate_phdr(FindBuildId, &hex);
    return hex;
}

VerifyResult Verify(const VerifyInputs& inputs) {
    // The calculation runs in the environment that the window sets before its first Calc.
    SetFloatEnvironment();
    const LogPlace log = FindResultsLog(inputs.Program.parent_path());

    std::vector<CheckLine> checks = CheckIntegrity(inputs.Program);
    checks.push_back(CheckCalculation(ReferenceCases()));
    const DateFormSetting dateForm = ReadDateFormSetting(inputs.ConfigFile);
    for (CheckLine& line : CheckRegionalSettings(inputs.Settings, inputs.Today, dateForm)) {
        checks.push_back(std::move(line));
    }
    for (CheckLine& line : CheckFonts(inputs.Faces, inputs.FontPackage)) {
        checks.push_back(std::move(line));
    }
    const bool installed = std::filesystem::exists(inputs.Program.parent_path() / kManifestName);
    for (CheckLine& line : CheckResultsLog(log, inputs.LogGroup, installed)) {
        checks.push_back(std::move(line));
    }
    // No value means that there is nothing to report, and no line is added.
    if (std::optional<CheckLine> forms = CheckDateForms(log.Given, dateForm)) {
        checks.push_back(std::move(*forms));
    }
    if (inputs.CheckPrinter && inputs.PrintingModule != nullptr) {
        const PrintingModulePlace module{inputs.Program.parent_path().string(),
                                         *inputs.PrintingModule};
        checks.push_back(CheckPrinter(module, inputs.PrinterWait));
    } else if (inputs.CheckPrinter) {
        checks.push_back(
            {Verdict::Fail, "printer", "cannot be checked: no printing module is known"});
    }

    const std::string build = BuildId();
    const ReportHeading heading{inputs.Program.string(),
                                inputs.Version,
                                build.empty() ? "no build id" : "build id " + build,
                                Now(),
                                HostName(),
                                UserText(),
                                LogPlaceText(log)};
    return {ReportText(heading, checks), ReportStatus(checks)};
}

} // namespace kelvorin
