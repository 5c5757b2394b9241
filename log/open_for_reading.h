#pragma once

// Opening the results log to read it back (finding and exporting past cases, the installation
// check). The log's folder is shared with others, so the log is met as Save meets it: the one
// link the program was given is followed, nothing else that stands in the log's place is
// trusted, and nothing waits.

#include <filesystem>
#include <string>

namespace kelvorin {

struct LogForReading {
    // The log open for reading only, or -1.
    int Descriptor = -1;
    // The log that file names: the link's target, or file itself.
    std::filesystem::path Log;
    // Why it cannot be read, as a phrase for "cannot read the results log LOG: <Problem>";
    // empty when Descriptor is open.
    std::string Problem;
};

// Opens the results log at file for reading. file may be a link, the one the program was
// given, and is followed that once; the log it names is then opened in its folder without
// following a link, and only a regular file with exactly one name is opened at all: a link,
// a hard-linked file, a folder, a pipe or a device in its place is refused, and a pipe or a
// device is never opened, so no writer or driver is waited for. The caller closes the
// descriptor.
LogForReading OpenLogForReading(const std::filesystem::path& file);

} // namespace kelvorin
