#pragma once

// Characters that a text editor or a terminal may show as something other than a mark on
// the line: a break to a new line, a jump to a tab stop, nothing at all, or the start of a
// control sequence. The results log writes each of them as one blank, so that one record is
// always one line of plain text.

#include <string>
#include <string_view>

namespace kelvorin {

// The UTF-8 text with every control character (Unicode category Cc: U+0000 to U+001F and
// U+007F to U+009F) and the line and paragraph separators U+2028 and U+2029 written as one
// blank each. Every other byte stays as it is, including bytes that are no UTF-8 character.
std::string BlankControlCharacters(std::string_view text);

} // namespace kelvorin
