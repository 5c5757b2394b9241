#pragma once

// Archiving the results log without a moment in which its name is free. Saves go on while
// the log is rotated: each record lands, whole, in the archived log or in the new one, and no
// member ever finds the name empty to put a file of her own there.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace kelvorin {

// Why a rotation did not happen; what() says it in words for the administrator. Nothing was
// changed when it is thrown, unless the message says where the old log was left.
class RotationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rotation {
    std::filesystem::path Archive; // where the old log now is, in the same folder
    bool NewLogAppendOnly = false; // whether the new log is append-only, as the old one was
};

// Rotates folder/Results.txt: a new empty log, owned by the folder's owner and the given
// group with mode 0660, takes the log's name in one step (an exchange of the two names,
// renameat2 with RENAME_EXCHANGE), and the old log goes to archiveStem + ".txt" in the same
// folder, or archiveStem + "-2.txt" and so on where that name is taken. The old log is
// locked for the exchange as a save locks it, so that no save is half-way through its
// record; a save that opened the old log before the exchange writes its record there
// afterwards. The append-only attribute is lifted from the old log for the exchange (a file
// that may only be appended to cannot be renamed) and set again on it; the new log gets it
// where the old one had it (a log that a file server shares has not, and must not).
//
// Refuses a log that Save would refuse (a link, a file with more than one name, anything
// but a regular file, or another user's file than the folder's owner's), a folder on a
// network share (its server's file system is the one to rotate it on: see
// OnNetworkShare), and a lock that another process holds for longer than lockDeadline.
Rotation RotateResultsLog(const std::filesystem::path& folder, const std::string& archiveStem,
                          gid_t group, std::chrono::milliseconds lockDeadline);

} // namespace kelvorin
