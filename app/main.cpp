// Kelvorin: the power of the intraocular lens to implant, by the SRK II formula.

#include "app/artwork.h"
#include "app/command_line.h"
#include "app/display_failure.h"
#include "app/installation_check.h"
#include "app/main_unit.h"
#include "app/outcomes_command.h"
#include "app/records_command.h"
#include "app/window_fonts.h"
#include "base/running_program.h"
#include "calc/float_environment.h"
#include "log/date_setting.h"
#include "log/results_log.h"
#include "printing/printer.h"
#include "services/application.h"

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    // Answered before Qt starts, so that --help, --version, --verify, --find, --export and
    // --outcomes need no display.
    const auto answer = kelvorin::AnswerCommandLine(argc, argv);
    if (answer.Verify) {
        return kelvorin::RunInstallationCheck(answer.ReportFile);
    }
    if (answer.Outcomes) {
        return kelvorin::RunOutcomes(*answer.Outcomes, argv[0]);
    }
    if (answer.Records) {
        return kelvorin::RunRecordsCommand(*answer.Records);
    }
    if (answer.Status) {
        const bool written = kelvorin::WriteOutput(stdout, answer.Out, "to standard output");
        std::fputs(answer.Err.c_str(), stderr);
        return written ? *answer.Status : 1;
    }
    kelvorin::ExitUnlessDisplayNamed();
    // Extended precision, rounding to nearest, before any conversion or calculation.
    kelvorin::SetFloatEnvironment();
    std::optional<kelvorin::DisplayFailureGuard> connecting;
    connecting.emplace();
    kelvorin::TApplication application(argc, argv);
    connecting.reset();
    kelvorin::InstallFontSubstitutes();
    // Everything the window shows is drawn in its own faces; no other face is loaded.
    kelvorin::SetApplicationFonts();
    application.setWindowIcon(kelvorin::ApplicationIcon());
    // Names the menu entry, so that a desktop shows the window under its entry and icon.
    kelvorin::TApplication::setDesktopFileName(QStringLiteral("org.kelvorin.Kelvorin"));

    // The run's printer, made at the first print, and the results log beside the program.
    kelvorin::TForm1 window(kelvorin::Printer, kelvorin::ResultsFile(kelvorin::RunningProgram()));
    // The workstation's date form, set by the administrator, dates every save.
    window.SetDateForm(kelvorin::ReadDateFormSetting(KELVORIN_CONFIG_FILE));
    window.show();
    return kelvorin::TApplication::exec();
}
