// Kelvorin: the power of the intraocular lens to implant, by the SRK II formula.

#include "app/artwork.h"
#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "calc/float_environment.h"
#include "services/application.h"

int main(int argc, char** argv) {
    // Extended precision, rounding to nearest, before any conversion or calculation.
    kelvorin::SetFloatEnvironment();
    kelvorin::TApplication application(argc, argv);
    kelvorin::InstallFontSubstitutes();
    // Everything the window shows is drawn in its own faces; no other face is loaded.
    kelvorin::SetApplicationFonts();
    application.setWindowIcon(kelvorin::ApplicationIcon());

    kelvorin::TForm1 window;
    window.show();
    return kelvorin::TApplication::exec();
}
