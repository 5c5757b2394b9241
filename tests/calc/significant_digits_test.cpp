// EighteenSignificantDigits against glibc's printf "%.17e", which rounds the exact binary value
// with ties to even, on doubles over the whole positive range.

#include "calc/significant_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

std::string Printed(double magnitude) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", magnitude);
    return text;
}

// The same digits written as printf writes them.
std::string Written(SignificantDigits significant) {
    const std::string digits = std::to_string(significant.Digits);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%+03d", significant.IntegerDigits - 1);
    return digits.substr(0, 1) + "." + digits.substr(1) + exponent;
}

std::vector<double> SampleMagnitudes() {
    std::mt19937_64 generator(7031);
    std::vector<double> values;
    values.reserve(100000);
    // Any finite positive double, subnormals included.
    std::uniform_int_distribution<std::uint64_t> anyBits(1, 0x7fefffffffffffff);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::bit_cast<double>(anyBits(generator)));
    }
    // Around every power of ten and the ends of the range, a few ulps either side.
    std::vector<double> centres = {1e-5, 0x1p53, std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::max()};
    for (int exponent = -20; exponent <= 20; ++exponent) {
        centres.push_back(std::pow(10.0, exponent));
    }
    for (double centre : centres) {
        double below = centre;
        double above = centre;
        for (int step = 0; step < 4; ++step) {
            values.push_back(below);
            if (std::isfinite(above)) {
                values.push_back(above);
            }
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
        }
    }
    // Integers times 2^-j: their decimal expansions end after j decimals with a 5, and where
    // the expansion has 19 significant digits the 18th is decided by a tie.
    std::uniform_int_distribution<std::uint64_t> significand(std::uint64_t{1} << 52,
                                                             (std::uint64_t{1} << 53) - 1);
    for (int j = 0; j <= 75; ++j) {
        for (int i = 0; i < 1000; ++i) {
            values.push_back(std::ldexp(static_cast<double>(significand(generator)), -j));
        }
    }
    values.push_back(123456789012345.0625); // 19 digits, tie, 18th digit even: stays
    values.push_back(123456789012345.1875); // 19 digits, tie, 18th digit odd: goes up
    return values;
}

TEST(EighteenSignificantDigits, AgreeWithPrintf) {
    std::size_t failures = 0;
    for (double magnitude : SampleMagnitudes()) {
        const std::string expected = Printed(magnitude);
        const std::string written = Written(EighteenSignificantDigits(magnitude));
        if (written != expected && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << magnitude << ": " << written << ", printf "
                          << expected;
        }
    }
    EXPECT_EQ(failures, 0u);
}

} // namespace
} // namespace kelvorin
