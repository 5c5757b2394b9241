#include "calc/significant_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>

namespace kelvorin {

namespace {

__extension__ using Wide = unsigned __int128;

// The exact path covers 10^-5 <= magnitude < 2^53: there the magnitude is a 53-bit integer
// times 2^-shift with 0 <= shift <= 70, and scaled by 10^(18 - N) <= 10^22 it stays below
// 2^127, so every step is exact in 128-bit integers.
constexpr double kExactPathLowest = 1e-5;
constexpr double kExactPathLimit = 0x1p53;
constexpr int kLowestIntegerDigits = -4;

constexpr std::array<Wide, 23> kPowersOfTen = [] {
    std::array<Wide, 23> powers{};
    Wide power = 1;
    for (Wide& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// For -5 <= k <= 15, the smallest double not below 10^k: the powers from 10^0 up are
// exact, and the nearest doubles to 10^-1 ... 10^-5 all lie above their powers. So a double is
// at least 10^k exactly when it is at least its entry.
constexpr std::array<double, 21> kPowerOfTenThresholds = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,
                                                          1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                          1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// N, the number of digits before the decimal point, for a magnitude on the exact path.
int IntegerDigits(double magnitude) {
    const auto powersNotAbove =
        std::upper_bound(kPowerOfTenThresholds.begin(), kPowerOfTenThresholds.end(), magnitude) -
        kPowerOfTenThresholds.begin();
    return static_cast<int>(powersNotAbove) + kLowestIntegerDigits - 1;
}

SignificantDigits ExactDigits(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t significand =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52); // magnitude = significand / 2^shift

    const int integerDigits = IntegerDigits(magnitude);
    const Wide scaled = Wide{significand} * kPowersOfTen[kSignificantDigitCount - integerDigits];
    Wide whole = scaled >> shift; // 10^17 <= whole < 10^18, since N is exact

    // Round to nearest, ties to even, on the bits shifted out.
    if (shift > 0) {
        const Wide remainder = scaled - (whole << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (remainder > half || (remainder == half && (whole & 1) != 0)) {
            ++whole;
        }
    }
    // The rounding never reaches 10^18 here: that would need a double within 5 x 10^-19
    // (relative) below a power of ten, and the doubles nearest to the powers of ten in this
    // range are at least 10^-17 away.
    return {static_cast<std::uint64_t>(whole), integerDigits};
}

// Every other double: std::to_chars with a precision rounds the exact binary value with ties to
// even, as printf does, and writes "d.ddddddddddddddddde+XX".
SignificantDigits PrintedDigits(double magnitude) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, kSignificantDigitCount - 1)
                         .ptr;
    std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int place = 2; place <= kSignificantDigitCount; ++place) {
        digits = digits * 10 + static_cast<std::uint64_t>(text[place] - '0');
    }
    const char* exponentText = text.data() + kSignificantDigitCount + 2;
    if (*exponentText == '+') {
        ++exponentText;
    }
    int exponent = 0;
    std::from_chars(exponentText, end, exponent);
    return {digits, exponent + 1};
}

} // namespace

SignificantDigits EighteenSignificantDigits(double magnitude) {
    if (magnitude >= kExactPathLowest && magnitude < kExactPathLimit) {
        return ExactDigits(magnitude);
    }
    return PrintedDigits(magnitude);
}

} // namespace kelvorin
