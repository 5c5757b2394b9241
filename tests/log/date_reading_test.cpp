/*
 * Reads date texts back with ReadDateText and checks for the right date or a refusal, not a wrong
 * guess. The shared pattern table drives a round trip: DateText writes three years of days, and
 * the reader gets each text after BlankControlCharacters. ReadsEveryDate decides from the pattern
 * alone whether a refusal is allowed. A second table holds single texts with the date or refusal
 * expected, and a last test swaps in German names.
 */
#include "log/date_reading.h"

#include "base/control_characters.h"
#include "date_patterns.h"
#include "log/date_pattern.h"
#include "log/date_text.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvorin {
namespace {

// Has to be 2027 or later, as the round trip runs to the end of 2027: with 2026, a year written
// "27" would read as 1927.
constexpr year kLatestYear{2027};

// Whether the pattern holds a day, a month and a year, and no two numbers side by side:
// then every date it writes must read back.
bool ReadsEveryDate(std::string_view pattern) {
    bool dayOfMonth = false;
    bool monthOfYear = false;
    bool yearOfDate = false;
    const std::vector<DateElement> elements = DateElements(pattern);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        dayOfMonth = dayOfMonth || elements[i].Kind == DateElementKind::Day;
        monthOfYear = monthOfYear || elements[i].Kind == DateElementKind::Month ||
                      elements[i].Kind == DateElementKind::MonthName;
        yearOfDate = yearOfDate || elements[i].Kind == DateElementKind::Year;
        // Numbers that touch can be cut in more than one place, as in "dMyyyy", so such a pattern
        // is not required to read back. Fixed widths make no difference here: "yyyyMMdd" is let
        // off too, though its dates may still be read.
        if (i > 0 && WritesDigits(elements[i]) && WritesDigits(elements[i - 1])) {
            return false;
        }
    }
    return dayOfMonth && monthOfYear && yearOfDate;
}

class DateReadingRoundTrip : public testing::TestWithParam<PatternCase> {};

// Every day of three years, written by the writer as a record holds it and read back: the
// same date for every pattern that can tell it, and never a wrong one for any pattern.
TEST_P(DateReadingRoundTrip, ReadsBackWhatTheWriterWrote) {
    const PatternCase& c = GetParam();
    const RegionalSettings settings = Settings(c.pattern, c.separator);
    // The fallback is the expected date itself, so a refusal passes here and only a wrong date
    // fails. The text "0987" of the pattern "yyyy", for one, has no day or month to read.
    EXPECT_EQ(ReadDateText(BlankControlCharacters(c.text), settings, kLatestYear).value_or(c.date),
              c.date);
    const bool readsEveryDate = ReadsEveryDate(c.pattern);
    int read = 0;
    // The loop counts in sys_days because year_month_day cannot be stepped by days. Its variable
    // hides the type named day, which is why std::chrono::day is written out.
    for (std::chrono::sys_days day{year_month_day{year{2025}, month{1}, std::chrono::day{1}}};
         day <= std::chrono::sys_days{year_month_day{year{2027}, month{12}, std::chrono::day{31}}};
         day += std::chrono::days{1}) {
        const year_month_day date{day};
        const std::string text = BlankControlCharacters(DateText(date, settings));
        const std::optional<year_month_day> back = ReadDateText(text, settings, kLatestYear);
        if (back) {
            ASSERT_EQ(*back, date) << text;
            ++read;
        } else if (readsEveryDate) {
            FAIL() << "not read back: " << text;
        }
    }
    if (readsEveryDate) {
        // None of 2025, 2026 and 2027 is a leap year, so the loop covers 1095 days.
        EXPECT_EQ(read, 365 * 3);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPattern, DateReadingRoundTrip, testing::ValuesIn(DatePatternCases()),
                         CaseName());

struct ReadingCase {
    const char* name;
    std::string pattern;
    std::string separator;
    std::string text;
    year latestYear;
    std::optional<year_month_day> date;
};

class DateReadingTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(DateReadingTest, ReadsOnlyWhatTheWriterWrites) {
    const ReadingCase& c = GetParam();
    EXPECT_EQ(ReadDateText(c.text, Settings(c.pattern, c.separator), c.latestYear), c.date);
}

// What "1/3/27" means when the latest year is 2026: 2027 would lie after it, so the century before
// is taken.
constexpr year_month_day kThirdJanuary1927{year{1927}, month{1}, day{3}};

// A text is taken only in the form the writer gives it: under "d.M.yyyy" the 3rd of January is
// "3.1.2027", so "03.1.2027" is refused, and a day name has to fit its date. The latest year
// settles the century of a two-digit year and does not limit a four-digit one: 29.02.2028 is read
// although the latest year is 2027.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateReadingTest,
    testing::Values(
        ReadingCase{"TwoDigitYearInTheLatestCentury", "M/d/yy", "/", "1/3/27", year{2027},
                    kThirdJanuary2027},
        ReadingCase{"TwoDigitYearNeverAfterTheLatestYear", "M/d/yy", "/", "1/3/27", year{2026},
                    kThirdJanuary1927},
        ReadingCase{"TwoDigitYearOfTheCenturysTurn", "dd.MM.yy", ".", "01.01.00", year{2027},
                    year_month_day{year{2000}, month{1}, day{1}}},
        ReadingCase{"NoSuchDay", "dd.MM.yyyy", ".", "31.02.2025", kLatestYear, std::nullopt},
        ReadingCase{"LeapDay", "dd.MM.yyyy", ".", "29.02.2028", kLatestYear,
                    year_month_day{year{2028}, month{2}, day{29}}},
        ReadingCase{"NoLeapDay", "dd.MM.yyyy", ".", "29.02.2027", kLatestYear, std::nullopt},
        ReadingCase{"TextAfterTheDate", "dd.MM.yyyy", ".", "14.12.2025x", kLatestYear,
                    std::nullopt},
        ReadingCase{"LeadingZeroTheWriterNeverWrites", "d.M.yyyy", ".", "03.1.2027", kLatestYear,
                    std::nullopt},
        ReadingCase{"MissingLeadingZero", "dd.MM.yyyy", ".", "3.01.2027", kLatestYear,
                    std::nullopt},
        ReadingCase{"ThreeDigitYear", "dd.MM.yyyy", ".", "03.01.202", kLatestYear, std::nullopt},
        ReadingCase{"MonthThirteen", "yyyy-MM-dd", "/", "2027-13-01", kLatestYear, std::nullopt},
        ReadingCase{"DayZero", "yyyy-MM-dd", "/", "2027-01-00", kLatestYear, std::nullopt},
        ReadingCase{"WrongDayName", "ddd d MMM yyyy", "/", "Mon 3 Jan 2027", kLatestYear,
                    std::nullopt},
        ReadingCase{"RightDayName", "ddd d MMM yyyy", "/", "Sun 3 Jan 2027", kLatestYear,
                    kThirdJanuary2027},
        ReadingCase{"MonthNameInAnotherCase", "d MMM yyyy", "/", "3 JAN 2027", kLatestYear,
                    std::nullopt},
        ReadingCase{"SeparatorOfTheSettings", "dd/MM/yyyy", "-", "03-01-2027", kLatestYear,
                    kThirdJanuary2027},
        ReadingCase{"SlashUnderAnotherSeparator", "dd/MM/yyyy", "-", "03/01/2027", kLatestYear,
                    std::nullopt},
        // «03/01/27» is the 3rd of January under one form, the 1st of March under another.
        ReadingCase{"DayFirst", "dd/MM/yy", "/", "03/01/27", kLatestYear, kThirdJanuary2027},
        ReadingCase{"MonthFirst", "MM/dd/yy", "/", "03/01/27", kLatestYear,
                    year_month_day{year{2027}, month{3}, day{1}}},
        // "dMyyyy" writes «1112027» for the 1st of November and the 11th of January.
        ReadingCase{"TwoWaysToReadRefused", "dMyyyy", "/", "1112027", kLatestYear, std::nullopt},
        ReadingCase{"NoYearInThePattern", "dd.MM", ".", "03.01", kLatestYear, std::nullopt},
        ReadingCase{"EmptyText", "dd.MM.yyyy", ".", "", kLatestYear, std::nullopt}),
    CaseName());

// Names read as the settings give them: a table read one place off would misread them.
TEST(DateReadingNames, TakesTheSettingsNamesForEveryMonthAndDay) {
    RegionalSettings german = Settings("dddd, d. MMMM yyyy", ".");
    // Sunday comes first here and January first below, so month m has index m - 1. Replacing the
    // long names is enough, because "dddd" and "MMMM" use no others.
    german.LongDayNames = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                           "Donnerstag", "Freitag", "Samstag"};
    german.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                             "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    for (unsigned m = 1; m <= 12; ++m) {
        // In 2026 the first days of the months fall on all seven weekdays between them, so every
        // day name gets used along with every month name. Day 28 exists in each month.
        for (unsigned d : {1U, 15U, 28U}) {
            const year_month_day date{year{2026}, month{m}, day{d}};
            EXPECT_EQ(ReadDateText(DateText(date, german), german, kLatestYear), date)
                << DateText(date, german);
        }
    }
}

} // namespace
} // namespace kelvorin
