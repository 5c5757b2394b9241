#pragma once

// The text of the file a command reads, named by the user: a regular file, which may be a link
// of the user's own, or "-" for standard input. Nothing else is waited for: a pipe or device
// under the name is opened without blocking and refused, so no writer or driver holds the
// command.

#include <string>

namespace kelvorin {

struct InputText {
    std::string Text;
    // Why it could not be read, as a phrase for "cannot read FILE: <Problem>"; empty when read.
    std::string Problem;
};

InputText ReadInputText(const std::string& path);

} // namespace kelvorin
