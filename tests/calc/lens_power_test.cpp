/*
 * Checks CalculateLensPower from the stored inputs to the five-row lens table, and the two ways it
 * can refuse to finish. Two worked examples fix the results to the last bit; the parameterised
 * tests then take one decision at a time: the A-constant correction by axial length, the
 * refraction factor and the rounding to half dioptres. They choose inputs that make the other
 * steps exact or constant, so a failure points at one step. The remaining tests cover floating
 * point errors, which surface as EMathError with no exception flag left raised, and axial lengths
 * out of range, which give ERangeError and leave the state as it was.
 */
#include "calc/lens_power.h"

#include "base/errors.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

// The form's default values: K1 43.00, K2 43.00, axial length 23.00 mm, A-constant 118.20,
// desired refraction -0.50 D. Expected values are exact doubles (hex literals where the last
// bits matter), worked out apart from this code with exact rational arithmetic rounded to 64
// and then 53 bits at each formula.
TEST(CalculateLensPower, DefaultValuesToTheLastBit) {
    // In round numbers: the emmetropic power is 118.2 - 0.9 x 43 - 2.5 x 23 = 22, the target is 22
    // + 0.5 x 1.25 = 22.625, and the nearest half dioptre, 22.5, becomes the central lens. At
    // 23.00 mm the A-constant needs no correction.
    CalculationState state;
    CalculateLensPower(state, 43.0, 43.0, 23.0, 118.2, -0.5, ',');

    EXPECT_EQ(state.K1, 43.0);
    EXPECT_EQ(state.K2, 43.0);
    EXPECT_EQ(state.AxialLength, 23.0);
    EXPECT_EQ(state.AConstant, 118.2);
    EXPECT_EQ(state.DesiredRefraction, -0.5);
    EXPECT_EQ(state.MeanK, 43.0);
    EXPECT_EQ(state.AxialLengthHundredths, 2300);
    EXPECT_EQ(state.AdjustedAConstant, 118.2);
    EXPECT_EQ(state.EmmetropicPower, 22.000000000000004); // not 22: last-bit error of 0.9
    EXPECT_EQ(state.RefractionFactor, 1.25);
    EXPECT_EQ(state.TargetPower, 22.625000000000004);
    EXPECT_EQ(state.CentralLensPower, 22.5);

    // A predicted refraction is the emmetropic power less the lens power, divided by the
    // refraction factor: (22 - 21.5) / 1.25 = 0.4. The last-bit excess in the emmetropic power
    // carries through, which is why the 22.0 row is not exactly zero.
    const std::array<LensTableRow, 5> expected = {{
        {21.5, 0x1.99999999999cdp-2},  // 0.4
        {22.0, 0x1.999999999999ap-49}, // about 2.8e-15, not zero
        {22.5, -0x1.9999999999966p-2}, // -0.4
        {23.0, -0x1.999999999998p-1},  // -0.8
        {23.5, -0x1.3333333333326p+0}, // -1.2
    }};
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        EXPECT_EQ(state.LensTable[row].LensPower, expected[row].LensPower);
        EXPECT_EQ(state.LensTable[row].PredictedRefraction, expected[row].PredictedRefraction);
    }
}

// Here K1 and K2 differ and the A-constant is corrected by 1 for an axial length between 21.00 and
// 21.99 mm: 119.4 - 0.9 x 44.875 - 2.5 x 21.37 = 25.5875.
TEST(CalculateLensPower, SecondWorkedExampleToTheLastBit) {
    CalculationState state;
    CalculateLensPower(state, 44.25, 45.5, 21.37, 118.4, 0.0, ',');

    EXPECT_EQ(state.MeanK, 44.875);
    EXPECT_EQ(state.AxialLengthHundredths, 2137);
    EXPECT_EQ(state.AdjustedAConstant, 0x1.dd9999999999ap+6); // 119.4
    EXPECT_EQ(state.EmmetropicPower, 0x1.9966666666667p+4);   // 25.5875
    EXPECT_EQ(state.RefractionFactor, 1.25);
    // With a desired refraction of 0 the factor has nothing to multiply, so the two powers must be
    // the same double.
    EXPECT_EQ(state.TargetPower, state.EmmetropicPower);
    EXPECT_EQ(state.CentralLensPower, 25.5);

    // The same division as in the first example: (25.5875 - 24.5) / 1.25 = 0.87 in the first row.
    const std::array<LensTableRow, 5> expected = {{
        {24.5, 0x1.bd70a3d70a3e6p-1},  // 0.87
        {25.0, 0x1.e147ae147ae33p-2},  // 0.47
        {25.5, 0x1.1eb851eb85266p-4},  // 0.07
        {26.0, -0x1.51eb851eb85p-2},   // -0.33
        {26.5, -0x1.75c28f5c28f4dp-1}, // -0.73
    }};
    for (std::size_t row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        EXPECT_EQ(state.LensTable[row].LensPower, expected[row].LensPower);
        EXPECT_EQ(state.LensTable[row].PredictedRefraction, expected[row].PredictedRefraction);
    }
}

// 0.9 x 45 is exactly 40.5 with the extended 0.9; the double 0.9 would leave 1.9999999999999991.
// Five different values, so that any two changing places on the way in would show.
TEST(CalculateLensPower, NamedMeasurementsReachTheStateAsThePositionalFormsDo) {
    Measurements eye;
    eye.K1 = 44.25;
    eye.K2 = 45.5;
    eye.AxialLength = 21.37;
    eye.AConstant = 118.4;
    eye.DesiredRefraction = -0.75;
    CalculationState named;
    CalculateLensPower(named, eye, ',');
    CalculationState positional;
    CalculateLensPower(positional, 44.25, 45.5, 21.37, 118.4, -0.75, ',');

    // Both states are held against the literals and not just against each other, since a swap made
    // in both forms would otherwise go unseen.
    for (const CalculationState* state : {&named, &positional}) {
        EXPECT_EQ(state->K1, 44.25);
        EXPECT_EQ(state->K2, 45.5);
        EXPECT_EQ(state->AxialLength, 21.37);
        EXPECT_EQ(state->AConstant, 118.4);
        EXPECT_EQ(state->DesiredRefraction, -0.75);
    }
    // The results must agree as well: about 26.525 for the target, and -0.73 for the middle row at
    // 26.5.
    EXPECT_EQ(named.TargetPower, positional.TargetPower);
    EXPECT_EQ(named.LensTable[2].PredictedRefraction, positional.LensTable[2].PredictedRefraction);
}

// At 23.00 mm the sum is 100 - 0.9 x 45 - 57.5, which comes to exactly 2 when the product is
// exactly 40.5. The comparison is exact on purpose, as a tolerance would hide the difference
// between the two nine tenths.
TEST(CalculateLensPower, KeratometryFactorIsTheExtendedNineTenths) {
    CalculationState state;
    CalculateLensPower(state, 45.0, 45.0, 23.0, 100.0, 0.0, ',');
    EXPECT_EQ(state.EmmetropicPower, 2.0);
}

struct BandCase {
    const char* name;
    double axialLength;
    // The axial length times 100, rounded to the nearest integer; the bands are chosen on this
    // value.
    std::int32_t hundredths;
    double aConstantCorrection;
    double emmetropicPower; // within the last-bit error
};

class AxialLengthBands : public testing::TestWithParam<BandCase> {};

// The band follows the rounded hundredths, but the power is computed from the length as given. So
// 9.996 mm falls in the band of 10.00 and still gives 121.2 - 38.7 - 24.99 = 57.51, not 57.5.
TEST_P(AxialLengthBands, ChooseTheAConstantCorrectionOnTheRoundedHundredths) {
    const BandCase& c = GetParam();
    CalculationState state;
    CalculateLensPower(state, 43.0, 43.0, c.axialLength, 118.2, -0.5, ',');
    EXPECT_EQ(state.AxialLengthHundredths, c.hundredths);
    EXPECT_EQ(state.AdjustedAConstant, 118.2 + c.aConstantCorrection);
    EXPECT_NEAR(state.EmmetropicPower, c.emmetropicPower, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, AxialLengthBands,
    testing::Values(BandCase{"ShortestLength", 10.0, 1000, 3.0, 57.5},
                    BandCase{"JustBelowTenRoundsToTen", 9.996, 1000, 3.0, 57.51},
                    BandCase{"ShortBand", 19.95, 1995, 3.0, 32.625},
                    BandCase{"ProductBelowWholeStillRoundsUp", 19.99, 1999, 3.0, 32.525},
                    BandCase{"RoundsUpIntoTheNextBand", 19.996, 2000, 2.0, 31.51},
                    BandCase{"TwentyMillimetres", 20.0, 2000, 2.0, 31.5},
                    BandCase{"EndOfTwentyBand", 20.99, 2099, 2.0, 29.025},
                    BandCase{"TwentyOneMillimetres", 21.0, 2100, 1.0, 28.0},
                    BandCase{"EndOfTwentyOneBand", 21.99, 2199, 1.0, 25.525},
                    BandCase{"TwentyTwoMillimetres", 22.0, 2200, 0.0, 24.5},
                    BandCase{"EndOfMiddleBand", 24.49, 2449, 0.0, 18.275},
                    BandCase{"LongBand", 24.5, 2450, -0.5, 17.75},
                    BandCase{"LongestLength", 40.0, 4000, -0.5, -21.0},
                    BandCase{"JustAboveFortyRoundsToForty", 40.004, 4000, -0.5, -21.01}),
    CaseName());

// K1 = K2 = 0 and an axial length of 24.00 mm make the emmetropic power A - 60 exactly.
struct FactorCase {
    const char* name;
    double aConstant;
    double refractionFactor;
};

class RefractionFactor : public testing::TestWithParam<FactorCase> {};

// The desired refraction of -2 makes the factor show in the target power: an A-constant of 74
// gives 14 + 2 x 1 = 16, and the next double above it gives about 14 + 2 x 1.25 = 16.5.
TEST_P(RefractionFactor, IsOneAndAQuarterOnlyStrictlyAboveFourteen) {
    CalculationState state;
    CalculateLensPower(state, 0.0, 0.0, 24.0, GetParam().aConstant, -2.0, ',');
    EXPECT_EQ(state.RefractionFactor, GetParam().refractionFactor);
    EXPECT_EQ(state.TargetPower, state.EmmetropicPower + 2.0 * GetParam().refractionFactor);
}

// The neighbouring doubles of 74 put the emmetropic power as close to 14 as these inputs allow, so
// a comparison with >= or with a tolerance would fail here.
INSTANTIATE_TEST_SUITE_P(
    Threshold, RefractionFactor,
    testing::Values(FactorCase{"ExactlyFourteen", 74.0, 1.0},
                    FactorCase{"JustAboveFourteen", std::nextafter(74.0, 100.0), 1.25},
                    FactorCase{"JustBelowFourteen", std::nextafter(74.0, 0.0), 1.0},
                    FactorCase{"WellAbove", 118.2, 1.25}),
    CaseName());

// With K1 = K2 = 0, 24.00 mm and A-constant 74.00 the emmetropic power is exactly 14 and the
// factor 1, so the target power is 14 - desired refraction.
struct GridCase {
    const char* name;
    double desiredRefraction;
    double centralLensPower;
};

class CentralLensPower : public testing::TestWithParam<GridCase> {};

// The target is moved to a multiple of 0.5, and the table is laid around it in steps of half a
// dioptre.
TEST_P(CentralLensPower, IsTheTargetOnTheHalfDioptreGrid) {
    CalculationState state;
    CalculateLensPower(state, 0.0, 0.0, 24.0, 74.0, GetParam().desiredRefraction, ',');
    // With the factor at 1.25 the targets in the cases would be different ones, so nothing below
    // would mean anything.
    ASSERT_EQ(state.RefractionFactor, 1.0);
    EXPECT_EQ(state.CentralLensPower, GetParam().centralLensPower)
        << "target power " << state.TargetPower;
    // Row 2 is the central lens, so the offsets run from -1.0 in row 0 to +1.0 in row 4.
    for (std::size_t row = 0; row < state.LensTable.size(); ++row) {
        EXPECT_EQ(state.LensTable[row].LensPower,
                  GetParam().centralLensPower + 0.5 * (static_cast<double>(row) - 2.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Fractions, CentralLensPower,
                         testing::Values(GridCase{"WholeStays", -6.0, 20.0},
                                         GridCase{"QuarterGoesDown", -6.25, 20.0},
                                         GridCase{"AboveQuarterGoesToHalf", -6.26, 20.5},
                                         GridCase{"HalfStays", -6.5, 20.5},
                                         GridCase{"BelowThreeQuartersGoesToHalf", -6.74, 20.5},
                                         GridCase{"ThreeQuartersGoesUp", -6.75, 21.0},
                                         GridCase{"ZeroTarget", 14.0, 0.0},
                                         GridCase{"NegativeQuarterGoesTowardZero", 18.25, -4.0},
                                         GridCase{"NegativeAboveQuarterGoesToHalf", 18.26, -4.5},
                                         GridCase{"NegativeHalfStays", 18.5, -4.5},
                                         GridCase{"NegativeThreeQuartersGoesAway", 18.75, -5.0},
                                         GridCase{"NegativeNearlyWholeGoesAway", 16.9, -3.0},
                                         GridCase{"SmallNegativeGoesToHalf", 14.3, -0.5},
                                         GridCase{"SmallNegativeGoesToZero", 14.2, 0.0}),
                         CaseName());

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
// Unlike the quiet one, it raises the invalid operation flag as soon as arithmetic touches it.
constexpr double kSignalingNaN = std::numeric_limits<double>::signaling_NaN();

// Inputs that no field can hold, to see the errors reach the caller from the step where they
// arise, before a later step could raise another.
struct ErrorCase {
    const char* name;
    std::array<double, 5> inputs; // K1, K2, axial length, A-constant, desired refraction
    std::string message;
};

class CalculationErrors : public testing::TestWithParam<ErrorCase> {};

// The message tells which error came first, as a later step could raise a different one from the
// same inputs.
TEST_P(CalculationErrors, EndTheCalculationWithTheFirstError) {
    const auto& [k1, k2, axialLength, aConstant, desiredRefraction] = GetParam().inputs;
    CalculationState state;
    try {
        CalculateLensPower(state, k1, k2, axialLength, aConstant, desiredRefraction, ',');
        ADD_FAILURE() << "no error";
    } catch (const EMathError& error) {
        EXPECT_EQ(error.Message(), GetParam().message);
    }
    EXPECT_EQ(state.CentralLensPower, 0.0); // not reached
    // The flags are sticky, so one left raised could be taken for an error of some later
    // calculation in the caller.
    EXPECT_EQ(fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

// The overflows come from finite inputs: with both K values and the negated A-constant at the
// largest double, the emmetropic power would be about -1.9 times that double. In the target case
// the emmetropic power still fits, and adding 1.25 times the largest double breaks the limit.
// Infinite inputs raise no overflow, since arithmetic on an infinity is exact; they fail where
// infinities cancel or where the target has to become an integer. A target of 1e300 is a valid
// double but fails at that same conversion.
INSTANTIATE_TEST_SUITE_P(Inputs, CalculationErrors,
                         testing::Values(ErrorCase{"InfinitiesOfBothSigns",
                                                   {kInfinity, -kInfinity, 23.0, 118.2, 0.0},
                                                   "Invalid floating point operation"},
                                         ErrorCase{"EmmetropicPowerBeyondADouble",
                                                   {kLargest, kLargest, 23.0, -kLargest, 0.0},
                                                   "Floating point overflow"},
                                         ErrorCase{"TargetPowerBeyondADouble",
                                                   {0.0, 0.0, 23.0, kLargest, -kLargest},
                                                   "Floating point overflow"},
                                         ErrorCase{"NotANumberMeetsTheThreshold",
                                                   {std::numeric_limits<double>::quiet_NaN(), 43.0,
                                                    23.0, 118.2, 0.0},
                                                   "Invalid floating point operation"},
                                         // Not the invalid operation that would come next.
                                         ErrorCase{"OverflowBeforeInfiniteRefraction",
                                                   {-1e308, -1e308, 23.0, 1e308, kInfinity},
                                                   "Floating point overflow"},
                                         ErrorCase{"SignalingNotANumber",
                                                   {kSignalingNaN, 43.0, 23.0, 118.2, 0.0},
                                                   "Invalid floating point operation"},
                                         // Infinite without an overflow: the grid refuses it.
                                         ErrorCase{"InfiniteAConstant",
                                                   {43.0, 43.0, 23.0, kInfinity, 0.0},
                                                   "Invalid floating point operation"},
                                         ErrorCase{"NotANumberRefraction",
                                                   {43.0, 43.0, 23.0, 118.2, kQuietNaN},
                                                   "Invalid floating point operation"},
                                         ErrorCase{"TargetPowerBeyondTheIntegerRange",
                                                   {0.0, 0.0, 23.0, 1e300, 0.0},
                                                   "Invalid floating point operation"}),
                         CaseName());

// Operands and results the compiler cannot fold, so that the divisions run and leave their flags.
volatile double zero = 0.0;
volatile double sink = 0.0;
// On x86-64 Linux long double arithmetic runs on the x87 unit, which keeps its exception flags
// apart from those of the SSE unit used for double. Hence one division of each kind.
volatile long double extendedZero = 0.0L;
volatile long double extendedSink = 0.0L;

struct PendingCase {
    const char* name;
    std::function<void()> divideByZero; // on one of the two units
};

class ErrorsPendingFromTheCaller : public testing::TestWithParam<PendingCase> {};

// A flag raised before the call must not be reported as an error of the calculation, so it has to
// be cleared before the first step that looks at the flags.
TEST_P(ErrorsPendingFromTheCaller, AreForgotten) {
    GetParam().divideByZero();
    // Makes sure the division really ran and left its flag; without it the test could pass with
    // nothing pending.
    ASSERT_NE(fetestexcept(FE_DIVBYZERO), 0);
    CalculationState state;
    EXPECT_NO_THROW(CalculateLensPower(state, 43.0, 43.0, 23.0, 118.2, -0.5, ','));
    // The result of the default values, so the pending flag has not disturbed the calculation
    // either.
    EXPECT_EQ(state.CentralLensPower, 22.5);
}

INSTANTIATE_TEST_SUITE_P(Units, ErrorsPendingFromTheCaller,
                         testing::Values(PendingCase{"Double", [] { sink = 1.0 / zero; }},
                                         PendingCase{"Extended",
                                                     [] { extendedSink = 1.0L / extendedZero; }}),
                         CaseName());

// Every value of the state, to see that a refused calculation changes none.
std::vector<double> AllFields(const CalculationState& s) {
    // A field added to CalculationState has to be added here too, or a refused calculation could
    // change it unnoticed. The hundredths, a 32-bit integer, convert to double without loss.
    std::vector<double> values = {s.K1,
                                  s.K2,
                                  s.MeanK,
                                  s.AxialLength,
                                  static_cast<double>(s.AxialLengthHundredths),
                                  s.AConstant,
                                  s.DesiredRefraction,
                                  s.AdjustedAConstant,
                                  s.EmmetropicPower,
                                  s.RefractionFactor,
                                  s.TargetPower,
                                  s.CentralLensPower};
    for (const LensTableRow& row : s.LensTable) {
        values.push_back(row.LensPower);
        values.push_back(row.PredictedRefraction);
    }
    return values;
}

struct RefusedCase {
    const char* name;
    double axialLength;
};

class AxialLengthOutOfRange : public testing::TestWithParam<RefusedCase> {};

// The range check has to come before the first assignment to the state; with the inputs stored
// first, the old results would stand beside new measurements.
TEST_P(AxialLengthOutOfRange, IsRefusedBeforeTheStateChanges) {
    CalculationState state;
    CalculateLensPower(state, 43.0, 43.0, 23.0, 118.2, -0.5, ',');
    // A completed calculation gives the state values that can be lost. None of them is a NaN,
    // which would compare unequal even to itself.
    const auto before = AllFields(state);

    for (const char separator : {',', '.'}) {
        try {
            // The other four inputs are valid and differ from those of the first call, so storing
            // any of them would show in the comparison.
            CalculateLensPower(state, 44.0, 44.0, GetParam().axialLength, 118.4, 1.0, separator);
            ADD_FAILURE() << "computed a lens power for " << GetParam().axialLength << " mm";
        } catch (const ERangeError& error) {
            // The limits in the message are written with the separator passed in, the same one the
            // user's numbers have.
            EXPECT_EQ(error.Message(), separator == ','
                                           ? "Axial length must be from 10,00 to 40,00 mm"
                                           : "Axial length must be from 10.00 to 40.00 mm");
        }
        // Compared after both refusals, so the second one also starts from the untouched state.
        EXPECT_EQ(AllFields(state), before);
    }
}

// The limits apply to the rounded hundredths: 9.995 gives 999 and 40.006 gives 4001, both refused,
// although 9.996 and 40.004 pass in the band cases. The last three cannot be turned into an
// integer, so they must be refused before that conversion to give the range error. A NaN compares
// false with both limits, so a check written as below 10 or above 40 would let it through.
INSTANTIATE_TEST_SUITE_P(
    Lengths, AxialLengthOutOfRange,
    testing::Values(RefusedCase{"JustBelowTen", 9.99},
                    RefusedCase{"RoundsDownBelowTen", 9.995}, // the double lies below 9.995
                    RefusedCase{"JustAboveForty", 40.01}, RefusedCase{"RoundsUpAboveForty", 40.006},
                    RefusedCase{"EmptiedField", 0.0}, RefusedCase{"Negative", -23.0},
                    RefusedCase{"BeyondTheIntegerRange", 1e300},
                    RefusedCase{"Infinity", std::numeric_limits<double>::infinity()},
                    RefusedCase{"NotANumber", std::numeric_limits<double>::quiet_NaN()}),
    CaseName());

} // namespace
} // namespace kelvorin
