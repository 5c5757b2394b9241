#include "calc/lens_power.h"

#include "calc/axial_length_range.h"
#include "calc/float_environment.h"
#include "calc/integer_conversion.h"

namespace kelvorin {

namespace {

// The constant of the keratometry term: the extended value nearest to 0.9, not the double.
constexpr long double kKeratometryFactor = 0.9L;
constexpr long double kAxialLengthFactor = 2.5L;
// Above this emmetropic power one dioptre of refraction takes 1.25 D of lens, else 1.0 D.
constexpr double kHighPowerThreshold = 14.0;
constexpr double kHighPowerRefractionFactor = 1.25;
constexpr double kLowPowerRefractionFactor = 1.0;
constexpr long double kGridStep = 0.5L;

long double Extended(double value) {
    return value;
}

// A formula's extended result, stored as a double.
double Stored(long double result) {
    return static_cast<double>(result);
}

// The SRK II length bands, chosen on the rounded hundredths.
long double AdjustedAConstant(long double aConstant, std::int32_t axialLengthHundredths) {
    if (axialLengthHundredths <= 1999) {
        return aConstant + 3.0L;
    }
    if (axialLengthHundredths <= 2099) {
        return aConstant + 2.0L;
    }
    if (axialLengthHundredths <= 2199) {
        return aConstant + 1.0L;
    }
    if (axialLengthHundredths <= 2449) {
        return aConstant;
    }
    return aConstant - 0.5L;
}

// A target power of zero or above brought to the nearest multiple of 0.5 D; a fractional part
// of exactly 0.25 goes down to the whole dioptre, one of exactly 0.75 up to the next.
long double NonNegativeGridPower(double targetPower) {
    const long double whole = static_cast<long double>(TruncateToInt64(targetPower));
    const long double offset = Extended(targetPower) - whole - kGridStep;
    if (offset >= 0.25L) {
        return whole + 1.0L;
    }
    if (offset > -0.25L) {
        return whole + kGridStep;
    }
    return whole;
}

// Negative target powers mirror the positive ones, so a myope's lens is rounded by the same
// rule as a hyperope's.
long double GridPower(double targetPower) {
    if (targetPower < 0.0) {
        return -NonNegativeGridPower(-targetPower);
    }
    return NonNegativeGridPower(targetPower);
}

// From CentralLensPower - 1.0 up in steps of 0.5, each with the refraction it would leave.
void FillLensTable(CalculationState& state) {
    auto& table = state.LensTable;
    table[0].LensPower = Stored(Extended(state.CentralLensPower) - 1.0L);
    for (std::size_t row = 1; row < table.size(); ++row) {
        table[row].LensPower = Stored(Extended(table[row - 1].LensPower) + kGridStep);
    }
    for (LensTableRow& row : table) {
        row.PredictedRefraction = PredictedRefraction(state, row.LensPower);
    }
}

} // namespace

double PredictedRefraction(const CalculationState& state, double lensPower) {
    return Stored((Extended(state.EmmetropicPower) - lensPower) / state.RefractionFactor);
}

void CalculateLensPower(CalculationState& state, const Measurements& eye, char decimalSeparator) {
    state.AxialLengthHundredths = AxialLengthHundredths(eye.AxialLength, decimalSeparator);
    state.K1 = eye.K1;
    state.K2 = eye.K2;
    state.AxialLength = eye.AxialLength;
    state.AConstant = eye.AConstant;
    state.DesiredRefraction = eye.DesiredRefraction;

    // Operands come from the state and results go there, and the flag calls are opaque to the
    // compiler, so no formula moves across them. The costly flags are read only where a later step
    // would turn an error into another: an overflowed emmetropic or target power would meet an
    // infinite refraction or the grid as an invalid operation. Nothing else can overflow or
    // divide by zero, and after the grid every operand is finite.
    ClearFloatErrors();
    state.MeanK = Stored((Extended(state.K1) + state.K2) / 2.0L);
    state.AdjustedAConstant =
        Stored(AdjustedAConstant(state.AConstant, state.AxialLengthHundredths));
    state.EmmetropicPower =
        Stored(Extended(state.AdjustedAConstant) - kKeratometryFactor * state.MeanK -
               kAxialLengthFactor * state.AxialLength);
    state.RefractionFactor = state.EmmetropicPower > kHighPowerThreshold
                                 ? kHighPowerRefractionFactor
                                 : kLowPowerRefractionFactor;
    RaisePendingFloatError();

    state.TargetPower = Stored(Extended(state.EmmetropicPower) -
                               Extended(state.RefractionFactor) * state.DesiredRefraction);
    RaisePendingFloatError();

    state.CentralLensPower = Stored(GridPower(state.TargetPower));
    FillLensTable(state);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the published positional form.
void CalculateLensPower(CalculationState& state, double k1, double k2, double axialLength,
                        double aConstant, double desiredRefraction, char decimalSeparator) {
    CalculateLensPower(state, Measurements{k1, k2, axialLength, aConstant, desiredRefraction},
                       decimalSeparator);
}

} // namespace kelvorin
