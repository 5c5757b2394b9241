/*
 * Pairs each pattern and separator with a date and the exact text expected for them, so that
 * writing and reading can be tested on one set of cases. Settings() turns a row's pattern and
 * separator into RegionalSettings, and DatePatternCases() hands out the rows, which a
 * parameterized suite can take through testing::ValuesIn. The unnamed namespace gives each source
 * file that includes the header its own copy, and the using declarations let that file write year
 * and month without std::chrono.
 */
#pragma once

// The date patterns that the date text is tested with, and the text each writes for one
// date: the writer's table, which reading a date text back goes through too.

#include "base/regional_settings.h"

#include <chrono>
#include <string>
#include <vector>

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
// A Sunday whose day and month have one digit each.
constexpr year_month_day kThirdJanuary2027{year{2027}, month{1}, day{3}};

// Day and month names stay as RegionalSettings has them by default, and the table counts on those
// being English: "Sun Sunday", "Dec December".
inline RegionalSettings Settings(std::string pattern, std::string separator) {
    RegionalSettings settings;
    settings.ShortDatePattern = std::move(pattern);
    settings.DateSeparator = std::move(separator);
    return settings;
}

struct PatternCase {
    const char* name;
    std::string pattern;
    // Written where the pattern has a slash; a dot or a hyphen in the pattern is written as it
    // stands.
    std::string separator;
    year_month_day date;
    std::string text;
};

// The rows are built on the first call, so a suite can ask for them whatever the order in which
// source files are initialised.
inline const std::vector<PatternCase>& DatePatternCases() {
    // The number of letters picks the form: for 5 March 2025 "d" gives 5 and "dd" 05, "y" and "yy"
    // give 25, "yyy" and "yyyy" 2025. Three letters of day or month give the short name and four
    // the long one; six month letters still give the long name, while five day letters are copied
    // as text. The separator is measured in characters, not bytes: "·" is two bytes in UTF-8 and
    // is used, ". " is two characters and gives a slash, and an empty one writes nothing.
    static const std::vector<PatternCase> cases{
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
        PatternCase{"EmptyPattern", "", "/", kFourteenthDecember2025, ""},
        // The short forms of locales that share one log, and the forms set for a workstation.
        PatternCase{"UsShortForm", "M/d/yy", "/", kThirdJanuary2027, "1/3/27"},
        PatternCase{"GermanShortForm", "dd.MM.yy", ".", kThirdJanuary2027, "03.01.27"},
        PatternCase{"BritishForm", "dd/MM/yyyy", "/", kThirdJanuary2027, "03/01/2027"},
        PatternCase{"CLocaleForm", "d MMM yyyy", "/", kThirdJanuary2027, "3 Jan 2027"},
        PatternCase{"IsoForm", "yyyy-MM-dd", "/", kThirdJanuary2027, "2027-01-03"},
        PatternCase{"IsoBasicForm", "yyyyMMdd", "/", kThirdJanuary2027, "20270103"},
        PatternCase{"RightToLeftMarks", "d\u200F/M\u200F/yyyy", "/", kThirdJanuary2027,
                    "3\u200F/1\u200F/2027"},
        PatternCase{"LongFormWithDayName", "dddd, d. MMMM yyyy", "/", kThirdJanuary2027,
                    "Sunday, 3. January 2027"}};
    return cases;
}

} // namespace
} // namespace kelvorin
