/*
 * Checks DateText, which writes a date by a short-date pattern, a date separator and the day and
 * month names held in RegionalSettings. The table varies pattern and separator under the default
 * English names. The last test replaces all four name tables and goes through every weekday and
 * month, to show that the names come from the settings and at the right index.
 */
#include "log/date_text.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// A Sunday.
constexpr year_month_day kFourteenthDecember2025{year{2025}, month{12}, day{14}};
// A Wednesday with a one-digit day and month.
constexpr year_month_day kFifthMarch2025{year{2025}, month{3}, day{5}};

// Sets just the pattern and the separator; the names keep their defaults, which the table expects
// to be English.
RegionalSettings Settings(std::string pattern, std::string separator) {
    RegionalSettings settings;
    settings.ShortDatePattern = std::move(pattern);
    settings.DateSeparator = std::move(separator);
    return settings;
}

struct PatternCase {
    const char* name;
    std::string pattern;
    std::string separator;
    year_month_day date;
    std::string text;
};

class DateTextTest : public testing::TestWithParam<PatternCase> {};

TEST_P(DateTextTest, FollowsThePattern) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(DateText(c.date, Settings(c.pattern, c.separator)), c.text);
}

// The length of a run selects the form. One d or m gives the plain number, two pad it to two
// digits, three give the short name and four the long one. Longer runs of m still give the long
// name, but five or more d are copied. One or two y give two digits, three or more give at least
// four. Only a slash stands for the separator, so the dots of "dd.MM.yyyy" stay. An empty
// separator writes nothing, one character is used as it is even when it takes several bytes, and a
// longer one falls back to the slash.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateTextTest,
    testing::Values(
        PatternCase{"GermanStyle", "dd.MM.yyyy", "/", kFourteenthDecember2025, "14.12.2025"},
        PatternCase{"DefaultPattern", "m/d/yy", "/", kFourteenthDecember2025, "12/14/25"},
        PatternCase{"SeparatorReplacesSlash", "M/d/yyyy", "-", kFourteenthDecember2025,
                    "12-14-2025"},
        PatternCase{"OneDigitElements", "d.m.y", ".", kFifthMarch2025, "5.3.25"},
        PatternCase{"TwoDigitElementsPad", "dd.mm.yy", ".", kFifthMarch2025, "05.03.25"},
        PatternCase{"ThreeYearLettersGiveFour", "yyy", "/", kFifthMarch2025, "2025"},
        PatternCase{"YearPaddedToFourDigits", "yyyy", "/",
                    year_month_day{year{987}, month{6}, day{1}}, "0987"},
        PatternCase{"YearOfFiveDigits", "yyyy", "/", year_month_day{year{12345}, month{6}, day{1}},
                    "12345"},
        PatternCase{"TwoDigitYearPadded", "yy", "/", year_month_day{year{2005}, month{6}, day{1}},
                    "05"},
        PatternCase{"TwoDigitYearOfCentury", "y", "/", year_month_day{year{2000}, month{6}, day{1}},
                    "00"},
        PatternCase{"DayNames", "ddd dddd", "/", kFourteenthDecember2025, "Sun Sunday"},
        PatternCase{"MonthNames", "mmm mmmm mmmmmm", "/", kFourteenthDecember2025,
                    "Dec December December"},
        PatternCase{"UpperCaseLetters", "DDD, D MMMM YYYY", "/", kFourteenthDecember2025,
                    "Sun, 14 December 2025"},
        // A run is one letter in one case: "dD" is two one-letter elements.
        PatternCase{"CaseChangeSplitsRuns", "dDmMyY", "/", kFifthMarch2025, "55332525"},
        PatternCase{"SingleQuotedText", "'d' d", "/", kFourteenthDecember2025, "d 14"},
        PatternCase{"DoubleQuotedText", "\"yyyy/\"yyyy", "/", kFourteenthDecember2025, "yyyy/2025"},
        PatternCase{"OtherQuoteInsideQuotes", "'it\"s' d", "/", kFourteenthDecember2025,
                    "it\"s 14"},
        PatternCase{"UnclosedQuoteRunsToEnd", "d 'of mm", "/", kFourteenthDecember2025, "14 of mm"},
        PatternCase{"EmptySeparatorWritesNothing", "dd/mm/yyyy", "", kFourteenthDecember2025,
                    "14122025"},
        PatternCase{"LongSeparatorGivesSlash", "dd/mm/yyyy", ". ", kFourteenthDecember2025,
                    "14/12/2025"},
        PatternCase{"MultiByteSeparatorIsOneCharacter", "dd/mm", "·", kFourteenthDecember2025,
                    "14·12"},
        PatternCase{"OtherCharactersAsTheyStand", "yyyy年M月d日", "/", kFourteenthDecember2025,
                    "2025年12月14日"},
        PatternCase{"TimeLettersAsTheyStand", "dd hh:nn:ss", "/", kFourteenthDecember2025,
                    "14 hh:nn:ss"},
        PatternCase{"FiveDayLettersAsTheyStand", "ddddd DDDDDD", "/", kFourteenthDecember2025,
                    "ddddd DDDDDD"},
        PatternCase{"EmptyPattern", "", "/", kFourteenthDecember2025, ""}),
    CaseName());

// Every day of one week and the first of every month, under names that differ from the
// defaults, so that a table read one place off shows.
TEST(DateTextNames, AreTakenFromTheSettingsForEveryDayAndMonth) {
    // The bar is no pattern letter and is copied, which lets the month loop cut the text there.
    RegionalSettings german = Settings("dddd ddd|mmmm mmm", "/");
    // Both day tables start with Sunday, and both month tables with January.
    german.LongDayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                           "Donnerstag", "Freitag", "Samstag"};
    german.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    german.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                             "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    german.ShortMonthNames = {"Jan.", "Feb.", "März", "Apr.", "Mai",  "Juni",
                              "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};

    // Starting on a Sunday makes the offset equal to the index in the day tables. The week runs
    // from 14 to 20 December, so the month part stays the same.
    const std::chrono::sys_days sunday{kFourteenthDecember2025};
    for (int offset = 0; offset < 7; ++offset) {
        // Days are added on sys_days, because year_month_day itself has no arithmetic in days.
        const year_month_day date{sunday + std::chrono::days{offset}};
        EXPECT_EQ(DateText(date, german), german.LongDayNames[offset] + " " +
                                              german.ShortDayNames[offset] + "|Dezember Dez.")
            << "day " << offset;
    }
    // Months count from 1 and the tables from 0, hence m - 1 below.
    for (unsigned m = 1; m <= 12; ++m) {
        const year_month_day first{year{2025}, month{m}, day{1}};
        const std::string text = DateText(first, german);
        // The weekday of the first differs from month to month, so only the part behind the bar is
        // compared. Without a bar, find gives npos, npos + 1 wraps to 0, and the whole text is
        // compared and fails.
        EXPECT_EQ(text.substr(text.find('|') + 1),
                  german.LongMonthNames[m - 1] + " " + german.ShortMonthNames[m - 1])
            << "month " << m;
    }
}

} // namespace
} // namespace kelvorin
