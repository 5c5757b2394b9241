#include "log/date_text.h"

#include "log/utf8.h"

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace kelvorin {

namespace {

// The number in decimal with leading zeros up to width digits; a minus sign before them.
std::string Digits(int number, std::size_t width) {
    std::string digits = std::to_string(std::abs(number));
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return number < 0 ? "-" + digits : digits;
}

std::string DaySection(std::chrono::year_month_day date, std::string_view run,
                       const RegionalSettings& settings) {
    // c_encoding counts from Sunday (0), as the name tables do.
    const unsigned weekday = std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding();
    const int day = static_cast<int>(static_cast<unsigned>(date.day()));
    switch (run.size()) {
    case 1:
    case 2:
        return Digits(day, run.size());
    case 3:
        return settings.ShortDayNames[weekday];
    case 4:
        return settings.LongDayNames[weekday];
    default:
        return std::string(run);
    }
}

std::string MonthSection(std::chrono::year_month_day date, std::size_t letters,
                         const RegionalSettings& settings) {
    const unsigned month = static_cast<unsigned>(date.month());
    switch (letters) {
    case 1:
    case 2:
        return Digits(static_cast<int>(month), letters);
    case 3:
        return settings.ShortMonthNames[month - 1];
    default:
        return settings.LongMonthNames[month - 1];
    }
}

std::string YearSection(std::chrono::year_month_day date, std::size_t letters) {
    const int year = static_cast<int>(date.year());
    if (letters <= 2) {
        return Digits((year % 100 + 100) % 100, 2);
    }
    return Digits(year, 4);
}

// One element of the pattern: a run of one date letter, written by what it stands for.
std::string Element(std::string_view run, std::chrono::year_month_day date,
                    const RegionalSettings& settings) {
    switch (run.front()) {
    case 'd':
    case 'D':
        return DaySection(date, run, settings);
    case 'm':
    case 'M':
        return MonthSection(date, run.size(), settings);
    default:
        return YearSection(date, run.size());
    }
}

bool IsDateLetter(char c) {
    return c == 'd' || c == 'D' || c == 'm' || c == 'M' || c == 'y' || c == 'Y';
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

std::string DateText(std::chrono::year_month_day date, const RegionalSettings& settings) {
    const std::string_view pattern = settings.ShortDatePattern;
    std::string text;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '\'' || c == '"') {
            const std::size_t close = pattern.find(c, at + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            text += pattern.substr(at + 1, end - at - 1);
            at = end + 1;
        } else if (c == '/') {
            text += DateSeparatorText(settings);
            ++at;
        } else if (IsDateLetter(c)) {
            const std::size_t runEnd = pattern.find_first_not_of(c, at);
            const std::size_t end = runEnd == std::string_view::npos ? pattern.size() : runEnd;
            text += Element(pattern.substr(at, end - at), date, settings);
            at = end;
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}

} // namespace kelvorin
