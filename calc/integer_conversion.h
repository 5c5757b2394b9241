#pragma once

// The conversion to a signed 64-bit integer that the lens arithmetic uses. A value outside
// the 64-bit range, or not a number, is an invalid operation (EInvalidOp).

#include <cstdint>

namespace kelvorin {

// Toward zero: 22.99 gives 22, -4.25 gives -4, -0.4 gives 0. Truncated by the SSE unit,
// without switching the x87 rounding, which is costly and erratic on some processors.
std::int64_t TruncateToInt64(double value);

} // namespace kelvorin
