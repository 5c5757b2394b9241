#pragma once

// A line of the log shown on a terminal. The log is shared with others, so a line in it may
// hold what a terminal takes as an instruction rather than as text.

#include <string>
#include <string_view>

namespace kelvorin {

// The line with every control character (U+0000 to U+001F, U+007F to U+009F), line and
// paragraph separator, and bidirectional format character (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069) shown as "?": none can move the cursor, start an
// escape sequence or show the record's values in another order. A line that Save wrote
// holds none of them and is shown exactly as it stands.
std::string PlainLine(std::string_view line);

} // namespace kelvorin
