/*
 * Checks the text FormatFixed2 writes for chosen doubles: rounding at halves, the switch to
 * exponent form, zeros and non-finite values. Each case gives the text under a comma; the test
 * derives the period text from it and tries both the overload that returns a string and the one
 * that writes into a caller's buffer. Two suites feed the same test, one with general values and
 * one with the edges of size and length.
 */
#include "calc/number_text.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace kelvorin {
namespace {

struct FormatCase {
    const char* name;
    double value;
    const char* commaText; // under a period the same text with "." for ","
};

class FormatFixed2Writes : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixed2Writes, UnderEitherSeparator) {
    const FormatCase& c = GetParam();
    std::string periodText = c.commaText;
    // Texts without a separator, such as "1E04" or "NAN", stay as they are and must come out the
    // same under both separators.
    std::replace(periodText.begin(), periodText.end(), ',', '.');
    EXPECT_EQ(FormatFixed2(c.value, ','), c.commaText);
    EXPECT_EQ(FormatFixed2(c.value, '.'), periodText);
    // Written into room for exactly the longest text (the sanitizers see any write beyond).
    std::array<char, kLongestFixed2Text> room;
    // The length comes from the return value, so the check doesn't depend on a terminating null in
    // the buffer.
    EXPECT_EQ(std::string_view(room.data(), FormatFixed2(c.value, ',', room.data())), c.commaText);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// 22.625 and 21.875 are exact in binary, so they are true halves and go away from zero. 1.005 is
// stored slightly below the half and gives 1,00, while 0.005 is stored slightly above and gives
// 0,01. Only four significant digits are kept: 123.456 becomes 123.5 and is padded to 123,50, and
// 9999.5 becomes 10000, which no longer fits the fixed form and turns into 1E04.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatFixed2Writes,
    testing::Values(FormatCase{"TwoDecimalsAlwaysWritten", 22.0, "22,00"},
                    FormatCase{"HalfGoesAwayFromZero", 22.625, "22,63"},
                    FormatCase{"HalfGoesAwayFromZeroAgain", 21.875, "21,88"},
                    FormatCase{"NegativeHalfGoesAwayFromZero", -21.875, "-21,88"},
                    FormatCase{"HalfBelowOne", 0.125, "0,13"},
                    FormatCase{"NegativeBelowOne", -0.4, "-0,40"},
                    FormatCase{"ZeroDecimalBeforeFirstDigit", 0.04, "0,04"},
                    FormatCase{"RoundsToZero", 0.004, "0,00"},
                    FormatCase{"NegativeRoundsToZeroWithoutSign", -0.004, "0,00"},
                    FormatCase{"DoubleAboveHalfNoDigitKept", 0.005, "0,01"},
                    FormatCase{"NegativeDoubleAboveHalfNoDigitKept", -0.005, "-0,01"},
                    FormatCase{"DoubleBelowHalf", 1.005, "1,00"},
                    FormatCase{"DoubleBelowHalfBelowOne", 0.995, "0,99"},
                    FormatCase{"CarryAddsADigit", 99.995, "100,00"},
                    FormatCase{"FourSignificantDigitsBeforeTwoDecimals", 123.456, "123,50"},
                    FormatCase{"FourSignificantDigitsCarry", 999.994, "1000,00"},
                    FormatCase{"DecimalsPaddedWithZeros", 1234.5678, "1235,00"},
                    FormatCase{"LargestFixedForm", 9999.4, "9999,00"},
                    FormatCase{"RoundsToFiveIntegerDigits", 9999.5, "1E04"},
                    FormatCase{"ExponentFormWithSeparator", 12345.678, "1,235E04"},
                    FormatCase{"NegativeExponentForm", -12345.678, "-1,235E04"},
                    FormatCase{"TwoDigitExponent", 1e10, "1E10"},
                    FormatCase{"ThreeDigitExponent", 1e100, "1E100"},
                    FormatCase{"LargestDouble", std::numeric_limits<double>::max(), "1,798E308"},
                    FormatCase{"Zero", 0.0, "0,00"}, FormatCase{"MinusZero", -0.0, "0,00"},
                    FormatCase{"LastBitErrorOfTheMiddleRow", 0x1.999999999999ap-49, "0,00"},
                    FormatCase{"SmallestDouble", std::numeric_limits<double>::denorm_min(), "0,00"},
                    FormatCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "NAN"},
                    FormatCase{"Infinity", kInfinity, "INF"},
                    FormatCase{"MinusInfinity", -kInfinity, "-INF"}),
    CaseName());

// Below a thousandth no digit is kept; from it on the digit that rounds the second decimal counts.
const double kBelowAThousandth = std::nextafter(1e-3, 0.0);

// The longest text has ten characters: a sign, four digits, the separator, E and three exponent
// digits. It fills the buffer of the test to the end.
INSTANTIATE_TEST_SUITE_P(
    Edges, FormatFixed2Writes,
    testing::Values(FormatCase{"AThousandth", 1e-3, "0,00"},
                    FormatCase{"JustBelowAThousandth", kBelowAThousandth, "0,00"},
                    FormatCase{"NegativeJustBelowAThousandth", -kBelowAThousandth, "0,00"},
                    FormatCase{"LongestText", -std::numeric_limits<double>::max(), "-1,798E308"}),
    CaseName());

} // namespace
} // namespace kelvorin
