#pragma once

// The axial lengths that the SRK II length bands cover: 10.00 to 40.00 mm after rounding to
// hundredths of a millimetre. A lens power computed from a length outside them would look
// plausible for an impossible eye, so the calculation refuses such a length.

#include <cstdint>

namespace kelvorin {

// The length in hundredths of a millimetre: the extended product with 100, rounded ties to even.
// Outside the bands (not a number included) throws ERangeError "Axial length must be from 10,00
// to 40,00 mm", the limits written by FormatFixed2 with the separator.
std::int32_t AxialLengthHundredths(double axialLength, char decimalSeparator);

} // namespace kelvorin
