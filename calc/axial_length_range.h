#pragma once

// The axial lengths that the SRK II length bands cover: 10.00 to 40.00 mm after rounding to
// hundredths of a millimetre. A lens power computed from a length outside them would look
// plausible for an impossible eye, so the calculation refuses such a length.

#include <string>

namespace kelvorin {

// Whether the length, rounded to hundredths exactly as the calculation rounds it (the extended
// product with 100, ties to even), lies within the bands. Not a number lies outside.
bool IsAxialLengthInRange(double axialLength);

// "Axial length must be from 10,00 to 40,00 mm", the limits written by FormatFixed2 with the
// separator.
std::string AxialLengthRangeMessage(char decimalSeparator);

// Throws ERangeError with AxialLengthRangeMessage for a length outside the bands.
void CheckAxialLengthInRange(double axialLength, char decimalSeparator);

} // namespace kelvorin
