// Prints the decimal separator of the regional settings in force, as the program reads
// them, so that the run script can tell whether Calc will read the fields.

#include "services/locale_settings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::printf("%c\n", kelvorin::ReadRegionalSettings().DecimalSeparator);
    return 0;
}
