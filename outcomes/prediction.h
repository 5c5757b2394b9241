#pragma once

// The refraction that Calc predicts for the lens implanted in an operated eye, and the same
// SRK II model in exact arithmetic for solving the constant.

#include "outcomes/outcome_rows.h"

#include <cstdint>

namespace kelvorin {

// Calc's predicted refraction for the lens implanted, under the A-constant aConstant (in
// hundredths): the field texts read as Calc reads them, the emmetropic power, length band and
// refraction factor of CalculateLensPower and a lens-table row's division, rounded to the
// millionth of a dioptre. The rounding takes away only the last-bit error of the double
// arithmetic (SRK II predictions from the fields' hundredths are multiples of 0.0004 D), so
// that such an error never moves an eye across ±0.25 D or a figure across a half.
std::int64_t CalcPredictionMicro(const OperatedEye& eye, int aConstant);

// The exact emmetropic power less the A-constant, in millionths of a dioptre: the length
// band's correction - 0.9 x mean K - 2.5 x axial length. The emmetropic power moves one for one
// with the A-constant.
std::int64_t ExactPowerLessConstant(const OperatedEye& eye);

} // namespace kelvorin
