#include "calc/integer_conversion.h"

#include "calc/float_environment.h"

namespace kelvorin {

std::int64_t TruncateToInt64(double value) {
    // -2^63 is the lowest int64 and a double; 2^63 is one above the highest.
    if (!(value >= -0x1p63 && value < 0x1p63)) {
        RaiseFloatError(FloatError::InvalidOperation);
    }
    return static_cast<std::int64_t>(value);
}

} // namespace kelvorin
