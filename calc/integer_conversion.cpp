#include "calc/integer_conversion.h"

#include "calc/float_environment.h"

#include <math.h> // roundevenl and truncl: whole-number rounding independent of the rounding mode

namespace kelvorin {

namespace {

// Both bounds are exact in the 64-bit significand.
constexpr long double kInt64Lowest = -0x1p63L;
constexpr long double kInt64Highest = 0x1p63L - 1.0L;

std::int64_t WholeToInt64(long double whole) {
    // Written so that a NaN fails the test too.
    if (!(whole >= kInt64Lowest && whole <= kInt64Highest)) {
        RaiseFloatError(FloatError::InvalidOperation);
    }
    return static_cast<std::int64_t>(whole);
}

} // namespace

std::int64_t RoundToInt64(long double value) {
    return WholeToInt64(roundevenl(value));
}

std::int64_t TruncateToInt64(long double value) {
    return WholeToInt64(truncl(value));
}

std::int64_t TruncateToInt64(double value) {
    // The same bounds: no double lies strictly between -2^63 - 1 and -2^63.
    if (!(value >= -0x1p63 && value < 0x1p63)) {
        RaiseFloatError(FloatError::InvalidOperation);
    }
    return static_cast<std::int64_t>(value);
}

} // namespace kelvorin
