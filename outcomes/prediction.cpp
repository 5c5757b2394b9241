#include "outcomes/prediction.h"

#include "calc/lens_power.h"
#include "calc/number_text.h"

#include <cmath>
#include <cstdlib>

namespace kelvorin {

namespace {

// A value in hundredths as a field of the window shows it, with the comma.
std::string FieldText(int hundredths) {
    const int magnitude = std::abs(hundredths);
    const int fraction = magnitude % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "," +
           (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

double Read(int hundredths) {
    return ParseFieldNumber(FieldText(hundredths), ',');
}

} // namespace

std::int64_t CalcPredictionMicro(const OperatedEye& eye, int aConstant) {
    CalculationState state;
    CalculateLensPower(
        state,
        Measurements{Read(eye.K1), Read(eye.K2), Read(eye.AxialLength), Read(aConstant), 0.0}, ',');
    const double predicted = PredictedRefraction(state, Read(eye.Iol));
    return std::llround(static_cast<long double>(predicted) * 1'000'000.0L);
}

std::int64_t ExactPowerLessConstant(const OperatedEye& eye) {
    // The length band's correction as Calc chooses it: a whole or half number, which the
    // difference of the two doubles comes within far less than a quarter of.
    CalculationState state;
    CalculateLensPower(
        state,
        Measurements{Read(eye.K1), Read(eye.K2), Read(eye.AxialLength), Read(eye.AConstant), 0.0},
        ',');
    const std::int64_t band =
        std::llround((static_cast<long double>(state.AdjustedAConstant) - state.AConstant) * 2.0L) *
        500'000;
    // 0.9 x (K1 + K2) / 2 is 4500 millionths of a dioptre per hundredth of K1 + K2, and
    // 2.5 x the length 25000 per hundredth of a millimetre.
    return band - 4'500 * (static_cast<std::int64_t>(eye.K1) + eye.K2) -
           25'000 * static_cast<std::int64_t>(eye.AxialLength);
}

} // namespace kelvorin
