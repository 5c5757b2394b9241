// FormatFixed2 against an exact reference on many doubles below 10^4 in magnitude. There the
// text is the value rounded, half away from zero, at the second decimal below 100, the first
// below 1000 and the units below 10 000 (two decimals, never more than four significant
// digits), computed here exactly on the double's binary value.

#include "calc/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

__extension__ using Wide = unsigned __int128; // exact products of a 53-bit significand and 10^2

std::string ReferenceText(double value, char decimalSeparator) {
    const double magnitude = std::fabs(value);
    const int decimals = magnitude < 100.0 ? 2 : magnitude < 1000.0 ? 1 : 0;

    // magnitude = significand * 2^exponent exactly, the significand an integer below 2^53.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent; // positive for every magnitude below 2^53

    // units = magnitude * 10^decimals, rounded half away from zero, in exact integers.
    Wide scaled = significand;
    for (int i = 0; i < decimals; ++i) {
        scaled *= 10;
    }
    Wide units = 0;
    if (magnitude != 0.0 && shift < 128) {
        const Wide whole = scaled >> shift;
        const Wide remainder = scaled - (whole << shift);
        units = whole + (remainder >= (Wide{1} << (shift - 1)) ? 1 : 0);
    } // else below 2^-75, far below any half

    if (units == 0) {
        return std::string("0") + decimalSeparator + "00";
    }
    const std::string sign = value < 0 ? "-" : "";
    if (decimals == 0 && units >= 10000) {
        return sign + "1E04";
    }
    std::string digits = std::to_string(static_cast<std::uint64_t>(units));
    const int length = static_cast<int>(digits.size());
    digits.insert(0, static_cast<std::size_t>(decimals + 1 - std::min(length, decimals + 1)), '0');
    const std::string integerPart = digits.substr(0, digits.size() - decimals);
    std::string decimalPart = digits.substr(digits.size() - decimals);
    decimalPart.resize(2, '0');
    return sign + integerPart + decimalSeparator + decimalPart;
}

// Uniform magnitudes, log-uniform magnitudes, and the doubles around decimal halves at the
// place where each magnitude is rounded, where a wrong digit would show first.
std::vector<double> SampleValues() {
    std::mt19937_64 generator(20240611);
    std::uniform_real_distribution<double> uniform(0.0, 10000.0);
    std::uniform_real_distribution<double> logMagnitude(-6.0, 4.0);
    std::uniform_int_distribution<int> place(0, 2);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::bernoulli_distribution negative(0.5);

    std::vector<double> values;
    auto add = [&](double magnitude) {
        if (magnitude < 10000.0) {
            values.push_back(negative(generator) ? -magnitude : magnitude);
        }
    };
    for (int i = 0; i < 50000; ++i) {
        add(uniform(generator));
        add(std::pow(10.0, logMagnitude(generator)));
    }
    for (int i = 0; i < 100000; ++i) {
        const int decimals = place(generator); // 2 below 100, 1 below 1000, 0 below 10 000
        const double limit = decimals == 2 ? 100.0 : decimals == 1 ? 1000.0 : 10000.0;
        const double step = std::pow(10.0, -decimals);
        const auto count = static_cast<std::int64_t>(limit / step);
        const auto whole = std::uniform_int_distribution<std::int64_t>(0, count - 1)(generator);
        double near = (static_cast<double>(whole) + 0.5) * step;
        for (int k = ulps(generator); k != 0; k += k > 0 ? -1 : 1) {
            near = std::nextafter(near, k > 0 ? 1e300 : 0.0);
        }
        add(near);
    }
    return values;
}

TEST(FormatFixed2Reference, AgreesWithExactRoundingOfTheDouble) {
    const std::vector<double> values = SampleValues();
    ASSERT_GT(values.size(), 190000u);
    std::size_t failures = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const char separator = i % 2 == 0 ? ',' : '.';
        const std::string expected = ReferenceText(values[i], separator);
        const std::string written = FormatFixed2(values[i], separator);
        if (written != expected && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << values[i] << std::defaultfloat << " (" << values[i]
                          << ") wrote " << written << ", expected " << expected;
        }
    }
    EXPECT_EQ(failures, 0u);
}

} // namespace
} // namespace kelvorin
