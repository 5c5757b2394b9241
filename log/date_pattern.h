#pragma once

// A short date pattern cut into the elements that the date text writes, read from left to
// right as DateText reads it: what reading a date text back, and judging whether a pattern
// is a date form, both go by.

#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

enum class DateElementKind {
    Text,      // written as it stands: quoted text, other characters, letters that name nothing
    Separator, // "/": the date separator
    Day,       // d, dd: the day of the month in at least Letters digits
    DayName,   // ddd, dddd: the abbreviated or full day name
    Month,     // m, mm: the month's number in at least Letters digits
    MonthName, // mmm (abbreviated), mmmm or longer (full)
    Year,      // y, yy: two digits; three or more: at least four digits
};

struct DateElement {
    DateElementKind Kind = DateElementKind::Text;
    // How many letters the run has; for Text, the text itself.
    std::size_t Letters = 0;
    std::string Text;

    bool operator==(const DateElement&) const = default;
};

// The elements of pattern in order. Neighbouring texts stay apart as the pattern has them.
std::vector<DateElement> DateElements(std::string_view pattern);

// Whether an element writes a number (a day, a month or a year in digits).
bool WritesDigits(const DateElement& element);

// The date separator that a locale with this short date pattern has: the first character of
// the pattern that is neither an ASCII letter, a quote nor an invisible direction mark, "/"
// when there is none. A pattern given for an older log ("M/d/yy") is read with it.
std::string SeparatorOfPattern(std::string_view pattern);

} // namespace kelvorin
