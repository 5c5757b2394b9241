/*
 * Compares the text DateText makes of a date with the text expected for a pattern, a separator and
 * a set of day and month names. The parameterised test runs over the shared pattern cases. The
 * other test swaps in German names and walks through one week and one year, so that each entry of
 * the four name tables is read.
 */
#include "log/date_text.h"

#include "date_patterns.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvorin {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

class DateTextTest : public testing::TestWithParam<PatternCase> {};

TEST_P(DateTextTest, FollowsThePattern) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(DateText(c.date, Settings(c.pattern, c.separator)), c.text);
}

INSTANTIATE_TEST_SUITE_P(Patterns, DateTextTest, testing::ValuesIn(DatePatternCases()), CaseName());

// Every day of one week and the first of every month, under names that differ from the
// defaults, so that a table read one place off shows.
TEST(DateTextNames, AreTakenFromTheSettingsForEveryDayAndMonth) {
    // The bar marks where the day part ends, for the month loop to cut at: 14 December 2025 gives
    // "Sonntag So|Dezember Dez.".
    RegionalSettings german = Settings("dddd ddd|mmmm mmm", "/");
    german.LongDayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                           "Donnerstag", "Freitag", "Samstag"};
    german.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    german.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                             "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    german.ShortMonthNames = {"Jan.", "Feb.", "März", "Apr.", "Mai",  "Juni",
                              "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};

    // The day tables begin with Sunday, so offset is also the index. The 14th to the 20th all lie
    // in December, which keeps the month part fixed.
    const std::chrono::sys_days sunday{kFourteenthDecember2025};
    for (int offset = 0; offset < 7; ++offset) {
        const year_month_day date{sunday + std::chrono::days{offset}};
        EXPECT_EQ(DateText(date, german), german.LongDayNames[offset] + " " +
                                              german.ShortDayNames[offset] + "|Dezember Dez.")
            << "day " << offset;
    }
    for (unsigned m = 1; m <= 12; ++m) {
        const year_month_day first{year{2025}, month{m}, day{1}};
        const std::string text = DateText(first, german);
        // The weekday of the first varies, so only the text after the bar is compared: "März März"
        // for m = 3, index 2.
        EXPECT_EQ(text.substr(text.find('|') + 1),
                  german.LongMonthNames[m - 1] + " " + german.ShortMonthNames[m - 1])
            << "month " << m;
    }
}

} // namespace
} // namespace kelvorin
