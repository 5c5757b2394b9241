#pragma once

// The file that a command writes its answer to when the user names one (a report, an
// export). It may be asked for in a folder that others write into (/tmp, a shared folder),
// where someone else may have put a link, a pipe or a device under that name beforehand: the
// output goes only into a regular file found under the name itself, and nothing waits.

#include <string>

namespace kelvorin {

struct OutputFile {
    // The open file, emptied, or -1.
    int Descriptor = -1;
    // Why it could not be opened, as a phrase for "cannot write ... to FILE: <Problem>";
    // empty when Descriptor is open.
    std::string Problem;
};

// Opens path for writing, made (0666 less the umask) or emptied. A link in its place is not
// followed, and anything but a regular file there (a folder, a pipe, a device) is neither
// written nor emptied; a pipe or device is not even opened, so no reader or driver is waited
// for. The caller closes the descriptor.
OutputFile OpenOutputFile(const std::string& path);

} // namespace kelvorin
