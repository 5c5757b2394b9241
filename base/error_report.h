#pragma once

// The texts of the standard error report, which need no toolkit.

#include <string>
#include <string_view>

namespace kelvorin {

// The message as the error box shows it: a final "." is added when the message is not
// empty and its last character sorts after "." (a letter, a digit, "?", ":", or any
// character outside ASCII).
std::string ErrorReportText(std::string_view message);

// The application's title from the path of its executable: the file name without its
// folder and without everything from its first "." on, the first character as it is and
// every later one in lower case ("/opt/MyTool.bin" gives "Mytool").
std::string ApplicationTitle(std::string_view executablePath);

} // namespace kelvorin
