// Kelvorin: the power of the intraocular lens to implant, by the SRK II formula.

#include "app/artwork.h"
#include "app/command_line.h"
#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "calc/float_environment.h"
#include "services/application.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Answered before Qt starts, so that --help and --version need no display.
    if (const auto answer = kelvorin::AnswerCommandLine(argc, argv); answer.Status) {
        std::fputs(answer.Out.c_str(), stdout);
        std::fputs(answer.Err.c_str(), stderr);
        return *answer.Status;
    }
    // Extended precision, rounding to nearest, before any conversion or calculation.
    kelvorin::SetFloatEnvironment();
    kelvorin::TApplication application(argc, argv);
    kelvorin::InstallFontSubstitutes();
    // Everything the window shows is drawn in its own faces; no other face is loaded.
    kelvorin::SetApplicationFonts();
    application.setWindowIcon(kelvorin::ApplicationIcon());
    // Names the menu entry, so that a desktop shows the window under its entry and icon.
    kelvorin::TApplication::setDesktopFileName(QStringLiteral("org.kelvorin.Kelvorin"));

    kelvorin::TForm1 window;
    window.show();
    return kelvorin::TApplication::exec();
}
