#pragma once

// The regional settings that the window will read: Calc reads the fields only under a decimal
// comma, and Save dates each record in the workstation's date form, or where none is set, in
// the user's short date format.

#include "base/regional_settings.h"
#include "log/date_setting.h"
#include "verify/report.h"

#include <chrono>
#include <vector>

namespace kelvorin {

// The decimal separator in force (a FAIL unless it is a comma); the date text that a save
// today would write and where its form comes from (a FAIL, naming the line, when the
// configuration file's date-format is refused or the file cannot be read); and a WARN for
// lines of the configuration file that are left aside.
std::vector<CheckLine> CheckRegionalSettings(const RegionalSettings& settings,
                                             std::chrono::year_month_day today,
                                             const DateFormSetting& dateForm);

} // namespace kelvorin
