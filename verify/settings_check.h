#pragma once

// The regional settings that the window will read: Calc reads the fields only under a decimal
// comma, and Save dates each record in the short date format.

#include "base/regional_settings.h"
#include "verify/report.h"

#include <chrono>
#include <vector>

namespace kelvorin {

// The decimal separator in force (a FAIL unless it is a comma), and the date text that a save
// today would write.
std::vector<CheckLine> CheckRegionalSettings(const RegionalSettings& settings,
                                             std::chrono::year_month_day today);

} // namespace kelvorin
