#pragma once

// The calendar date of the desktop's time zone.

#include <chrono>

namespace kelvorin {

// Today's date where the user is; the time of day plays no part.
std::chrono::year_month_day LocalDate();

} // namespace kelvorin
