#pragma once

// Opening the results file, and creating it where it is missing, with the mode that suits
// the folder it lies in.

#include <filesystem>

namespace kelvorin {

// Opens the file for appending, write only and without blocking. A missing file is created
// (also where a link points to a file that does not exist yet), and its mode is then the read
// and write bits of the folder it is created in, whatever the umask: a folder that a group
// shares gives a log the group may write, a private folder a private log. The mode of an
// existing file is never touched. Returns the descriptor, or -1 with errno set.
int OpenOrCreateForAppend(const std::filesystem::path& file);

} // namespace kelvorin
