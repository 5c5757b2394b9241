#pragma once

// The patient name as the results log writes it: a column of fixed width, so that the
// eye and the readings of every record line up below each other.

#include <string>
#include <string_view>

namespace kelvorin {

// The name in exactly 25 characters: its first 25, or the whole name followed by blanks.
// The name is UTF-8 and is counted in characters (code points), so a multi-byte letter is
// never cut in half; it is not trimmed, leading and inner blanks stay.
std::string NameField25(std::string_view name);

} // namespace kelvorin
