/*
 * Checks ParseFieldNumber, which turns the text of an input field and its decimal separator into a
 * double. One table lists texts that must be read, with their exact value, and another lists texts
 * that must end in EConvertError quoting the whole text. Values that fit the extended type but not
 * a double must end in EOverflow instead. The last group looks at the floating-point state of the
 * thread: pending exception flags and the precision setting must be the same after a call as
 * before it. That state outlives a single test, so its fixture resets it on both sides.
 */
#include "calc/float_environment.h"
#include "calc/number_text.h"

#include "platform/errors.h"

#include "named_case.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <fpu_control.h>
#include <string>

namespace kelvorin {
namespace {

// Compared bit for bit, so that -0.0 and 0.0 differ.
std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// The expected double is compared by its bits, so the sign of a zero is part of each case.
struct ReadCase {
    const char* name;
    const char* text;
    char separator;
    double expected;
};

class ParseFieldNumberReads : public testing::TestWithParam<ReadCase> {};

TEST_P(ParseFieldNumberReads, TheDoubleWritten) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Bits(ParseFieldNumber(c.text, c.separator)), Bits(c.expected))
        << "'" << c.text << "' read " << ParseFieldNumber(c.text, c.separator);
}

// Blanks count as nothing only at the ends or in an emptied field: "  ,  " is zero because its
// separator is still there, while blanks alone are rejected further down. An exponent letter may
// lack its digits, so "5E+" is 5. Leading zeros of an exponent do not count towards its limit:
// "1,5E0000002" is 1.5 x 10^2 = 150. A value too small for a double becomes zero and keeps its
// sign, hence -0.0 for "-1E-400".
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFieldNumberReads,
    testing::Values(
        ReadCase{"Keratometry", "43,00", ',', 43.0}, ReadCase{"AConstant", "118,20", ',', 118.2},
        ReadCase{"RefractionWithTrailingBlank", "-0,5 ", ',', -0.5},
        ReadCase{"EmptiedField", "  ,  ", ',', 0.0},
        ReadCase{"EmptiedWideField", "   ,  ", ',', 0.0},
        ReadCase{"SeparatorFirst", ",5", ',', 0.5}, ReadCase{"SeparatorLast", "5,", ',', 5.0},
        ReadCase{"PlusSign", "+1,25", ',', 1.25}, ReadCase{"LeadingBlank", " 3,00", ',', 3.0},
        ReadCase{"BlanksOnBothSides", " 4,5 ", ',', 4.5}, ReadCase{"MinusZero", "-0,00", ',', -0.0},
        ReadCase{"MinusBeforeEmptyField", "-,  ", ',', -0.0},
        ReadCase{"Exponent", "5E2", ',', 500.0},
        ReadCase{"LowerCaseNegativeExponent", "5e-1", ',', 0.5},
        ReadCase{"ExponentWithoutDigits", "5E", ',', 5.0},
        ReadCase{"ExponentSignWithoutDigits", "5E+", ',', 5.0},
        ReadCase{"ExponentWithLeadingZeros", "1,5E0000002", ',', 150.0},
        ReadCase{"PeriodSeparator", "43.00", '.', 43.0},
        ReadCase{"LargestDouble", "1,7976931348623157E308", ',', 1.7976931348623157e308},
        ReadCase{"TooSmallForADouble", "1E-400", ',', 0.0},
        ReadCase{"TooSmallNegative", "-1E-400", ',', -0.0},
        ReadCase{"ManyLeadingZeros", "0000000000000000000000000012,5", ',', 12.5}),
    CaseName());

struct RejectCase {
    const char* name;
    const char* text;
    char separator;
};

class ParseFieldNumberRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ParseFieldNumberRejects, WithTheWholeTextInTheMessage) {
    const RejectCase& c = GetParam();
    try {
        ParseFieldNumber(c.text, c.separator);
        // Reached only when the call returned. An exception of another type passes the catch below
        // and fails the test as well.
        ADD_FAILURE() << "'" << c.text << "' was accepted";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

// An exponent digit is refused once the digits before it make 500 or more: "1E5000" stops at its
// last zero. "1E4999" gets past that rule, since only 499 stands before the last 9, and fails
// later because the extended type ends near 1.19E4932.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFieldNumberRejects,
    testing::Values(
        RejectCase{"BlankBeforeSeparator", "4 ,5 ", ','},
        RejectCase{"BlankAfterSeparator", " 4, 5", ','}, RejectCase{"BlankAfterSign", "- ,5 ", ','},
        RejectCase{"SignAlone", "+", ','}, RejectCase{"Empty", "", ','},
        RejectCase{"OnlyBlanks", "     ", ','}, RejectCase{"PeriodUnderComma", "43.00", ','},
        RejectCase{"CommaUnderPeriod", "43,00", '.'}, RejectCase{"Tab", "\t43,00", ','},
        RejectCase{"ThousandsSeparator", "1 000,00", ','}, RejectCase{"ExponentAlone", "E5", ','},
        RejectCase{"TwoSigns", "--5", ','}, RejectCase{"TwoSeparators", "5,0,0", ','},
        RejectCase{"SignAfterDigits", "5-", ','},
        RejectCase{"ExponentDigitAfterFiveHundred", "1E5000", ','},
        // The same below: read on, the exponent would only make the value zero.
        RejectCase{"NegativeExponentDigitAfterFiveHundred", "1E-5000", ','},
        RejectCase{"ExtendedOverflow", "1E4999", ','}, RejectCase{"LetterInside", "4a,00", ','}),
    CaseName());

TEST(ParseFieldNumberOverflow, DigitsBeyondTheExtendedRangeAreRejected) {
    const std::string text(5000, '9');
    EXPECT_THROW(ParseFieldNumber(text, ','), EConvertError);
}

// These values fit the extended type but exceed the largest double, about 1.8E308. "1E500" is the
// edge of the exponent rule: 500 is reached, but no digit follows it, so the text is still read.
TEST(ParseFieldNumberOverflow, ExtendedValueBeyondADoubleRaisesOverflow) {
    for (const char* text : {"1E400", "-1E400", "1E500"}) {
        try {
            ParseFieldNumber(text, ',');
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EOverflow& error) {
            EXPECT_EQ(error.Message(), "Floating point overflow");
        }
    }
}

// TearDown runs after a failed check too, so a raised flag or a lowered precision does not reach
// the next test.
class ParseFieldNumberEnvironment : public testing::Test {
protected:
    void SetUp() override { SetFloatEnvironment(); }
    void TearDown() override { SetFloatEnvironment(); }
};

// Underflow and inexact are left out: ordinary reads round, and "1E-4999" underflows inside by
// design.
constexpr int kRaisingErrors = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

TEST_F(ParseFieldNumberEnvironment, KeepsItsOwnErrorsFromTheCaller) {
    EXPECT_THROW(ParseFieldNumber("1E4999", ','), EConvertError); // overflows inside
    EXPECT_THROW(ParseFieldNumber("1e4999", ','), EConvertError);
    EXPECT_EQ(ParseFieldNumber("1E-4999", ','), 0.0); // underflows inside
    // Were the power of ten to become infinite, zero times infinity would give a NaN and raise
    // FE_INVALID.
    EXPECT_EQ(ParseFieldNumber("0E4999", ','), 0.0);  // scaled by the largest powers
    // Overflows inside without an exponent, by its digits alone.
    EXPECT_THROW(ParseFieldNumber(std::string(5000, '9'), ','), EConvertError);
    EXPECT_EQ(fetestexcept(kRaisingErrors), 0);
}

TEST_F(ParseFieldNumberEnvironment, GivesTheCallersPendingFlagsBack) {
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(ParseFieldNumber("43,00", ','), 43.0);
    EXPECT_THROW(ParseFieldNumber("4 ,5 ", ','), EConvertError);
    EXPECT_THROW(ParseFieldNumber("1E4999", ','), EConvertError); // lowers only its own overflow
    // Equality catches both mistakes: losing the caller's division flag and leaving the parser's
    // own overflow flag up.
    EXPECT_EQ(fetestexcept(kRaisingErrors), FE_DIVBYZERO);
}

// Doubles near 9E16 lie 16 apart. The text is 11 above 90071992547409920 and 5 below
// 90071992547409936, so the second is the correct result.
TEST_F(ParseFieldNumberEnvironment, ComputesInExtendedPrecisionWhateverTheCallerSet) {
    fpu_control_t doublePrecision;
    _FPU_GETCW(doublePrecision);
    // _FPU_EXTENDED covers both precision bits, so they are cleared before the setting for 53 bits
    // goes in.
    doublePrecision = (doublePrecision & ~_FPU_EXTENDED) | _FPU_DOUBLE;
    _FPU_SETCW(doublePrecision);

    // 10 * (2^53 + 1) + 1: accumulated with a 53-bit significand it would lose the 1 of
    // 2^53 + 1 and end at 90071992547409920.
    EXPECT_EQ(ParseFieldNumber("90071992547409931", ','), 90071992547409936.0);

    // The parser has to put the caller's control word back, not just switch to extended precision.
    fpu_control_t after;
    _FPU_GETCW(after);
    EXPECT_EQ(after, doublePrecision);
}

} // namespace
} // namespace kelvorin
