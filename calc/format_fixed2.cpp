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
// A smaller magnitude, zero included, has at most -3 integer digits and keeps none, not even the
// one that rounds the second decimal. (The double 1e-3 lies just above 10^-3.)
constexpr double kSmallestWithKeptDigits = 1e-3;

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

// Writes the text from out on, with room up to end; each call returns the end of the text so far.
struct TextWriter {
    char* Append(char character) { return Append({&character, 1}); }
    char* Append(std::string_view text) { return out = std::copy(text.begin(), text.end(), out); }
    char* AppendNumber(std::uint64_t value) { return out = std::to_chars(out, end, value).ptr; }
    char* AppendZero(char decimalSeparator) {
        const std::array zero = {'0', decimalSeparator, '0', '0'};
        return Append({zero.data(), zero.size()});
    }

    char* out;
    char* end;
};

// The kept digits, followed by zeros up to the second decimal, make the value in hundredths:
// its integer part is the integer part of the text ("0" when there is none), and its last two
// digits are the decimals, leading zeros included.
char* AppendFixedForm(TextWriter& text, KeptDigits kept, char decimalSeparator) {
    const int zerosToSecondDecimal = kept.IntegerDigits + kDecimals - kept.Count;
    const std::uint64_t hundredths = kept.Value * kPowersOfTen[zerosToSecondDecimal];
    text.AppendNumber(hundredths / 100);
    text.Append(decimalSeparator);
    text.Append(static_cast<char>('0' + hundredths / 10 % 10));
    return text.Append(static_cast<char>('0' + hundredths % 10));
}

// First digit, the separator and the other digits if any, "E", exponent of two digits at least.
char* AppendExponentForm(TextWriter& text, KeptDigits kept, char decimalSeparator) {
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
    return text.AppendNumber(exponent);
}

} // namespace

char* FormatFixed2(double value, char decimalSeparator, char* out) {
    TextWriter text{out, out + kLongestFixed2Text};
    if (std::isnan(value)) {
        return text.Append("NAN");
    }
    if (std::isinf(value)) {
        return text.Append(value > 0 ? "INF" : "-INF");
    }
    if (std::fabs(value) < kSmallestWithKeptDigits) {
        return text.AppendZero(decimalSeparator);
    }

    const SignificantDigits significant = EighteenSignificantDigits(std::fabs(value));
    // Two decimals, but never more than four significant digits.
    const int keptCount = std::min(significant.IntegerDigits + kDecimals, kMostKeptDigits);
    const KeptDigits kept = KeepDigits(significant, keptCount);
    if (kept.Count == 0) {
        // A negative value that rounds to zero loses its sign.
        return text.AppendZero(decimalSeparator);
    }

    if (value < 0) {
        text.Append('-');
    }
    if (kept.IntegerDigits > kLargestFixedIntegerDigits) {
        return AppendExponentForm(text, kept, decimalSeparator);
    }
    return AppendFixedForm(text, kept, decimalSeparator);
}

std::string FormatFixed2(double value, char decimalSeparator) {
    std::array<char, kLongestFixed2Text> text;
    return {text.data(), FormatFixed2(value, decimalSeparator, text.data())};
}

} // namespace kelvorin
