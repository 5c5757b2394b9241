#pragma once

// The date of a saved case as the user's short date format writes it.

#include "base/regional_settings.h"

#include <chrono>
#include <string>

namespace kelvorin {

// Writes a valid calendar date by settings.ShortDatePattern, read from left to right. A
// run of one letter repeated in the same case is one element ("dD" is two elements "d");
// the letters d, m and y are recognised in either case:
//   d, dd       day of the month, at least one or two digits
//   ddd, dddd   abbreviated or full day name from the settings
//   m, mm       number of the month, at least one or two digits
//   mmm         abbreviated month name; mmmm or longer: full month name
//   y, yy       last two digits of the year, always two
//   yyy ...     the year with at least four digits
//   /           the date separator: settings.DateSeparator when it is one character, nothing
//               when it is empty, "/" when it is longer
//   '...' "..." the quoted text without its quotes (an unclosed quote runs to the end)
// Everything else is written as it stands: other characters, other letters (a date has no
// hours, minutes or era to put there) and runs of five or more "d", which name nothing.
std::string DateText(std::chrono::year_month_day date, const RegionalSettings& settings);

// What "/" in the pattern writes: settings.DateSeparator when it is one character, nothing
// when it is empty, "/" when it is longer.
std::string DateSeparatorText(const RegionalSettings& settings);

} // namespace kelvorin
