#include "calc/axial_length_range.h"

#include "base/errors.h"
#include "calc/number_text.h"

namespace kelvorin {

namespace {

constexpr long double kShortestHundredths = 1000.0L;
constexpr long double kLongestHundredths = 4000.0L;

std::string AxialLengthRangeMessage(char decimalSeparator) {
    return "Axial length must be from " +
           FormatFixed2(static_cast<double>(kShortestHundredths / 100.0L), decimalSeparator) +
           " to " +
           FormatFixed2(static_cast<double>(kLongestHundredths / 100.0L), decimalSeparator) + " mm";
}

} // namespace

std::int32_t AxialLengthHundredths(double axialLength, char decimalSeparator) {
    // Rounded to the nearest hundredth, an exact half to the even one (GCC expands roundevenl
    // inline; the library's is slow), and compared before any conversion to an integer, so that an
    // absurd length is refused as a length instead of failing as an invalid operation.
    const long double hundredths =
        __builtin_roundevenl(static_cast<long double>(axialLength) * 100.0L);
    if (!(hundredths >= kShortestHundredths && hundredths <= kLongestHundredths)) {
        throw ERangeError(AxialLengthRangeMessage(decimalSeparator));
    }
    return static_cast<std::int32_t>(hundredths);
}

} // namespace kelvorin
