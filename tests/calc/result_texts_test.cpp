/*
 * Checks the texts given for five measurement fields: two captions and a six-line memo, a header
 * above five rows of power and refraction. Lines() flattens a ResultTexts into one list, so a case
 * compares the whole output at once. One suite runs good fields twice on the same
 * CalculationState; another calculates good fields first, then expects a failing call to report
 * its message and leave the calculated values alone. Two plain tests cover named fields and
 * blanking in place.
 */
#include "calc/result_texts.h"

#include "base/errors.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

using FieldTexts = std::array<std::string, 5>; // K1, K2, axial length, A-constant, refraction

// Good input under a comma. "-0,5 " ends in a blank and still reads as -0.5. The failure test
// calculates with these fields and then compares state.K1 with 43.0, so a new K1 here needs that
// check changed too.
const FieldTexts kDefaultFields = {"43,00", "43,00", "23,00", "118,20", "-0,5 "};

// The captions come first, so Memo line n stands at index n + 2: the header at 2, the rows at 3 to
// 7.
std::vector<std::string> Lines(const ResultTexts& texts) {
    std::vector<std::string> lines = {texts.LabelP, texts.LabelI};
    lines.insert(lines.end(), texts.Memo.begin(), texts.Memo.end());
    return lines;
}

struct CalcCase {
    const char* name;
    FieldTexts fields;
    char separator;
    std::vector<std::string> lines; // LabelP, LabelI, Memo lines 0 to 5
};

class CalculateResultTextsWrites : public testing::TestWithParam<CalcCase> {};

TEST_P(CalculateResultTextsWrites, EveryText) {
    const CalcCase& c = GetParam();
    CalculationState state;
    EXPECT_EQ(Lines(CalculateResultTexts(state, c.fields, c.separator)), c.lines);
    // Again on the state the first press left: the same texts.
    EXPECT_EQ(Lines(CalculateResultTexts(state, c.fields, c.separator)), c.lines);
}

// The figures can be worked by hand. For DefaultValues, 118.2 - 0.9 x 43 - 2.5 x 23 = 22.0 is the
// first caption, and the refraction of -0.5 adds 0.5 x 1.25 to give 22.625, written 22,63. The
// rows step by 0.5 around that value taken to the nearest half, 22.5, and a row's refraction is
// (22.0 - power) / 1.25: +0.40 for 21.5. In SecondWorkedExample the same sum gives 24.5875 but
// 25,59 is expected: the axial length of 21.37 adds 1, which the lengths from 23 up in this table
// do not.
INSTANTIATE_TEST_SUITE_P(
    Fields, CalculateResultTextsWrites,
    testing::Values(
        // The middle row's refraction is about +2.8e-15: a plus sign before "0,00".
        CalcCase{"DefaultValues",
                 kDefaultFields,
                 ',',
                 {"22,00", "22,63", "IOL    Refr", "21,50  +0,40", "22,00  +0,00", "22,50  -0,40",
                  "23,00  -0,80", "23,50  -1,20"}},
        CalcCase{"SecondWorkedExample",
                 {"44,25", "45,50", "21,37", "118,40", " 0,00"},
                 ',',
                 {"25,59", "25,59", "IOL    Refr", "24,50  +0,87", "25,00  +0,47", "25,50  +0,07",
                  "26,00  -0,33", "26,50  -0,73"}},
        // The middle row's refraction is about -2.8e-15: no sign at all before "0,00".
        CalcCase{"TinyNegativeRefraction",
                 {"40,00", "40,00", "23,60", "119,00", " 0,00"},
                 ',',
                 {"24,00", "24,00", "IOL    Refr", "23,00  +0,80", "23,50  +0,40", "24,00  0,00",
                  "24,50  -0,40", "25,00  -0,80"}},
        // The extended 0.9 makes 0.9 x 45 exactly 40.5, so the middle row's refraction is
        // exactly zero: a zero takes the plus sign as well.
        CalcCase{"ExactZeroRefraction",
                 {"45,00", "45,00", "24,00", "118,50", " 0,00"},
                 ',',
                 {"18,00", "18,00", "IOL    Refr", "17,00  +0,80", "17,50  +0,40", "18,00  +0,00",
                  "18,50  -0,40", "19,00  -0,80"}},
        CalcCase{"EmptiedFieldReadsZero",
                 {"  ,  ", "43,00", "23,00", "118,20", "-0,5 "},
                 ',',
                 {"41,35", "41,98", "IOL    Refr", "41,00  +0,28", "41,50  -0,12", "42,00  -0,52",
                  "42,50  -0,92", "43,00  -1,32"}},
        CalcCase{"PeriodSeparator",
                 {"43.00", "43.00", "23.00", "118.20", "-0.5 "},
                 '.',
                 {"22.00", "22.63", "IOL    Refr", "21.50  +0.40", "22.00  +0.00", "22.50  -0.40",
                  "23.00  -0.80", "23.50  -1.20"}}),
    CaseName());

struct FailureCase {
    const char* name;
    FieldTexts fields;
    char separator;
    std::string message;
};

class CalculateResultTextsFails : public testing::TestWithParam<FailureCase> {};

TEST_P(CalculateResultTextsFails, WithTheFirstFailureAndWithoutCalculating) {
    const FailureCase& c = GetParam();
    CalculationState state;
    // Gives the state known values first, so that a failing call that still went on to calculate
    // would show in the checks at the end.
    CalculateResultTexts(state, kDefaultFields, ',');
    const double emmetropicPower = state.EmmetropicPower;
    try {
        CalculateResultTexts(state, c.fields, c.separator);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), c.message);
    }
    EXPECT_EQ(state.K1, 43.0);
    EXPECT_EQ(state.EmmetropicPower, emmetropicPower);
}

// The message names the first field that cannot be converted, with its blanks kept. Conversion of
// all five comes before the range check: " 9,00" is too short an axial length, yet "1 8,20" after
// it is what gets reported. Blanks at either end are accepted, blanks inside the number are not,
// and "  ,  " reads as zero, which is out of range for an axial length. The limits in the message
// are written with the case's separator.
INSTANTIATE_TEST_SUITE_P(
    Fields, CalculateResultTextsFails,
    testing::Values(FailureCase{"BlankInsideK1",
                                {"4 ,5 ", "43,00", "23,00", "118,20", "-0,5 "},
                                ',',
                                "'4 ,5 ' is not a valid floating point value"},
                    FailureCase{"FirstOfTwoBadFields",
                                {"43,00", "4 ,3 ", "23,00", "118,20", "- ,5 "},
                                ',',
                                "'4 ,3 ' is not a valid floating point value"},
                    FailureCase{"LastField",
                                {"43,00", "43,00", "23,00", "118,20", "- ,5 "},
                                ',',
                                "'- ,5 ' is not a valid floating point value"},
                    FailureCase{"SeparatorIsNotAComma", kDefaultFields, '.',
                                "'43,00' is not a valid floating point value"},
                    FailureCase{"ConversionBeforeTheRangeCheck",
                                {"43,00", "43,00", " 9,00", "1 8,20", "-0,5 "},
                                ',',
                                "'1 8,20' is not a valid floating point value"},
                    FailureCase{"AxialLengthOutOfRange",
                                {"43,00", "43,00", "40,01", "118,20", "-0,5 "},
                                ',',
                                "Axial length must be from 10,00 to 40,00 mm"},
                    FailureCase{"EmptiedAxialLength",
                                {"43,00", "43,00", "  ,  ", "118,20", "-0,5 "},
                                ',',
                                "Axial length must be from 10,00 to 40,00 mm"},
                    FailureCase{"AxialLengthOutOfRangeUnderPeriod",
                                {"43.00", "43.00", " 9.00", "118.20", "-0.5 "},
                                '.',
                                "Axial length must be from 10.00 to 40.00 mm"}),
    CaseName());

TEST(CalculateResultTexts, NamedFieldsGiveTheTextsOfTheFieldsInTheirOrder) {
    MeasurementTexts fields;
    fields.K1 = "44,25";
    fields.K2 = "45,5 ";
    fields.AxialLength = "21,37";
    fields.AConstant = "118,4 ";
    fields.DesiredRefraction = "-0,75";
    // Two states, so that neither call can lean on what the other left behind.
    CalculationState named;
    CalculationState positional;
    EXPECT_EQ(Lines(CalculateResultTexts(named, fields, ',')),
              Lines(CalculateResultTexts(positional, {"44,25", "45,5 ", "21,37", "118,4 ", "-0,75"},
                                         ',')));
    EXPECT_EQ(named.AxialLength, 21.37);
    EXPECT_EQ(named.DesiredRefraction, -0.75);
}

TEST(BlankResultTexts, BlanksRowsAndCaptionsAndKeepsTheHeader) {
    CalculationState state;
    ResultTexts texts = CalculateResultTexts(state, kDefaultFields, ',');
    BlankResultTexts(texts);
    EXPECT_EQ(Lines(texts),
              (std::vector<std::string>{" ", " ", "IOL    Refr", "  ", "  ", "  ", "  ", "  "}));

    // Nothing has been calculated for these texts, so the header is still empty and must stay so:
    // blanking does not write a header of its own.
    ResultTexts atStartUp;
    BlankResultTexts(atStartUp);
    EXPECT_EQ(atStartUp.Memo[0], "");
}

} // namespace
} // namespace kelvorin
