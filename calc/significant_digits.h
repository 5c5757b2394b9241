#pragma once

// The decimal digits from which FormatFixed2 writes a number.

#include <cstdint>

namespace kelvorin {

inline constexpr int kSignificantDigitCount = 18;

// magnitude ~ Digits x 10^(IntegerDigits - 18), with 10^17 <= Digits < 10^18. IntegerDigits is
// the number of digits before the decimal point: 0 for 0.1 <= magnitude < 1, negative below.
struct SignificantDigits {
    std::uint64_t Digits;
    int IntegerDigits;
};

// The first 18 significant digits of a positive finite double, rounded from its exact binary
// value with ties to even; a rounding that reaches 10^18 gives 10^17 and one more integer digit.
// The same digits as printf's "%.17e".
SignificantDigits EighteenSignificantDigits(double magnitude);

} // namespace kelvorin
