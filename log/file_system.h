#pragma once

// What kind of file system holds the results log. A log on a file server is shared by the
// workstations that mount it; whether saves from two of them exclude each other depends on
// the mount's options, since a mount may keep locks on the workstation (NFS "nolock" or
// "local_lock=", SMB "nobrl"), where the other workstations never see them.

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kelvorin {

enum class FileSystemKind {
    Local,
    // NFS or SMB with locks that reach the server.
    NetworkShare,
    // NFS or SMB mounted so that locks stay on this workstation: saves from two workstations
    // would not exclude each other.
    ShareWithLocalLocks,
    // SMB mounted so that the client keeps the file's data and its end on this workstation
    // (any cache= but none): Linux 6.12's client writes such a file back over other
    // workstations' records and leaves NUL bytes in the log, whatever the save does.
    ShareCachedOnWorkstation,
};

// Whether a network file system of type fsType ("nfs", "nfs4", "cifs", "smb3") mounted with
// the given super-block options (as /proc/self/mountinfo lists them after the source) keeps
// its locks on this workstation.
bool LocksStayLocal(std::string_view fsType, std::string_view superOptions);

// Whether a network file system mounted so keeps the file's data on this workstation in a
// way that loses other workstations' appends: SMB without cache=none.
bool CachesSharedFileData(std::string_view fsType, std::string_view superOptions);

// Whether an SMB client holds the open file. There a flock and an open file description
// lock of the same open file stand against each other; false where it cannot be told.
bool IsOnSmbShare(int descriptor);

// The kind of file system that holds the open file. Reads /proc/self/mountinfo only for a
// network file system. Returns -1 with errno set when the file cannot be looked at.
int KindOfFileSystem(int descriptor, FileSystemKind& kind);

// The file system that holds a device, from a mountinfo text such as /proc/self/mountinfo.
struct MountFacts {
    std::string Type;         // "ext4", "nfs4", ...
    std::string Source;       // "/dev/sda1", "server:/export"
    std::string Point;        // where it is mounted
    std::string SuperOptions; // the file system's own options: "rw,vers=3,nolock,..."
    bool ReadOnly = false;
    bool Found = false;
};
MountFacts MountOf(std::string_view mountinfo, unsigned major, unsigned minor);

// The mount that holds an absolute path, by the longest mount point that contains it.
MountFacts MountHolding(std::string_view mountinfo, const std::string& path);

// Whether a file (a link is followed once, as a save follows it) lies on a network share,
// judged by its path and the mount table alone: nothing is asked of the share's server,
// which may be the one that does not answer.
bool OnNetworkShare(const std::filesystem::path& file);

} // namespace kelvorin
