#pragma once

// The codes under which a failed save is reported. Users and the log's other readers know
// the codes of the I/O error report (2 "File not found", 5 "File access denied", 32 another
// copy holds the file, 101 "Disk full", ...); the system's own error numbers live in another
// space and partly collide with them (EPIPE is 32, ESPIPE 29, EIO 5). Every system error is
// therefore given its code here, by meaning, and none passes through by its number.

namespace kelvorin {

// The codes a save can report.
namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kWriteFault = 29;
inline constexpr int kSharingViolation = 32;
inline constexpr int kLockViolation = 33;
// A log on a network share mounted so that its locks stay on this workstation, or so that
// the workstation keeps the file's data (then told with kShareCachedMessage).
inline constexpr int kShareWithoutLocks = 50;
inline constexpr int kNetworkError = 59;
// A save that may or may not have left its record in the log: a network share that stopped
// answering after the record was sent, or bytes of it in a file that cannot be cut back (an
// append-only log) when a later step failed. The network error's code, whose text tells the
// user to look at the log's end before saving the case again.
inline constexpr int kOutcomeUnknown = kNetworkError;
inline constexpr int kInvalidParameter = 87;
inline constexpr int kDiskFull = 101;
inline constexpr int kBrokenPipe = 109;
inline constexpr int kFileTooLarge = 223;
// Any other failure of the device or the system, whose number says nothing to a user.
inline constexpr int kDeviceError = 1117;
} // namespace io_code

// The text of code 50 for an SMB share whose data or locks the workstation keeps: it names
// the mount options that make the share safe.
inline constexpr const char* kShareCachedMessage =
    "Network share mounted without cache=none,nolease";

// The code of a failed open, read, reservation, write, flush or close. On a network share
// (onShare), an I/O error is the server's or the network's, as a soft mount reports a server
// that does not answer in time: the network error, not a failing disk.
int InOutErrorCode(int systemError, bool onShare = false);

// The code of a failed attempt to lock the file: the lock held by another copy is the
// sharing violation; anything else as above.
int LockErrorCode(int systemError, bool onShare = false);

} // namespace kelvorin
