/*
 * Checks the search of log lines by patient name. The name goes through Record and ReadLogLine
 * before NameSearch sees it, so the tests cover the path from a written line to a match, padding
 * of the name included. The search ignores case, finds the text anywhere in the name and takes
 * whole records only.
 */
#include "records/record_search.h"

#include "log/results_record.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

// EyeIsNoName and DateIsNoName search for the OS and 2027 set here; with other values they would
// pass without showing anything.
std::string Record(std::string name) {
    RegionalSettings settings;
    settings.ShortDatePattern = "yyyy-MM-dd";
    return ResultsRecord({std::move(name), "OS", "43,00", "43,00", "23,00", "118,20", ""},
                         std::chrono::year_month_day{std::chrono::year{2027}, std::chrono::month{1},
                                                     std::chrono::day{3}},
                         settings);
}

struct SearchCase {
    const char* name;
    std::string patient;
    std::string text;
    bool found;
};

class NameSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(NameSearchTest, FindsTheNameInAnyCase) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(NameSearch(c.text).Matches(ReadLogLine(Record(c.patient))), c.found);
}

// Changing each letter to lower case would not be enough: ß has to match SS, and the final ς of
// Οδυσσεύς the same capital Σ as the inner σ. Blanks in the searched text count, leading ones too.
INSTANTIATE_TEST_SUITE_P(Names, NameSearchTest,
                         testing::Values(SearchCase{"Whole", "Ivanov", "Ivanov", true},
                                         SearchCase{"PartInAnotherCase", "Ivanov", "VAN", true},
                                         SearchCase{"Cyrillic", "Иванов Иван", "иВАН", true},
                                         SearchCase{"Greek", "Οδυσσεύς", "ΟΔΥΣΣΕΎΣ", true},
                                         SearchCase{"SharpS", "Straßmann", "STRASS", true},
                                         SearchCase{"InnerBlanks", "Anna  Maria", "a  m", true},
                                         SearchCase{"LeadingBlanks", "  Ivanov", "  iv", true},
                                         SearchCase{"NotThere", "Ivanov", "Petrov", false},
                                         // The padding is no part of the name.
                                         SearchCase{"PaddingIsNoName", "Ivanov", "ov ", false},
                                         // Only the name is searched, not the rest of the record.
                                         SearchCase{"EyeIsNoName", "Ivanov", "OS", false},
                                         SearchCase{"DateIsNoName", "Ivanov", "2027", false}),
                         CaseName());

// The first 50 characters end inside the K1 value, after the full name, so the first line is
// refused as a piece and not for want of the name.
TEST(NameSearch, FindsOnlyWholeRecords) {
    EXPECT_FALSE(NameSearch("Ivanov").Matches(ReadLogLine(Record("Ivanov").substr(0, 50))));
    EXPECT_FALSE(NameSearch("Ivanov").Matches(ReadLogLine("note on Ivanov")));
}

} // namespace
} // namespace kelvorin
