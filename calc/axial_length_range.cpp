#include "calc/axial_length_range.h"

#include "base/errors.h"
#include "calc/number_text.h"

#include <math.h> // roundevenl

namespace kelvorin {

namespace {

constexpr long double kShortestHundredths = 1000.0L;
constexpr long double kLongestHundredths = 4000.0L;

} // namespace

bool IsAxialLengthInRange(double axialLength) {
    // Compared before any conversion to an integer, so that an absurd length is refused as a
    // length instead of failing as an invalid operation.
    const long double hundredths = roundevenl(static_cast<long double>(axialLength) * 100.0L);
    return hundredths >= kShortestHundredths && hundredths <= kLongestHundredths;
}

std::string AxialLengthRangeMessage(char decimalSeparator) {
    return "Axial length must be from " +
           FormatFixed2(static_cast<double>(kShortestHundredths / 100.0L), decimalSeparator) +
           " to " +
           FormatFixed2(static_cast<double>(kLongestHundredths / 100.0L), decimalSeparator) + " mm";
}

void CheckAxialLengthInRange(double axialLength, char decimalSeparator) {
    if (!IsAxialLengthInRange(axialLength)) {
        throw ERangeError(AxialLengthRangeMessage(decimalSeparator));
    }
}

} // namespace kelvorin
