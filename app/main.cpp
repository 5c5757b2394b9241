// Kelvorin: the power of the intraocular lens to implant, by the SRK II formula.

#include "app/main_unit.h"
#include "app/window_fonts.h"
#include "platform/application.h"

#include <QIcon>

int main(int argc, char** argv) {
    kelvorin::TApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/kelvorin/kelvorin.png")));
    kelvorin::InstallFontSubstitutes();

    kelvorin::TForm1 window;
    window.show();
    return kelvorin::TApplication::exec();
}
