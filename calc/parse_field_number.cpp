#include "calc/float_environment.h"
#include "calc/number_text.h"

#include "base/errors.h"

#include <cmath>
#include <cstdint>

namespace kelvorin {

namespace {

constexpr char kBlank = ' ';

// Exponent digits are taken while the exponent read so far is below this.
constexpr int kExponentLimit = 500;

// The largest power of ten applied in one step; 10^4096 fits the extended range, so only the
// value itself can overflow, never a power on its way.
constexpr std::int64_t kLargestScaleStep = 4096;

[[noreturn]] void RejectText(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

class TextReader {
public:
    explicit TextReader(std::string_view text)
        : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }

    void SkipBlanks() {
        while (!AtEnd() && text_[position_] == kBlank) {
            ++position_;
        }
    }

    bool Take(char wanted) {
        if (AtEnd() || text_[position_] != wanted) {
            return false;
        }
        ++position_;
        return true;
    }

    bool TakeDigit(int& digit) {
        if (AtEnd() || text_[position_] < '0' || text_[position_] > '9') {
            return false;
        }
        digit = text_[position_++] - '0';
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// 10^exponent for 0 <= exponent <= kLargestScaleStep, by squaring in extended precision:
// exact up to 10^27, the largest power of ten that the 64-bit significand holds.
long double PowerOfTen(std::int64_t exponent) {
    long double power = 1.0L;
    long double square = 10.0L;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1) {
            power *= square;
        }
        square *= square;
    }
    return power;
}

// value * 10^exponent, a positive power applied by multiplying and a negative one by dividing.
long double ScaleByPowerOfTen(long double value, std::int64_t exponent) {
    for (; exponent > kLargestScaleStep; exponent -= kLargestScaleStep) {
        value *= PowerOfTen(kLargestScaleStep);
    }
    for (; exponent < -kLargestScaleStep; exponent += kLargestScaleStep) {
        value /= PowerOfTen(kLargestScaleStep);
    }
    return exponent >= 0 ? value * PowerOfTen(exponent) : value / PowerOfTen(-exponent);
}

int ReadExponent(TextReader& reader) {
    const bool negative = reader.Take('-');
    if (!negative) {
        reader.Take('+');
    }
    int magnitude = 0;
    int digit = 0;
    while (magnitude < kExponentLimit && reader.TakeDigit(digit)) {
        magnitude = magnitude * 10 + digit;
    }
    return negative ? -magnitude : magnitude;
}

// The whole grammar, computed in extended precision; rejects what it does not accept.
long double ReadExtended(std::string_view text, char decimalSeparator) {
    TextReader reader(text);
    reader.SkipBlanks();
    const bool negative = reader.Take('-');
    if (!negative) {
        reader.Take('+');
    }

    long double digits = 0.0L;
    std::int64_t fractionDigits = 0;
    bool tookNumber = false;
    int digit = 0;
    while (reader.TakeDigit(digit)) {
        digits = digits * 10.0L + digit;
        tookNumber = true;
    }
    if (reader.Take(decimalSeparator)) {
        tookNumber = true;
        while (reader.TakeDigit(digit)) {
            digits = digits * 10.0L + digit;
            ++fractionDigits;
        }
    }
    if (!tookNumber) {
        RejectText(text);
    }

    int exponent = 0;
    if (reader.Take('E') || reader.Take('e')) {
        exponent = ReadExponent(reader);
    }
    reader.SkipBlanks();
    if (!reader.AtEnd()) {
        RejectText(text);
    }

    const long double magnitude = ScaleByPowerOfTen(digits, exponent - fractionDigits);
    // Every step only multiplies or divides finite positive values, so an overflow anywhere
    // leaves an infinity here.
    if (std::isinf(magnitude)) {
        RejectText(text);
    }
    return negative ? -magnitude : magnitude;
}

} // namespace

double ParseFieldNumber(std::string_view text, char decimalSeparator) {
    long double extended = 0.0L;
    {
        ScopedFloatEnvironment ownEnvironment;
        extended = ReadExtended(text, decimalSeparator);
    }
    // The one step in the caller's environment: a value too small for a double becomes the
    // nearest double (possibly zero); one too large overflows.
    const double value = static_cast<double>(extended);
    if (std::isinf(value)) {
        RaiseFloatError(FloatError::Overflow);
    }
    return value;
}

} // namespace kelvorin
