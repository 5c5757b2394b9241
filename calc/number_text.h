#pragma once

// The two conversions between the texts of the window and doubles, with the decimal separator
// of the regional settings in force. Neither knows a thousands separator.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvorin {

// Reads a field text such as "43,00", "-0,5 " or "  ,  " (an emptied field, which reads 0).
// Grammar: blanks (spaces only), one optional sign, integer digits, then optionally the
// separator and fraction digits (at least a digit or the separator must stand), then
// optionally "E" or "e", an optional sign and exponent digits, then blanks. The digits are
// accumulated and scaled in extended precision and rounded once to a double, so every text of
// at most five digits without an exponent reads as the double nearest to its decimal value.
// Throws EConvertError "'<text>' is not a valid floating point value" for any other text, and
// for one whose extended value overflows. The extended arithmetic runs in an environment of its
// own (see ScopedFloatEnvironment), so none of its errors reaches the caller; only the final
// rounding to a double can raise one: EOverflow for a value beyond the range of a double.
double ParseFieldNumber(std::string_view text, char decimalSeparator);

// Writes a result such as "22,63" or "-0,40": two decimals but never more than four
// significant digits, a half going away from zero; "1E04" style once the value rounds to
// 10 000 or more; "NAN", "INF", "-INF"; zero, or a value that rounds to zero, without a sign.
// Never fails; the text holds no blank.
std::string FormatFixed2(double value, char decimalSeparator);

// The same text written from out on, for a caller that puts several texts together without a
// string for each; returns its end, at most kLongestFixed2Text characters on ("-1,798E308").
inline constexpr std::size_t kLongestFixed2Text = 10;
char* FormatFixed2(double value, char decimalSeparator, char* out);

} // namespace kelvorin
