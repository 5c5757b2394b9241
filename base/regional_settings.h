#pragma once

// The user's regional settings as plain data, so that the calculation and the results log
// take them as arguments and tests can pin them. The Qt layer fills them from the system
// locale at start-up and again when the locale changes.

#include <array>
#include <string>

namespace kelvorin {

struct RegionalSettings {
    // Used by every number text, read and written.
    char DecimalSeparator = '.';
    // Short date format in the pattern language of the results log ("dd.MM.yyyy").
    std::string ShortDatePattern = "m/d/yy";
    // The separator as the locale gives it: one character, empty or longer.
    std::string DateSeparator = "/";
    // Day names start with Sunday; month names with January.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
};

} // namespace kelvorin
