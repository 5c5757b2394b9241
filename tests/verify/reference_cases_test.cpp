// The reference table that the program carries, against the calculation tests' own worked
// cases, and the check that runs it.

#include "verify/calculation_check.h"
#include "verify/reference_cases.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

// Looks a case up by the text of its five input fields and gives null when the table has none.
// Blanks count, so " 9,00" and "9,00" are different inputs.
const ReferenceCase* Find(const std::array<const char*, 5>& fields) {
    const auto cases = ReferenceCases();
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const ReferenceCase& c) {
        // The elements are C strings, and a plain comparison would compare their addresses; making
        // one side a std::string compares the characters. This form of std::equal reads as many
        // elements from c.Fields as there are in fields.
        return std::equal(fields.begin(), fields.end(), c.Fields.begin(),
                          [](const char* a, const char* b) { return std::string(a) == b; });
    });
    return found == cases.end() ? nullptr : &*found;
}

// The texts of the calculation tests (result_texts_test.cpp), worked out there apart from
// the program and from the table's generator: the table must hold the same texts.
struct WorkedCase {
    const char* name;
    // The inputs as typed, blanks included. K1 comes first and the axial length third, at index 2.
    std::array<const char*, 5> fields;
    std::vector<std::string> texts; // LabelP, LabelI, Memo lines 0 to 5; or the one message
};

class ReferenceTableHolds : public testing::TestWithParam<WorkedCase> {};

// Brings the table's case into the form of the worked one: a single message if Error is set,
// otherwise the result texts. A refusal where results were expected, or the reverse, therefore
// fails on the number of texts as well.
TEST_P(ReferenceTableHolds, TheCalculationTestsWorkedTexts) {
    const ReferenceCase* reference = Find(GetParam().fields);
    ASSERT_NE(reference, nullptr) << "the table lacks this case";
    std::vector<std::string> texts;
    if (reference->Error != nullptr) {
        texts.push_back(reference->Error);
    } else {
        texts.assign(reference->Texts.begin(), reference->Texts.end());
    }
    EXPECT_EQ(texts, GetParam().texts);
}

// In the rows with results, the five lenses lie 0,50 apart around the half step nearest to LabelI,
// and the refraction falls by 0,40 per step: 22,63 gives 21,50 to 23,50, with +0,40 down to -1,20.
// A tiny negative refraction shows as "0,00", an exact zero as "+0,00". In the rows with a
// message, the first bad field is the one named, and a field that cannot be converted comes before
// the range: " 9,00" is too short, yet "1 8,20" is reported. An emptied axial length reads as zero
// and so fails the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceTableHolds,
    testing::Values(WorkedCase{"DefaultValues",
                               {"43,00", "43,00", "23,00", "118,20", "-0,5 "},
                               {"22,00", "22,63", "IOL    Refr", "21,50  +0,40", "22,00  +0,00",
                                "22,50  -0,40", "23,00  -0,80", "23,50  -1,20"}},
                    WorkedCase{"SecondWorkedExample",
                               {"44,25", "45,50", "21,37", "118,40", " 0,00"},
                               {"25,59", "25,59", "IOL    Refr", "24,50  +0,87", "25,00  +0,47",
                                "25,50  +0,07", "26,00  -0,33", "26,50  -0,73"}},
                    WorkedCase{"TinyNegativeRefraction",
                               {"40,00", "40,00", "23,60", "119,00", " 0,00"},
                               {"24,00", "24,00", "IOL    Refr", "23,00  +0,80", "23,50  +0,40",
                                "24,00  0,00", "24,50  -0,40", "25,00  -0,80"}},
                    WorkedCase{"ExactZeroRefraction",
                               {"45,00", "45,00", "24,00", "118,50", " 0,00"},
                               {"18,00", "18,00", "IOL    Refr", "17,00  +0,80", "17,50  +0,40",
                                "18,00  +0,00", "18,50  -0,40", "19,00  -0,80"}},
                    WorkedCase{"EmptiedFieldReadsZero",
                               {"  ,  ", "43,00", "23,00", "118,20", "-0,5 "},
                               {"41,35", "41,98", "IOL    Refr", "41,00  +0,28", "41,50  -0,12",
                                "42,00  -0,52", "42,50  -0,92", "43,00  -1,32"}},
                    WorkedCase{"BlankInsideK1",
                               {"4 ,5 ", "43,00", "23,00", "118,20", "-0,5 "},
                               {"'4 ,5 ' is not a valid floating point value."}},
                    WorkedCase{"FirstOfTwoBadFields",
                               {"43,00", "4 ,3 ", "23,00", "118,20", "- ,5 "},
                               {"'4 ,3 ' is not a valid floating point value."}},
                    WorkedCase{"ConversionBeforeTheRangeCheck",
                               {"43,00", "43,00", " 9,00", "1 8,20", "-0,5 "},
                               {"'1 8,20' is not a valid floating point value."}},
                    WorkedCase{"EmptiedAxialLength",
                               {"43,00", "43,00", "  ,  ", "118,20", "-0,5 "},
                               {"Axial length must be from 10,00 to 40,00 mm."}},
                    WorkedCase{"AxialLengthJustAboveForty",
                               {"43,00", "43,00", "40,01", "118,20", "-0,5 "},
                               {"Axial length must be from 10,00 to 40,00 mm."}}),
    CaseName());

TEST(ReferenceTable, CoversWhatTheCheckPromises) {
    const auto cases = ReferenceCases();
    // This and the count of refusals are lower limits, so cases can be added without changing the
    // test.
    EXPECT_GE(cases.size(), 200u);
    std::set<std::string> names;
    std::set<std::string> lengths;
    std::size_t refused = 0;
    for (const ReferenceCase& c : cases) {
        // insert reports false for a name already in the set. The names have to be unique because
        // the check's finding identifies a differing case by its name alone.
        EXPECT_TRUE(names.insert(c.Name).second) << "two cases named " << c.Name;
        // The length is kept as text, so the list below has to match its blanks too: " 9,99" is
        // found only with the leading one.
        lengths.insert(c.Fields[2]);
        refused += c.Error != nullptr ? 1 : 0;
    }
    // Both sides of every band edge of the axial length, and its limits.
    for (const char* length : {" 9,99", "10,00", "19,99", "20,00", "20,99", "21,00", "21,99",
                               "22,00", "24,49", "24,50", "40,00", "40,01"}) {
        EXPECT_TRUE(lengths.contains(length)) << "no case with the axial length " << length;
    }
    EXPECT_GE(refused, 10u);
}

TEST(CalculationCheck, FindsEveryCaseIdenticalInThisBuild) {
    const CheckLine line = CheckCalculation(ReferenceCases());
    EXPECT_EQ(line.Result, Verdict::Pass) << line.Finding;
    // The count is taken from the table, so the expected text follows when it grows: 200 cases
    // would give "200 of 200 cases identical".
    const std::string count = std::to_string(ReferenceCases().size());
    EXPECT_EQ(line.Finding, count + " of " + count + " cases identical");
}

// A table with wrong expectations stands for a calculation that went wrong.
TEST(CalculationCheck, NamesTheFirstCasesThatDiffer) {
    // The changes are made to a copy, which leaves the program's table as it is for other tests.
    // The expected finding relies on the order of the first three cases, and the assertion catches
    // a different first one early.
    std::vector<ReferenceCase> cases(ReferenceCases().begin(), ReferenceCases().end());
    ASSERT_EQ(std::string(cases[0].Name), "DefaultValues");
    cases[0].Texts[1] = "22,62";                 // the tie rounded to even
    cases[1].Texts[4] = "25,00  +0,48";          // a refraction one hundredth off
    cases[2].Error = "Floating point overflow."; // results where a refusal was expected
    // The fourth difference is counted but not spelled out: the finding describes three cases and
    // ends in "...".
    cases[3].Texts[7] = "19,00  -0,81";
    const CheckLine line = CheckCalculation(cases);
    EXPECT_EQ(line.Result, Verdict::Fail);
    const std::string total = std::to_string(cases.size());
    // Four cases were altered, so a table of 200 would begin "196 of 200 cases identical; 4
    // differ". The quoted value comes from the calculation, and the expected one is the altered
    // entry.
    EXPECT_TRUE(line.Finding.starts_with(std::to_string(cases.size() - 4) + " of " + total +
                                         " cases identical; 4 differ: DefaultValues LabelI "
                                         "\"22,63\", expected \"22,62\"; SecondWorkedExample "
                                         "line 2 \"25,00  +0,47\", expected \"25,00  +0,48\"; "
                                         "TinyNegativeRefraction showed results, expected "
                                         "\"Floating point overflow.\"; ..."))
        << line.Finding;
}

TEST(CalculationCheck, FailsWithoutCases) {
    // With no cases nothing can differ, so counting differences alone would let an empty table
    // pass.
    EXPECT_EQ(CheckCalculation({}).Result, Verdict::Fail);
}

} // namespace
} // namespace kelvorin
