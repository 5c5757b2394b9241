#include "log/date_text.h"

#include "log/date_pattern.h"

#include "log/utf8.h"

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace kelvorin {

namespace {

// The number in decimal with leading zeros up to width digits; a minus sign before them.
std::string Digits(int number, std::size_t width) {
    // The sign is taken off first, so that the zeros go between it and the digits: -5 at width 4
    // becomes "-0005".
    std::string digits = std::to_string(std::abs(number));
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return number < 0 ? "-" + digits : digits;
}

// One element of the pattern, written by what it stands for.
std::string ElementText(const DateElement& element, std::chrono::year_month_day date,
                        const RegionalSettings& settings) {
    // c_encoding counts from Sunday (0), as the name tables do.
    const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
    const unsigned month = static_cast<unsigned>(date.month());
    const int year = static_cast<int>(date.year());
    switch (element.Kind) {
    case DateElementKind::Text:
        return element.Text;
    case DateElementKind::Separator:
        return DateSeparatorText(settings);
    case DateElementKind::Day:
        return Digits(static_cast<int>(static_cast<unsigned>(date.day())), element.Letters);
    case DateElementKind::DayName:
        return element.Letters == 3 ? settings.ShortDayNames[weekday]
                                    : settings.LongDayNames[weekday];
    case DateElementKind::Month:
        return Digits(static_cast<int>(month), element.Letters);
    case DateElementKind::MonthName:
        return element.Letters == 3 ? settings.ShortMonthNames[month - 1]
                                    : settings.LongMonthNames[month - 1];
    case DateElementKind::Year:
        return element.Letters <= 2 ? Digits((year % 100 + 100) % 100, 2) : Digits(year, 4);
    }
    return {};
}

} // namespace

std::string DateSeparatorText(const RegionalSettings& settings) {
    switch (CharacterCount(settings.DateSeparator)) {
    case 0:
        return {};
    case 1:
        return settings.DateSeparator;
    default:
        return "/";
    }
}

// The pattern is cut into its elements by the same reading that reading a date text back
// goes by (date_pattern.h), so the two can never take one pattern differently.
std::string DateText(std::chrono::year_month_day date, const RegionalSettings& settings) {
    std::string text;
    for (const DateElement& element : DateElements(settings.ShortDatePattern)) {
        text += ElementText(element, date, settings);
    }
    return text;
}

} // namespace kelvorin
