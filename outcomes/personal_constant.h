#pragma once

// The personal A-constant: the A for which the mean prediction error of a set of eyes is zero,
// solved exactly on SRK II's piecewise-linear mean error.
//
// Every eye's emmetropic power is A + its own power less the constant, so its predicted
// refraction rises with A by 1 / factor, and its error falls as much. Where an eye's emmetropic
// power passes 14 D its factor goes from 1.0 to 1.25 and its predicted refraction jumps, so the
// mean error is a falling line in each stretch between such steps, with a jump at each. Its
// zeros are the zeros of those lines inside their stretches and the steps where the jump goes
// over zero (or onto it).

#include "outcomes/exact_number.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kelvorin {

struct SolvedEye {
    std::int64_t PowerLessConstant = 0; // millionths of a dioptre: EP - A, exactly
    std::int64_t Iol = 0;               // millionths of a dioptre
    std::int64_t Refraction = 0;        // millionths of a dioptre, found after surgery
};

struct ConstantZero {
    Ratio Constant; // in millionths of a unit of A
    // The mean error jumps over zero here: an eye's emmetropic power is 14 D at this A.
    bool OnStep = false;
};

struct PersonalConstant {
    // The zero nearest to the mean of the constants used (the lower of two as near).
    ConstantZero Chosen;
    // All zeros, ascending, the chosen one among them.
    std::vector<ConstantZero> Zeros;
};

// eyes must not be empty; near is the mean of the constants used, in millionths.
PersonalConstant SolvePersonalConstant(std::span<const SolvedEye> eyes, const Ratio& near);

} // namespace kelvorin
