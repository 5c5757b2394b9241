#pragma once

// Where the results log is. The program is given one name for it, Results.txt beside the
// program, which an installation links to the workstation's one log. That one link is
// followed, and no other: whatever stands at the log's own name is met as it is. Saving,
// reading the log back and the installation check all find the log here, so that they
// cannot follow the link two ways.

#include <filesystem>
#include <string>

namespace kelvorin {

struct LogPlace {
    std::filesystem::path Given; // the name the program was given
    std::filesystem::path Log;   // what it names: the link's target, or Given itself
    bool IsLink = false;
    // The errno of why Given cannot be looked at (a folder on its way that may not be
    // searched, a name too long); 0 when it can. Log is then Given.
    int Error = 0;
};

// Where the log named file is. A relative link target is taken from the link's folder. A
// missing file is no error: the log is then file itself, which a save may create.
LogPlace FindLogPlace(const std::filesystem::path& file);

// "given -> log", or the one path when Given is no link.
std::string LogPlaceText(const LogPlace& place);

} // namespace kelvorin
