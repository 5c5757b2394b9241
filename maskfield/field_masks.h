#pragma once

// The edit masks of the window's five number fields, in the mask language of MaskModel. The
// window builds its fields from these, and the tests that type into the fields or read every
// text a field can hold use the same ones, so a changed mask is tested as it is.

namespace kelvorin {

// K1 and K2 in dioptres, and the axial length in millimetres: two digits, the comma, two digits.
inline constexpr const char* kKeratometryMask = "!99,99;1; ";
inline constexpr const char* kAxialLengthMask = "!99,99;1; ";
// The lens's A-constant: three digits, the comma, two digits.
inline constexpr const char* kAConstantMask = "!999,99;1; ";
// The desired refraction in dioptres: a sign or a digit, a digit, the comma, two digits.
inline constexpr const char* kRefractionMask = "!#9,99;1; ";

} // namespace kelvorin
