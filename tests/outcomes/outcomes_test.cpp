/*
 * Checks how operated eyes get from CSV text to a lens constant and printed figures. Text is split
 * into records, records become eyes or left-out rows with a reason, and eyes lead to predictions,
 * a solved constant, error figures and rounded text. The row tests run on what ReadCsv returns;
 * the later stages get hand-written input instead. Results are compared as whole messages,
 * integers or ratios, with diopters held in millionths, so no tolerance hides a small change.
 */
#include "calc/float_environment.h"
#include "calc/lens_power.h"
#include "outcomes/csv_reader.h"
#include "outcomes/error_figures.h"
#include "outcomes/outcome_rows.h"
#include "outcomes/personal_constant.h"
#include "outcomes/prediction.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

constexpr std::string_view kHeader = "k1,k2,axial_length,a_constant,iol,refraction\r\n";

struct CsvFault {
    const char* name;
    // A view carries its own length, so a case can hold a zero byte.
    std::string_view text;
    std::string_view problem;
};

class CsvFaults : public testing::TestWithParam<CsvFault> {};

// A fault costs the whole table, even when the header before it was read well.
TEST_P(CsvFaults, AreOneLineNamingWhere) {
    const CsvReading reading = ReadCsv(GetParam().text);
    EXPECT_FALSE(reading.Table.has_value());
    EXPECT_EQ(reading.Problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CsvFaults,
    testing::Values(
        CsvFault{"Empty", "", "no header row: the file is empty"},
        CsvFault{"QuoteInside", "a,b\r\n1,x\"y\r\n",
                 "line 2: a quote inside a field that is not quoted"},
        CsvFault{"NeverClosed", "a,b\r\n1,\"x\r\n\r\n",
                 "line 2: a quoted field that is never closed"},
        CsvFault{"AfterClosingQuote", "a,b\r\n\"x\"y,1\r\n", "line 2: text after a closing quote"},
        CsvFault{"NotUtf8", "a,b\r\n\xff,1\r\n", "it is not UTF-8 text"},
        CsvFault{"Nul", std::string_view("a,b\0", 4), "it holds NUL bytes: not a text file"}),
    CaseName());

// The byte order mark's last escape ends because "n" is no hex digit; a column name starting with
// a to f would be read into it.
TEST(OutcomesCsv, KeepsQuotedBreaksAndCountsLinesWhereRecordsStart) {
    const CsvReading reading =
        ReadCsv("\xEF\xBB\xBFname,x\r\n\"two\r\nlines\",\"a \"\"b\"\"\"\r\n\r\nlast,1\n");
    ASSERT_TRUE(reading.Table.has_value()) << reading.Problem;
    ASSERT_EQ(reading.Table->Records.size(), 2U);
    // The byte order mark is dropped, or the first column would never match its name.
    EXPECT_EQ(reading.Table->Header[0], "name");
    EXPECT_EQ(reading.Table->Records[0].Fields[0], "two\r\nlines");
    EXPECT_EQ(reading.Table->Records[0].Fields[1], "a \"b\"");
    EXPECT_EQ(reading.Table->Records[1].Line, 5);
}

struct RowCase {
    const char* name;
    // Written without its line break, which the test adds.
    std::string_view row;
    std::string_view why; // empty: the eye is used
};

class OutcomeRowChecks : public testing::TestWithParam<RowCase> {};

TEST_P(OutcomeRowChecks, LeaveOutWhatTheWindowWouldNotTake) {
    const std::string text = std::string(kHeader) + std::string(GetParam().row) + "\r\n";
    // The table is dereferenced unchecked, so each row has to be well-formed CSV. It lives until
    // the end of this statement; what the checks read later must belong to the result.
    const OutcomeReading reading = ReadOutcomeRows(*ReadCsv(text).Table);
    // A row that cannot be used is listed in LeftOut and does not fail the reading.
    ASSERT_TRUE(reading.Rows.has_value()) << reading.Problem;
    if (GetParam().why.empty()) {
        EXPECT_EQ(reading.Rows->Eyes.size(), 1U);
        // LeftOut[0] is read for the message when the expectation fails, which is when there is an
        // entry.
        EXPECT_TRUE(reading.Rows->LeftOut.empty()) << reading.Rows->LeftOut[0].Why;
    } else {
        ASSERT_EQ(reading.Rows->LeftOut.size(), 1U);
        EXPECT_EQ(reading.Rows->LeftOut[0].Line, 2);
        EXPECT_EQ(reading.Rows->LeftOut[0].Why, GetParam().why);
    }
}

// Limits are inclusive: 40.00 mm, -99.00 D and 30 D pass, while 40.01, 99.01 and -30.0001 do not.
// DecimalComma is quoted, or its comma would split the field and the row would fail on its field
// count instead.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeRowChecks,
    testing::Values(
        RowCase{"Whole", "43.00,43.5,23,118.70,21.50,-0.375", ""},
        RowCase{"LimitsOfTheFields", "99.99,0,40.00,999.99,-99.00,30", ""},
        RowCase{"Missing", "43.00,,23.00,118.70,21.50,0", "k2 is missing"},
        RowCase{"DecimalComma", "43.00,\"43,5\",23.00,118.70,21.50,0",
                "k2 \"43,5\" is not a number (digits with a period)"},
        RowCase{"NegativeK", "-43.00,43,23.00,118.70,21.50,0",
                "k1 \"-43.00\" is not a number without a sign"},
        RowCase{"KBeyondTheMask", "143.00,43,23.00,118.70,21.50,0",
                "k1 \"143.00\" has more than 2 digits before the point"},
        RowCase{"ThirdDecimalOfA", "43,43,23.00,118.705,21.50,0",
                "a_constant \"118.705\" has more than 2 decimals"},
        RowCase{"ShortEye", "43,43,9.99,118.70,21.50,0",
                "axial_length \"9.99\" is outside 10.00 to 40.00 mm, the lengths Calc takes"},
        RowCase{"LongEye", "43,43,40.01,118.70,21.50,0",
                "axial_length \"40.01\" is outside 10.00 to 40.00 mm, the lengths Calc takes"},
        RowCase{"StrongLens", "43,43,23,118.70,99.01,0", "iol \"99.01\" is beyond 99 D either way"},
        RowCase{"FarRefraction", "43,43,23,118.70,20,-30.0001",
                "refraction \"-30.0001\" is beyond 30 D either way"},
        RowCase{"Exponent", "43,43,23,118.70,2e1,0",
                "iol \"2e1\" is not a number (digits with a period)"},
        RowCase{"FieldsMissing", "43,43,23,118.70,21.50", "5 fields where the header has 6"}),
    CaseName());

TEST(OutcomeRows, TakeSphereAndHalfTheCylinderAndNameMissingColumns) {
    const OutcomeReading sphere = ReadOutcomeRows(
        *ReadCsv("k1,k2,axial_length,a_constant,iol,sphere,cylinder\r\n43,43,23,118.7,21.5,"
                 "-0.25,-0.75\r\n")
             .Table);
    ASSERT_TRUE(sphere.Rows.has_value());
    ASSERT_EQ(sphere.Rows->Eyes.size(), 1U);
    // -0.25 + -0.75 / 2 = -0.625 D.
    EXPECT_EQ(sphere.Rows->Eyes[0].Refraction, -625'000);

    // Unlike a bad row, a missing column fails the whole reading, and one message names every such
    // column. A sphere without a cylinder does not stand in for the refraction.
    const OutcomeReading missing = ReadOutcomeRows(*ReadCsv("k1,k2,iol,sphere\r\n").Table);
    EXPECT_EQ(missing.Problem, "the header has no column axial_length, a_constant, refraction "
                               "(or sphere and cylinder)");
}

// Calc's own lens table, for the eye of the window's default values.
TEST(OutcomesPrediction, IsTheLensTableRowOfCalcToTheMillionth) {
    // Comes before the calculation, since the check on the 22.0 row looks at a last-bit remainder
    // that floating-point settings can change.
    SetFloatEnvironment();
    CalculationState state;
    CalculateLensPower(state, 43.0, 43.0, 23.0, 118.2, -0.5, ',');
    // The same eye as above in hundredths: 4300 is 43.00 D, 11820 is 118.20 and 2200 is a 22.00 D
    // lens.
    const OperatedEye eye{1, {}, {}, {}, 4300, 4300, 2300, 11820, 2200, 0};
    // The table's 22.0 row predicts about 2.8e-15: the last-bit error, not a refraction.
    EXPECT_GT(state.LensTable[1].PredictedRefraction, 0.0);
    EXPECT_EQ(CalcPredictionMicro(eye, 11820), 0);
    OperatedEye stronger = eye;
    stronger.Iol = 2350;
    // A lens 1.5 D stronger shifts the prediction by 1.5 / 1.25 = 1.2 D towards minus.
    EXPECT_EQ(CalcPredictionMicro(stronger, 11820), -1'200'000);
    // -96.2 D: the part of the power that stays the same when the constant changes, so adding
    // 118.2 gives 22 D back.
    EXPECT_EQ(ExactPowerLessConstant(eye), 22'000'000 - 118'200'000);
}

struct SolverCase {
    const char* name;
    std::vector<SolvedEye> eyes;
    // Picks among several zeros: with zeros at 113.8, 114 and 114.25, 114.3 leads to 114.25 and
    // 113 to 113.8.
    std::int64_t near;
    Ratio chosen;
    // True when the chosen zero is the jump itself, where the mean error changes sign without
    // passing through 0.
    bool onStep;
    // Counts jumps across zero as well as true zeros.
    std::size_t zeros;
};

class PersonalConstantCases : public testing::TestWithParam<SolverCase> {};

// An eye's error is R - (EP - iol) / factor, with factor 1.0 below the step and 1.25 above it. For
// iol 12 and R +1.8 at EP 14 that is 1.8 - 2 = -0.2 and 1.8 - 1.6 = +0.2.
TEST_P(PersonalConstantCases, SolveTheMeanErrorExactly) {
    const SolverCase& c = GetParam();
    const PersonalConstant solved = SolvePersonalConstant(c.eyes, {c.near, 1});
    // The comparison is on the ratio; the division to double just makes a failure readable.
    EXPECT_TRUE(solved.Chosen.Constant == c.chosen)
        << static_cast<double>(solved.Chosen.Constant.Numerator) /
               static_cast<double>(solved.Chosen.Constant.Denominator);
    EXPECT_EQ(solved.Chosen.OnStep, c.onStep);
    EXPECT_EQ(solved.Zeros.size(), c.zeros);
}

// EP = A - 100 D throughout; the step lies at A = 114 D.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PersonalConstantCases,
    testing::Values(
        // Factor 1.0: A = iol + R + 100.
        SolverCase{"LowPower",
                   {{-100'000'000, 10'000'000, 500'000}},
                   110'000'000,
                   {5 * 110'500'000, 5},
                   false,
                   1},
        // Factor 1.25: A = iol + 1.25 R + 100.
        SolverCase{"HighPower",
                   {{-100'000'000, 20'000'000, 400'000}},
                   120'000'000,
                   {4 * 120'500'000, 4},
                   false,
                   1},
        // iol 20, R -5: 1.0 would need EP 15, 1.25 EP 13.75; the jump at EP 14 is the zero.
        SolverCase{"JumpOverZero",
                   {{-100'000'000, 20'000'000, -5'000'000}},
                   118'000'000,
                   {114'000'000, 1},
                   true,
                   1},
        // iol 12, R +1.8: zeros at EP 13.8 and 14.25, and the jump at 14 from -0.2 up to +0.2.
        SolverCase{"TwoZerosNearest",
                   {{-100'000'000, 12'000'000, 1'800'000}},
                   114'300'000,
                   {4 * 114'250'000, 4},
                   false,
                   3},
        SolverCase{"TwoZerosOtherSide",
                   {{-100'000'000, 12'000'000, 1'800'000}},
                   113'000'000,
                   {5 * 113'800'000, 5},
                   false,
                   3},
        // Two eyes that share the step, whose mean error jumps from +0.1 to -0.7 there.
        SolverCase{"SharedStep",
                   {{-100'000'000, 18'000'000, -3'900'000}, {-100'000'000, 18'000'000, -3'900'000}},
                   118'700'000,
                   {114'000'000, 1},
                   true,
                   1}),
    CaseName());

TEST(OutcomesFigures, CountLimitsInclusiveAndTakeTheMiddleTwoForTheMedian) {
    const std::vector<std::int64_t> errors = {-250'000, 500'000, 750'001, -1'000'000};
    const ErrorFigures figures = FiguresOfErrors(errors);
    // 250'000 counts within the first limit, while 750'001 misses the third. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(figures.Within, (std::array<std::size_t, 4>{1, 2, 2, 4}));
    // The middle sizes are 500'000 and 750'001; the ratio keeps the half millionth of their mean.
    EXPECT_TRUE(figures.MedianAbsolute == (Ratio{1'250'001, 2}));
    // Signs count here: the four errors add up to 1.
    EXPECT_TRUE(figures.Mean == (Ratio{1, 4}));
    EXPECT_TRUE(figures.LargestAbsolute == (Ratio{1'000'000, 1}));
    ASSERT_TRUE(figures.Variance.has_value());
    // One error has no spread, so Variance must be tested before it is read.
    EXPECT_FALSE(FiguresOfErrors({{125'000}}).Variance.has_value());
}

TEST(OutcomesNumbers, RoundHalvesAwayFromZeroFromTheExactValue) {
    EXPECT_EQ(DecimalText({-125'000, 1}, 2, true), "-0.13");
    EXPECT_EQ(DecimalText({125'000, 1}, 2, true), "+0.13");
    // A value that rounds to zero loses its sign, even where signs are asked for.
    EXPECT_EQ(DecimalText({-4'999, 1}, 2, true), "0.00");
    EXPECT_EQ(DecimalText({1, 3}, 4), "0.0000");
    // sqrt(0.015625) = 0.125 exactly, and a hair below it.
    EXPECT_EQ(SquareRootText({15'625'000'000, 1}, 2), "0.13");
    // The input is in square millionths. Rounding the root to 0.125 first and then to two decimals
    // would wrongly give 0.13.
    EXPECT_EQ(SquareRootText({15'624'999'999, 1}, 2), "0.12");
}

} // namespace
} // namespace kelvorin
