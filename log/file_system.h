#pragma once

// What kind of file system holds the results log, as both the save and the installation
// check judge it. A log on a file server is shared by the workstations that mount it;
// whether saves from two of them exclude each other depends on the mount's options, since a
// mount may keep locks on the workstation (NFS "nolock" or "local_lock=", SMB "nobrl"), where
// the other workstations never see them.

#include "log/mount_table.h"

#include <filesystem>
#include <string_view>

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
    // workstations' records and leaves NUL bytes in the log, whatever the save does. Or
    // mounted without nolease, where the client grants locks on its own while it holds a
    // lease from the server, and two workstations' saves meet at the file's end.
    ShareCachedOnWorkstation,
    // A network file system whose locking this program does not know (Ceph, GlusterFS,
    // sshfs, ...). Its statfs answer is none of NFS's or SMB's, so a save writes to it as to
    // a local disk; the installation check warns.
    NetworkOfUnknownLocking,
};

// Whether a file system type of the mount table ("nfs4", "cifs", "ceph", "ext4") keeps its
// files on another machine.
bool IsNetworkFileSystem(std::string_view type);

// Whether a network file system of type fsType ("nfs", "nfs4", "cifs", "smb3") mounted with
// the given super-block options (as the mount table lists them after the source) keeps its
// locks on this workstation.
bool LocksStayLocal(std::string_view fsType, std::string_view superOptions);

// Whether a network file system mounted so keeps the file's data or its locks on this
// workstation in a way that loses other workstations' appends or lets two saves hold the
// lock at once: SMB without both cache=none and nolease.
bool CachesSharedFile(std::string_view fsType, std::string_view superOptions);

// What a mount is for the log: local, or one of the kinds of network file system.
FileSystemKind KindOfMount(const MountFacts& mount);

// Whether an SMB client holds the open file. There a flock and an open file description
// lock of the same open file stand against each other; false where it cannot be told.
bool IsOnSmbShare(int descriptor);

// The kind of file system that holds the open file. Reads the mount table only for NFS or
// SMB. Returns -1 with errno set when the file cannot be looked at.
int KindOfFileSystem(int descriptor, FileSystemKind& kind);

// Whether a file (a link is followed once, as a save follows it) lies on an NFS or SMB share,
// judged by its path and the mount table alone: nothing is asked of the share's server,
// which may be the one that does not answer.
bool OnNetworkShare(const std::filesystem::path& file);

} // namespace kelvorin
