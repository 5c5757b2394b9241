#pragma once

// Exact numbers of the outcomes report: every figure is a ratio of integers in millionths of a
// dioptre (or of an A-constant unit), written to the places shown by rounding the exact value,
// a half away from zero. So a figure reads the same however its eyes were summed, and a mean
// error of exactly -0.125 D always shows as -0.13.

#include <string>

namespace kelvorin {

// Sums of squared errors over many eyes pass the range of 64 bits.
__extension__ typedef __int128 Wide;

struct Ratio {
    Wide Numerator = 0;
    Wide Denominator = 1; // above zero

    friend bool operator<(const Ratio& a, const Ratio& b) {
        return a.Numerator * b.Denominator < b.Numerator * a.Denominator;
    }
    friend bool operator==(const Ratio& a, const Ratio& b) {
        return a.Numerator * b.Denominator == b.Numerator * a.Denominator;
    }
};

// Millionths in one unit (one dioptre, one unit of the A-constant).
inline constexpr Wide kMicro = 1'000'000;

// value (in millionths) with the given decimals and a period; a "+" before a value above
// zero when asked. Zero, and what rounds to it, has no sign.
std::string DecimalText(const Ratio& value, int decimals, bool plus = false);

// The square root of value (in millionths squared), written as DecimalText writes.
std::string SquareRootText(const Ratio& squared, int decimals);

// The double nearest to value (in millionths) in one unit, and the square root's, for the CSV.
double ToDouble(const Ratio& value);
double SquareRootToDouble(const Ratio& squared);

// A double as its shortest text that reads back as the same double, with a period.
std::string FullPrecisionText(double value);

} // namespace kelvorin
