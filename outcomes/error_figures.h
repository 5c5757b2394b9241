#pragma once

// The figures of the protocols for studying a formula's accuracy, from the prediction errors of
// a set of eyes (the refraction found less the one predicted): the mean error (ME), its standard
// deviation (SD, with n - 1), the mean and median absolute error (MAE, MedAE), the largest
// absolute error and how many eyes lie within ±0.25, ±0.50, ±0.75 and ±1.00 D, limits included.

#include "outcomes/exact_number.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kelvorin {

inline constexpr std::array<std::int64_t, 4> kWithinLimits = {250'000, 500'000, 750'000, 1'000'000};

struct ErrorFigures {
    std::size_t Eyes = 0;
    Ratio Mean;                    // millionths of a dioptre
    std::optional<Ratio> Variance; // millionths squared; none for one eye
    Ratio MeanAbsolute;
    Ratio MedianAbsolute;
    Ratio LargestAbsolute;
    std::array<std::size_t, 4> Within{}; // eyes within each of kWithinLimits
};

// errors in millionths of a dioptre; not empty.
ErrorFigures FiguresOfErrors(std::span<const std::int64_t> errors);

// The mean and SD of exact values in millionths (the back-calculated constants), as the same
// ratios; values not empty.
struct Spread {
    Ratio Mean;
    std::optional<Ratio> Variance;
};
Spread SpreadOf(std::span<const Ratio> values);

} // namespace kelvorin
