#pragma once

// Characters that a text editor or a terminal may show as something other than a mark on
// the line: a break to a new line, a jump to a tab stop, nothing at all, the start of a
// control sequence, or a change of the direction in which the rest of the line is laid out.
// The results log writes each of them as one blank, so that one record is always one line
// of plain text that reads in the order it was written; the error report does the same with
// words from outside the program.

#include <string>
#include <string_view>

namespace kelvorin {

// The UTF-8 text with every control character (Unicode category Cc: U+0000 to U+001F and
// U+007F to U+009F), the line and paragraph separators U+2028 and U+2029, and the
// bidirectional format characters (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) written as one blank each. Every other byte stays as it is, including bytes that
// are no UTF-8 character.
std::string BlankControlCharacters(std::string_view text);

} // namespace kelvorin
