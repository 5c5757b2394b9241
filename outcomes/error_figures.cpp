#include "outcomes/error_figures.h"

#include <algorithm>
#include <vector>

namespace kelvorin {

namespace {

Wide Magnitude(std::int64_t value) {
    return value < 0 ? -Wide{value} : Wide{value};
}

// The variance with n - 1 of values whose sum and sum of squares are given, all over scale
// (a value is numerator / scale): (n sum x^2 - (sum x)^2) / (n (n - 1) scale^2).
std::optional<Ratio> Variance(Wide n, Wide sum, Wide sumOfSquares, Wide scale) {
    if (n < 2) {
        return std::nullopt;
    }
    return Ratio{n * sumOfSquares - sum * sum, n * (n - 1) * scale * scale};
}

Wide CommonMultiple(Wide a, Wide b) {
    Wide x = a;
    Wide y = b;
    while (y != 0) {
        const Wide rest = x % y;
        x = y;
        y = rest;
    }
    return a / x * b;
}

} // namespace

ErrorFigures FiguresOfErrors(std::span<const std::int64_t> errors) {
    ErrorFigures figures;
    const Wide n = static_cast<Wide>(errors.size());
    figures.Eyes = errors.size();
    Wide sum = 0;
    Wide sumOfSquares = 0;
    Wide sumOfMagnitudes = 0;
    std::vector<Wide> magnitudes;
    magnitudes.reserve(errors.size());
    for (const std::int64_t error : errors) {
        sum += error;
        sumOfSquares += Wide{error} * error;
        magnitudes.push_back(Magnitude(error));
        sumOfMagnitudes += magnitudes.back();
        for (std::size_t limit = 0; limit < kWithinLimits.size(); ++limit) {
            figures.Within[limit] += magnitudes.back() <= kWithinLimits[limit];
        }
    }
    std::sort(magnitudes.begin(), magnitudes.end());
    const std::size_t count = magnitudes.size();
    figures.Mean = {sum, n};
    figures.Variance = Variance(n, sum, sumOfSquares, 1);
    figures.MeanAbsolute = {sumOfMagnitudes, n};
    figures.MedianAbsolute = {magnitudes[(count - 1) / 2] + magnitudes[count / 2], 2};
    figures.LargestAbsolute = {magnitudes.back(), 1};
    return figures;
}

Spread SpreadOf(std::span<const Ratio> values) {
    // On a common denominator, the values are whole numbers: the back-calculated constants
    // have the denominators 1, 4 and 5.
    Wide common = 1;
    for (const Ratio& value : values) {
        common = CommonMultiple(common, value.Denominator);
    }
    Wide sum = 0;
    Wide sumOfSquares = 0;
    for (const Ratio& value : values) {
        const Wide whole = value.Numerator * (common / value.Denominator);
        sum += whole;
        sumOfSquares += whole * whole;
    }
    const Wide n = static_cast<Wide>(values.size());
    return {Ratio{sum, n * common}, Variance(n, sum, sumOfSquares, common)};
}

} // namespace kelvorin
