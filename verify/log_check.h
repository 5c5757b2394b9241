#pragma once

// The results log as Save will meet it: Results.txt beside the program, which an installation
// links to the workstation's one log. Every fact is read without writing to the log.

#include "log/log_place.h"
#include "log/mount_table.h"

#include "verify/report.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin {

// Where Results.txt beside the program leads, as Save follows it.
LogPlace FindResultsLog(const std::filesystem::path& programFolder);

// The facts of the log, one line each: the link; a regular file with one link; owner, group
// and mode, and whether Save takes a log of that owner in that folder (in a folder that others
// may write into, only the folder's owner's); the folder's mode and sticky bit; the append-only
// attribute; the file system; free space; whether this user may append, with the way into the group
// named by group. An installed program's Results.txt must be the link to the workstation's log; one
// that was not installed keeps a log of its own beside it, which its first save makes.
std::vector<CheckLine> CheckResultsLog(const LogPlace& place, std::string_view group,
                                       bool installed);

// The file system line for the mount that holds the log's folder: what Save will make of it.
CheckLine FileSystemVerdict(const MountFacts& mount, const std::filesystem::path& folder);

} // namespace kelvorin
