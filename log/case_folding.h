#pragma once

// Comparing names without regard to case, in any script: Unicode full case folding, by
// which "STRASSE" and "straße", "ΟΔΥΣΣΕΥΣ" and "οδυσσευς" fold to the same text.

#include <string>
#include <string_view>

namespace kelvorin {

// The UTF-8 text with every character replaced by its full case folding. Bytes that are no
// UTF-8 character stay as they are. Nothing is normalised: a letter and its accent written
// as two characters do not fold to one.
std::string CaseFolded(std::string_view text);

} // namespace kelvorin
