#pragma once

// Reading a date text of the results log back into its date: the inverse of DateText, as a
// record holds its text (see BlankControlCharacters: the direction marks of a right-to-left
// pattern stand there as blanks).

#include "base/regional_settings.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace kelvorin {

// The date that DateText writes as text under settings (its short date pattern, date
// separator and names), with the characters a record blanks written as blanks, or nothing
// when no date writes exactly that text, or more than one does. The pattern must hold a day, a
// month and a year; day names, where the pattern has them, must fit the date.
//
// A two-digit year ("yy") is read as the latest year up to latestYear that ends in those
// digits: a saved case is never dated after the day it is read back, and this program is
// younger than a century.
std::optional<std::chrono::year_month_day>
ReadDateText(std::string_view text, const RegionalSettings& settings, std::chrono::year latestYear);

} // namespace kelvorin
