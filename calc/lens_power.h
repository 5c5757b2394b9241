#pragma once

// The SRK II regression formula: from the keratometry readings, the axial length, the lens's
// A-constant and the desired refraction to the lens power for emmetropia, the lens power for
// the desired refraction, and a table of five lens powers on the 0.5 D grid with the
// refraction that each would leave.

#include <array>
#include <cstdint>

namespace kelvorin {

struct LensTableRow {
    double LensPower = 0.0;           // D
    double PredictedRefraction = 0.0; // D; negative is myopic
};

// The five measurements of one eye as Calc takes them, by name, so that no two can change
// places on the way to the formula.
struct Measurements {
    double K1 = 0.0;                // D, flattest or first keratometry reading
    double K2 = 0.0;                // D, the other reading
    double AxialLength = 0.0;       // mm
    double AConstant = 0.0;         // the lens maker's (or the surgeon's own) A-constant
    double DesiredRefraction = 0.0; // D, negative for myopia
};

// Every value of the last calculation; each calculation overwrites all of them.
struct CalculationState {
    double K1 = 0.0;                         // D, as entered
    double K2 = 0.0;                         // D, as entered
    double MeanK = 0.0;                      // D
    double AxialLength = 0.0;                // mm, as entered
    std::int32_t AxialLengthHundredths = 0;  // 0.01 mm, rounded ties to even
    double AConstant = 0.0;                  // as entered
    double DesiredRefraction = 0.0;          // D, as entered; negative for myopia
    double AdjustedAConstant = 0.0;          // AConstant corrected for the axial length
    double EmmetropicPower = 0.0;            // D
    double RefractionFactor = 0.0;           // D of lens per D of refraction: 1.25 or 1.0
    double TargetPower = 0.0;                // D, before it is brought to the grid
    double CentralLensPower = 0.0;           // D, a multiple of 0.5; the middle row
    std::array<LensTableRow, 5> LensTable{}; // ascending lens power
};

// Fills every field of the state. Each formula is evaluated in extended precision and stored
// as a double, and the next one starts again from the stored doubles, so the results carry the
// same last-bit errors wherever they run: with 43.00, 43.00, 23.00, 118.20 and -0.50 the
// EmmetropicPower is 22.000000000000004. Target powers below zero are brought to the grid
// like their magnitudes: -4.25 gives -4.0, -4.75 gives -5.0.
//
// An axial length outside 10.00 to 40.00 mm is refused with ERangeError before the state is
// touched (see axial_length_range.h); its message writes the limits with decimalSeparator.
// A floating-point error raises its EMathError at the latest when the target power is brought to
// the grid, and what was computed by then stays in the state; none can arise from values that
// the window's fields hold.
void CalculateLensPower(CalculationState& state, const Measurements& eye, char decimalSeparator);

// The same with the measurements in their order, for the programs that call it so.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): kept as published; new code passes
// Measurements.
void CalculateLensPower(CalculationState& state, double k1, double k2, double axialLength,
                        double aConstant, double desiredRefraction, char decimalSeparator);

// The refraction that a lens of lensPower would leave in the eye of the calculation in state,
// computed as a row of its lens table is: (EmmetropicPower - lensPower) / RefractionFactor in
// extended precision, stored as a double. For the lens that was implanted, whatever its power.
double PredictedRefraction(const CalculationState& state, double lensPower);

} // namespace kelvorin
