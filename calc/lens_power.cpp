#include "calc/lens_power.h"

#include "calc/axial_length_range.h"
#include "calc/float_environment.h"
#include "calc/integer_conversion.h"

#include <cmath>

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

// Stores a formula's extended result as a double, then raises what the formula raised. The
// store goes to the caller's state before the opaque check, and the next formula loads its
// operands from the state after it, so each check sees exactly its own formula.
template <typename Field> void Store(Field& field, Field result) {
    field = result;
    RaisePendingFloatError();
}

void StoreFormula(double& field, long double result) {
    Store(field, static_cast<double>(result));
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

void FillLensTable(CalculationState& state) {
    auto& table = state.LensTable;
    StoreFormula(table[0].LensPower, Extended(state.CentralLensPower) - 1.0L);
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (row > 0) {
            StoreFormula(table[row].LensPower, Extended(table[row - 1].LensPower) + kGridStep);
        }
        StoreFormula(table[row].PredictedRefraction,
                     (Extended(state.EmmetropicPower) - table[row].LensPower) /
                         state.RefractionFactor);
    }
}

} // namespace

void CalculateLensPower(CalculationState& state, double k1, double k2, double axialLength,
                        double aConstant, double desiredRefraction, char decimalSeparator) {
    CheckAxialLengthInRange(axialLength, decimalSeparator);
    ClearFloatErrors();

    state.K1 = k1;
    state.K2 = k2;
    state.AxialLength = axialLength;
    state.AConstant = aConstant;
    state.DesiredRefraction = desiredRefraction;
    StoreFormula(state.MeanK, (Extended(state.K1) + state.K2) / 2.0L);
    Store(state.AxialLengthHundredths,
          static_cast<std::int32_t>(RoundToInt64(Extended(state.AxialLength) * 100.0L)));
    StoreFormula(state.AdjustedAConstant,
                 AdjustedAConstant(state.AConstant, state.AxialLengthHundredths));
    StoreFormula(state.EmmetropicPower, Extended(state.AdjustedAConstant) -
                                            kKeratometryFactor * state.MeanK -
                                            kAxialLengthFactor * state.AxialLength);
    Store(state.RefractionFactor, state.EmmetropicPower > kHighPowerThreshold
                                      ? kHighPowerRefractionFactor
                                      : kLowPowerRefractionFactor);
    StoreFormula(state.TargetPower, Extended(state.EmmetropicPower) -
                                        Extended(state.RefractionFactor) * state.DesiredRefraction);
    StoreFormula(state.CentralLensPower, GridPower(state.TargetPower));
    FillLensTable(state);
}

void CalculateLensPower(CalculationState& state, double k1, double k2, double axialLength,
                        double aConstant, double desiredRefraction) {
    CalculateLensPower(state, k1, k2, axialLength, aConstant, desiredRefraction, ',');
}

} // namespace kelvorin
