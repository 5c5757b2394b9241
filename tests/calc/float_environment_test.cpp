/*
 * Checks how doubles are truncated to 64-bit integers and how pending floating point flags become
 * exceptions. Truncation is tried at both edges of the integer range, where an input inside gives
 * its exact integer and one outside throws EInvalidOp. The flag tests run an operation and then
 * let RaisePendingFloatError turn the flags it left into an error. Those flags are sticky state of
 * the thread, so they are cleared before the operation under test.
 */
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

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

struct ConversionCase {
    const char* name;
    double value;
    std::int64_t truncated;
};

class IntegerConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(IntegerConversion, TruncatesTowardZero) {
    EXPECT_EQ(TruncateToInt64(GetParam().value), GetParam().truncated);
}

// 2299.9999999999995 is the double next below 2300, so any rounding on the way would give 2300.
// Doubles just below 2^63 lie 1024 apart, so the last input is 2^63 - 1024; kHighest is 2^63 - 1,
// hence kHighest - 1023.
INSTANTIATE_TEST_SUITE_P(Values, IntegerConversion,
                         testing::Values(ConversionCase{"Half", 2.5, 2},
                                         ConversionCase{"NegativeHalf", -2.5, -2},
                                         ConversionCase{"SmallNegative", -0.4, 0},
                                         ConversionCase{"FractionNearTheNextWhole", 22.99, 22},
                                         ConversionCase{"NegativeQuarter", -4.25, -4},
                                         ConversionCase{"JustBelowWhole", 2299.9999999999995, 2299},
                                         ConversionCase{"LowestInteger", -0x1p63, kLowest},
                                         ConversionCase{"LargestDoubleBelowTwoToThe63",
                                                        0x1.fffffffffffffp62, kHighest - 1023}),
                         CaseName());

struct OutOfRangeCase {
    const char* name;
    double value;
};

class IntegerConversionOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(IntegerConversionOutOfRange, IsAnInvalidOperation) {
    EXPECT_THROW(TruncateToInt64(GetParam().value), EInvalidOp);
}

// 2^63 is one more than kHighest. On the negative side -2^63 itself is still valid, and the next
// double, -2^63 - 2048, is the first one out of range.
INSTANTIATE_TEST_SUITE_P(Values, IntegerConversionOutOfRange,
                         testing::Values(OutOfRangeCase{"TwoToThe63", 0x1p63},
                                         OutOfRangeCase{"DoubleBelowLowest", -0x1.0000000000001p63},
                                         OutOfRangeCase{"NotANumber", kNaN},
                                         OutOfRangeCase{"Infinity", kInfinity},
                                         OutOfRangeCase{"MinusInfinity", -kInfinity}),
                         CaseName());

// Operands the compiler cannot fold, so the operations run and set their flags.
volatile double largest = std::numeric_limits<double>::max();
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double tiny = std::numeric_limits<double>::min();
// Only the narrowing to double overflows. This needs a long double with a wider exponent range,
// such as the x87 extended format.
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
    // An overflow also sets the inexact flag, so raising the error has to clear more than the flag
    // it reports.
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0);
}

// The message is captured by copy because the returned function runs after the argument is gone.
// An exception of another type passes the handler and fails the test.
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

// The last case sets two flags at once and so fixes the precedence: an invalid operation is
// reported before an overflow.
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
    // The square of the smallest normal double, 2^-2044, sets underflow and inexact; the quotient
    // sets inexact alone.
    sink = tiny * tiny;
    sink = one / 3.0;
    EXPECT_NO_THROW(RaisePendingFloatError());
}

TEST(FloatErrorsSilent, FlagsOfEarlierOperationsAreForgotten) {
    SetFloatEnvironment();
    sink = one / zero;
    // Without this call the division by zero would still be pending and be thrown below.
    ClearFloatErrors();
    EXPECT_NO_THROW(RaisePendingFloatError());
}

} // namespace
} // namespace kelvorin
