#pragma once

// Finding saved cases by the patient's name.

#include "log/record_fields.h"

#include <string>
#include <string_view>

namespace kelvorin {

// What a name is searched for: the text as the user gave it, case-folded once.
class NameSearch {
public:
    explicit NameSearch(std::string_view text);

    // Whether the line is a whole record whose name, without its padding, contains the
    // text in any case (Unicode full case folding).
    bool Matches(const LogLineFields& line) const;

private:
    std::string folded_;
};

} // namespace kelvorin
