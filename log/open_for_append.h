#pragma once

// Opening the results log for a save. Others may write in the log's folder (the members of
// a group that shares one log), so nothing that stands in the log's place is trusted: the
// log is opened without following a link there, must be a plain file with no other name,
// and is only ever created by its own name in its own folder. Where others than the folder's
// owner may write into the folder, only the folder's owner's file is the log (see
// shared_folder.h).

#include <filesystem>
#include <sys/stat.h>

namespace kelvorin {

// What a look at the log's name in its folder found.
enum class FoundInPlace {
    TheLog,
    // Anything that is not the log: a link, a file with a second name, a folder, a pipe, a
    // device, or another user's file in a folder that others may write into.
    NotTheLog,
    // A regular file with no name left: removed by another workstation while this one's
    // client still finds it by name (an NFSv4 server keeps a removed file, with no links,
    // for the handles still open on it). The name is free, as if nothing stood there.
    Removed,
};

// What the file described by found is to a save into the folder described by folder.
FoundInPlace WhatStandsInPlace(const struct stat& found, const struct stat& folder);

// Opens the results log for reading and appending, without blocking.
//
// file may be a link, the one the program was given (Results.txt beside the installed
// program links to the workstation's log); it is followed that once. The log it names is
// then opened in its folder without following a link; anything but a regular file with
// exactly one link (a link, a hard-linked file, a folder, a pipe, a device) is refused with
// EACCES, and nothing is opened; so is a file of another user than the folder's owner in a
// folder that others may write into. When file itself is missing, the log is created in its
// folder with the read and write bits of that folder, whatever the umask: a folder that a
// group shares gives a log the group may write, a private folder a private log. In a folder
// that others may write into only its owner creates the log; anyone else gets EACCES and
// nothing is made. A link to a missing log never creates it (ENOENT). The mode of an existing
// log is never touched.
// Returns the descriptor, or -1 with errno set.
int OpenLogForAppend(const std::filesystem::path& file);

} // namespace kelvorin
