#include "calc/float_environment.h"
#include "calc/integer_conversion.h"

#include "base/errors.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace kelvorin {
namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

struct ConversionCase {
    const char* name;
    long double value;
    std::int64_t rounded;
    std::int64_t truncated;
};

class IntegerConversion : public testing::TestWithParam<ConversionCase> {};

// A value that a double holds is truncated the same way from the double.
bool HeldByADouble(long double value) {
    return static_cast<double>(value) == value || std::isnan(value);
}

TEST_P(IntegerConversion, RoundsTiesToEvenAndTruncatesTowardZero) {
    EXPECT_EQ(RoundToInt64(GetParam().value), GetParam().rounded);
    EXPECT_EQ(TruncateToInt64(GetParam().value), GetParam().truncated);
    if (HeldByADouble(GetParam().value)) {
        EXPECT_EQ(TruncateToInt64(static_cast<double>(GetParam().value)), GetParam().truncated);
    }
}

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, IntegerConversion,
    testing::Values(ConversionCase{"HalfToEvenBelow", 2.5L, 2, 2},
                    ConversionCase{"HalfToEvenAbove", 3.5L, 4, 3},
                    ConversionCase{"NegativeHalfToEven", -2.5L, -2, -2},
                    ConversionCase{"NegativeHalfToZero", -0.5L, 0, 0},
                    ConversionCase{"ProductJustBelowWhole", 2299.9999999999995L, 2300, 2299},
                    ConversionCase{"FractionBelowHalf", 22.99L, 23, 22},
                    ConversionCase{"NegativeQuarter", -4.25L, -4, -4},
                    ConversionCase{"SmallNegative", -0.4L, 0, 0},
                    ConversionCase{"LowestInteger", -0x1p63L, kLowest, kLowest},
                    ConversionCase{"LargestDoubleBelowTwoToThe63", 0x1.fffffffffffffp62L,
                                   kHighest - 1023, kHighest - 1023},
                    ConversionCase{"HighestInteger", 0x1p63L - 1.0L, kHighest, kHighest}),
    CaseName());

struct OutOfRangeCase {
    const char* name;
    long double value;
};

class IntegerConversionOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(IntegerConversionOutOfRange, IsAnInvalidOperation) {
    EXPECT_THROW(RoundToInt64(GetParam().value), EInvalidOp);
    EXPECT_THROW(TruncateToInt64(GetParam().value), EInvalidOp);
    if (HeldByADouble(GetParam().value)) {
        EXPECT_THROW(TruncateToInt64(static_cast<double>(GetParam().value)), EInvalidOp);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, IntegerConversionOutOfRange,
                         testing::Values(OutOfRangeCase{"TwoToThe63", 0x1p63L},
                                         OutOfRangeCase{"BelowLowest", -0x1p63L - 1.0L},
                                         OutOfRangeCase{"NotANumber", kNaN},
                                         OutOfRangeCase{"Infinity", kInfinity},
                                         OutOfRangeCase{"MinusInfinity", -kInfinity}),
                         CaseName());

TEST(IntegerConversionEdge, HalfBelowTwoToThe63TruncatesButRoundsOutOfRange) {
    const long double value = 0x1p63L - 0.5L; // exact: 63 integer bits and one fraction bit
    EXPECT_EQ(TruncateToInt64(value), kHighest);
    EXPECT_THROW(RoundToInt64(value), EInvalidOp); // the tie goes to the even 2^63
}

// Operands the compiler cannot fold, so the operations run and set their flags.
volatile double largest = std::numeric_limits<double>::max();
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double tiny = std::numeric_limits<double>::min();
volatile long double beyondDouble = 1e400L;
volatile double sink = 0.0;

struct RaisedErrorCase {
    const char* name;
    std::function<void()> operation;
    std::function<void()> expectRaised;
};

class FloatErrors : public testing::TestWithParam<RaisedErrorCase> {
protected:
    void SetUp() override { SetFloatEnvironment(); }
};

TEST_P(FloatErrors, RaiseTheirExceptionAndLeaveTheEnvironmentReset) {
    ClearFloatErrors();
    GetParam().operation();
    GetParam().expectRaised();
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0);
}

template <typename Error> std::function<void()> Raises(const std::string& message) {
    return [message] {
        try {
            RaisePendingFloatError();
            ADD_FAILURE() << "nothing raised";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), message);
        }
    };
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FloatErrors,
    testing::Values(RaisedErrorCase{"ZeroByZero", [] { sink = zero / zero; },
                                    Raises<EInvalidOp>("Invalid floating point operation")},
                    RaisedErrorCase{"DivisionByZero", [] { sink = one / zero; },
                                    Raises<EZeroDivide>("Floating point division by zero")},
                    RaisedErrorCase{"DoubleOverflow", [] { sink = largest * 2.0; },
                                    Raises<EOverflow>("Floating point overflow")},
                    RaisedErrorCase{"ExtendedStoredIntoDouble",
                                    [] { sink = static_cast<double>(beyondDouble); },
                                    Raises<EOverflow>("Floating point overflow")},
                    RaisedErrorCase{"InvalidWinsOverOverflow",
                                    [] { std::feraiseexcept(FE_OVERFLOW | FE_INVALID); },
                                    Raises<EInvalidOp>("Invalid floating point operation")}),
    CaseName());

TEST(FloatErrorsSilent, UnderflowAndInexactRaiseNothing) {
    SetFloatEnvironment();
    ClearFloatErrors();
    sink = tiny * tiny;
    sink = one / 3.0;
    EXPECT_NO_THROW(RaisePendingFloatError());
}

TEST(FloatErrorsSilent, FlagsOfEarlierOperationsAreForgotten) {
    SetFloatEnvironment();
    sink = one / zero;
    ClearFloatErrors();
    EXPECT_NO_THROW(RaisePendingFloatError());
}

} // namespace
} // namespace kelvorin
