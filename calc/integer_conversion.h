#pragma once

// The two conversions from an extended value to a signed 64-bit integer that the lens
// arithmetic uses. A value outside the 64-bit range, or not a number, is an invalid operation
// (EInvalidOp).

#include <cstdint>

namespace kelvorin {

// To the nearest integer, an exact half to the even neighbour: 2.5 gives 2, 3.5 gives 4,
// -2.5 gives -2.
std::int64_t RoundToInt64(long double value);

// Toward zero: 22.99 gives 22, -4.25 gives -4, -0.4 gives 0. A double is truncated by the SSE
// unit, without switching the x87 rounding, which is costly and erratic on some processors.
std::int64_t TruncateToInt64(long double value);
std::int64_t TruncateToInt64(double value);

} // namespace kelvorin
