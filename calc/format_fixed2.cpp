#include "calc/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kelvorin {

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kMostKeptDigits = 4;
constexpr int kDecimals = 2;
// From a decimal exponent above this on, the exponent form is written.
constexpr int kLargestFixedIntegerDigits = 4;

// The magnitude as D x 10^(N - 18): D the 18 significant digits, N the number of digits
// before the decimal point (0 for 0.1 <= m < 1, negative below).
struct DigitString {
    std::array<char, kSignificantDigits> digits;
    int integerDigits;
};

// std::to_chars with a precision rounds the exact binary value of the double, ties to even,
// as printf's "%.17e" does; a rounding that reaches 10^18 already comes back as
// "1.000...e+N".
DigitString EighteenDigits(double magnitude) {
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    // buffer: "d.ddddddddddddddddde+XX" (or "e-XX", "e+XXX")
    DigitString result{};
    result.digits[0] = buffer[0];
    std::copy_n(buffer.data() + 2, kSignificantDigits - 1, result.digits.begin() + 1);
    const char* exponentText = buffer.data() + kSignificantDigits + 2;
    if (*exponentText == '+') {
        ++exponentText;
    }
    int exponent = 0;
    std::from_chars(exponentText, written.ptr, exponent);
    result.integerDigits = exponent + 1;
    return result;
}

std::string ZeroText(char decimalSeparator) {
    return std::string("0") + decimalSeparator + std::string(kDecimals, '0');
}

// Integer part, separator, two decimals.
void AppendFixedForm(std::string& text, std::string_view kept, int integerDigits,
                     char decimalSeparator) {
    if (integerDigits <= 0) {
        text += '0';
    } else {
        for (int place = 0; place < integerDigits; ++place) {
            text += place < static_cast<int>(kept.size()) ? kept[place] : '0';
        }
    }
    text += decimalSeparator;
    // Zeros for the places between the point and the first kept digit, then the kept digits
    // that the integer part did not take; those always end by the second decimal.
    std::string decimals(std::min(std::max(-integerDigits, 0), kDecimals), '0');
    const std::size_t inIntegerPart = std::max(integerDigits, 0);
    if (inIntegerPart < kept.size()) {
        decimals += kept.substr(inIntegerPart);
    }
    decimals.resize(kDecimals, '0');
    text += decimals;
}

// First digit, the separator and the other digits if any, "E", exponent of two digits at least.
void AppendExponentForm(std::string& text, std::string_view kept, int integerDigits,
                        char decimalSeparator) {
    text += kept[0];
    if (kept.size() > 1) {
        text += decimalSeparator;
        text += kept.substr(1);
    }
    text += 'E';
    const std::string exponent = std::to_string(integerDigits - 1);
    if (exponent.size() < 2) {
        text += '0';
    }
    text += exponent;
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

    const DigitString digitString = EighteenDigits(std::fabs(value));
    int integerDigits = digitString.integerDigits;
    const int keptCount = std::min(integerDigits + kDecimals, kMostKeptDigits);
    if (keptCount < 0) {
        return ZeroText(decimalSeparator);
    }

    // Round at digit keptCount, looking at the next digit only: a half goes away from zero.
    std::array<char, kMostKeptDigits> keptDigits{};
    std::copy_n(digitString.digits.begin(), keptCount, keptDigits.begin());
    std::string_view kept(keptDigits.data(), keptCount);
    if (digitString.digits[keptCount] >= '5') {
        int place = keptCount - 1;
        while (place >= 0 && keptDigits[place] == '9') {
            keptDigits[place--] = '0';
        }
        if (place >= 0) {
            ++keptDigits[place];
        } else {
            // Carried out of the first digit (or nothing was kept): one digit more.
            keptDigits[0] = '1';
            kept = std::string_view(keptDigits.data(), 1);
            ++integerDigits;
        }
    }
    while (!kept.empty() && kept.back() == '0') {
        kept.remove_suffix(1);
    }
    if (kept.empty()) {
        return ZeroText(decimalSeparator);
    }

    std::string text;
    if (value < 0) {
        text += '-';
    }
    if (integerDigits > kLargestFixedIntegerDigits) {
        AppendExponentForm(text, kept, integerDigits, decimalSeparator);
    } else {
        AppendFixedForm(text, kept, integerDigits, decimalSeparator);
    }
    return text;
}

} // namespace kelvorin
