/*
 * Turns exact ratios of 128-bit integers into decimal text and into doubles. DecimalText and
 * SquareRootText each find a whole number of steps of the last decimal by integer arithmetic and
 * hand it to Placed, which sets the point and the sign. Floating point gives SquareRootText only a
 * first guess, which exact comparisons then correct, so the digits it returns do not depend on a
 * double's rounding.
 */
#include "outcomes/exact_number.h"

#include <charconv>
#include <cmath>

namespace kelvorin {

namespace {

Wide Power10(int places) {
    Wide power = 1;
    for (int i = 0; i < places; ++i) {
        power *= 10;
    }
    return power;
}

std::string WideText(Wide value) {
    if (value == 0) {
        return "0";
    }
    // Digits come out last first, hence the insertion at the front; a negative value would leave
    // the text empty, so callers pass magnitudes.
    std::string digits;
    while (value > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}

// steps (in units of 10^-decimals, not negative) written with its point. Put together from
// parts: GCC 12 warns falsely (-Wrestrict) about inserting into a std::string.
std::string Placed(Wide steps, int decimals, bool negative, bool plus) {
    const std::string digits = WideText(steps);
    const auto places = static_cast<std::size_t>(decimals);
    std::string text;
    if (places == 0) {
        text = digits;
    } else if (digits.size() <= places) {
        // Fills in the zeros between the point and the digits: 5 steps at 2 decimals give "0.05".
        text = "0." + std::string(places - digits.size(), '0') + digits;
    } else {
        text =
            digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
    }
    if (steps == 0) {
        return text;
    }
    return (negative ? "-" : plus ? "+" : "") + text;
}

} // namespace

std::string DecimalText(const Ratio& value, int decimals, bool plus) {
    const bool negative = value.Numerator < 0;
    const Wide magnitude = negative ? -value.Numerator : value.Numerator;
    // steps = floor(magnitude * 10^decimals / (Denominator * kMicro) + 1/2)
    const Wide scale = value.Denominator * kMicro;
    // Adding half a step before the division rounds a half up: -125000 over 1 at 2 decimals gives
    // (25000000 + 1000000) / 2000000 = 13, written -0.13.
    const Wide steps = (2 * magnitude * Power10(decimals) + scale) / (2 * scale);
    return Placed(steps, decimals, negative, plus);
}

std::string SquareRootText(const Ratio& squared, int decimals) {
    // The largest k with (k - 1/2) * 10^-decimals <= sqrt(squared) / kMicro, that is
    // ((2k - 1) * kMicro)^2 * Denominator <= 4 * 10^(2 decimals) * Numerator.
    const Wide target = 4 * Power10(2 * decimals) * squared.Numerator;
    const auto reached = [&](Wide k) {
        const Wide side = (2 * k - 1) * kMicro;
        return side * side * squared.Denominator <= target;
    };
    const double estimate = SquareRootToDouble(squared) * std::pow(10.0, decimals);
    Wide k = static_cast<Wide>(std::llround(estimate));
    // Stops at 0 because reached(0) squares -1 and so answers as reached(1) does.
    while (k > 0 && !reached(k)) {
        --k;
    }
    while (reached(k + 1)) {
        ++k;
    }
    return Placed(k, decimals, false, false);
}

double ToDouble(const Ratio& value) {
    return static_cast<double>(static_cast<long double>(value.Numerator) /
                               static_cast<long double>(value.Denominator) /
                               static_cast<long double>(kMicro));
}

double SquareRootToDouble(const Ratio& squared) {
    const long double inUnits = static_cast<long double>(squared.Numerator) /
                                static_cast<long double>(squared.Denominator) /
                                static_cast<long double>(kMicro * kMicro);
    return static_cast<double>(std::sqrt(inUnits));
}

std::string FullPrecisionText(double value) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room and its error code is not looked at.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return {text, written.ptr};
}

} // namespace kelvorin
