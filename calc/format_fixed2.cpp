#include "calc/number_text.h"
#include "calc/significant_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace kelvorin {

namespace {

constexpr int kMostKeptDigits = 4;
constexpr int kDecimals = 2;
// From more integer digits than this on, the exponent form is written.
constexpr int kLargestFixedIntegerDigits = 4;

constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The digits that stay of the 18 as one integer: rounded at the last of them by the next digit
// alone, so that a half goes away from zero, and with trailing zeros dropped. Count is 0 when
// nothing stays: the value rounds to zero.
struct KeptDigits {
    std::uint64_t Value;
    int Count;
    int IntegerDigits;
};

KeptDigits KeepDigits(SignificantDigits significant, int keptCount) {
    const std::uint64_t withNextDigit =
        significant.Digits / kPowersOfTen[kSignificantDigitCount - keptCount - 1];
    KeptDigits kept{withNextDigit / 10, keptCount, significant.IntegerDigits};
    if (withNextDigit % 10 >= 5) {
        ++kept.Value;
        if (kept.Value == kPowersOfTen[kept.Count]) {
            // Carried out of the first digit (or nothing was kept): one digit more.
            kept = {1, 1, kept.IntegerDigits + 1};
        }
    }
    while (kept.Count > 0 && kept.Value % 10 == 0) {
        kept.Value /= 10;
        --kept.Count;
    }
    return kept;
}

// The text is put together here and copied into a string once: the longest is "-1,798E308".
class TextBuffer {
public:
    void Append(char character) { chars_[size_++] = character; }
    void AppendNumber(std::uint64_t number) {
        size_ = std::to_chars(chars_.data() + size_, chars_.data() + chars_.size(), number).ptr -
                chars_.data();
    }
    std::string Text() const { return {chars_.data(), size_}; }

private:
    std::array<char, 32> chars_{};
    std::size_t size_ = 0;
};

// The kept digits, followed by zeros up to the second decimal, make the value in hundredths:
// its integer part is the integer part of the text ("0" when there is none), and its last two
// digits are the decimals, leading zeros included.
void AppendFixedForm(TextBuffer& text, KeptDigits kept, char decimalSeparator) {
    const int zerosToSecondDecimal = kept.IntegerDigits + kDecimals - kept.Count;
    const std::uint64_t hundredths = kept.Value * kPowersOfTen[zerosToSecondDecimal];
    text.AppendNumber(hundredths / 100);
    text.Append(decimalSeparator);
    text.Append(static_cast<char>('0' + hundredths / 10 % 10));
    text.Append(static_cast<char>('0' + hundredths % 10));
}

// First digit, the separator and the other digits if any, "E", exponent of two digits at least.
void AppendExponentForm(TextBuffer& text, KeptDigits kept, char decimalSeparator) {
    std::array<char, kMostKeptDigits> digits{};
    std::to_chars(digits.data(), digits.data() + digits.size(), kept.Value);
    text.Append(digits[0]);
    if (kept.Count > 1) {
        text.Append(decimalSeparator);
        for (int place = 1; place < kept.Count; ++place) {
            text.Append(digits[place]);
        }
    }
    text.Append('E');
    const int exponent = kept.IntegerDigits - 1;
    if (exponent < 10) {
        text.Append('0');
    }
    text.AppendNumber(exponent);
}

std::string ZeroText(char decimalSeparator) {
    return {'0', decimalSeparator, '0', '0'};
}

} // namespace

std::string FormatFixed2(double value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    if (value == 0.0) {
        return ZeroText(decimalSeparator);
    }

    const SignificantDigits significant = EighteenSignificantDigits(std::fabs(value));
    // Two decimals, but never more than four significant digits.
    const int keptCount = std::min(significant.IntegerDigits + kDecimals, kMostKeptDigits);
    if (keptCount < 0) {
        return ZeroText(decimalSeparator);
    }
    const KeptDigits kept = KeepDigits(significant, keptCount);
    if (kept.Count == 0) {
        return ZeroText(decimalSeparator); // a negative value that rounds to zero loses its sign
    }

    TextBuffer text;
    if (value < 0) {
        text.Append('-');
    }
    if (kept.IntegerDigits > kLargestFixedIntegerDigits) {
        AppendExponentForm(text, kept, decimalSeparator);
    } else {
        AppendFixedForm(text, kept, decimalSeparator);
    }
    return text.Text();
}

} // namespace kelvorin
