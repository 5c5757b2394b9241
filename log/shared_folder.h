#pragma once

// Whose log a folder holds. In a folder that users other than its owner may write into (a
// group's or everyone's), any of them could put a Results.txt of their own in the log's place
// while the log is away, and rewrite every record saved into it afterwards. There only a file
// of the folder's owner is the log, and only the folder's owner makes it. A folder that no one
// else may write into holds nothing that its owner did not put there.

#include <sys/stat.h>
#include <sys/types.h>

namespace kelvorin {

// Whether users other than the folder's owner may create, remove or rename files in it: its
// group or everyone may write (an access control list shows in the group bits).
bool OthersMayWriteIn(const struct stat& folder);

// Whether a file found in the folder may be the log: any file of a folder that only its owner
// writes into; in one that others may write into, only a file of the folder's owner.
bool IsLogOfFolder(const struct stat& file, const struct stat& folder);

// Whether the given user may make the log in the folder.
bool MayCreateLogIn(const struct stat& folder, uid_t user);

} // namespace kelvorin
