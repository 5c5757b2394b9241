#include "log/file_system.h"

#include "log/log_place.h"

#include <sys/stat.h>
#include <sys/statfs.h>

namespace kelvorin {

namespace {

// The families of network file system the log tells apart: their locks and caches are read
// from the mount options each in its own way.
enum class Family { Nfs, Smb, UnknownLocking };

struct NetworkFileSystem {
    std::string_view Type; // as the mount table names it
    Family Kind;
    long Magic; // what statfs answers for it; 0 where a save does not look for it
};

constexpr long kNfsMagic = 0x6969;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;

// Every network file system this program knows. A save looks for the first four by their
// statfs answer, which costs nothing; only then does it read the mount table.
// clang-format off
constexpr NetworkFileSystem kNetworkFileSystems[] = {
    {"nfs", Family::Nfs, kNfsMagic},
    {"nfs4", Family::Nfs, kNfsMagic},
    {"cifs", Family::Smb, kCifsMagic},
    {"smb3", Family::Smb, kSmb2Magic},
    {"smbfs", Family::UnknownLocking, 0},
    {"ceph", Family::UnknownLocking, 0},
    {"glusterfs", Family::UnknownLocking, 0},
    {"afs", Family::UnknownLocking, 0},
    {"9p", Family::UnknownLocking, 0},
    {"fuse.sshfs", Family::UnknownLocking, 0},
    {"lustre", Family::UnknownLocking, 0},
};
// clang-format on

const NetworkFileSystem* Known(std::string_view type) {
    for (const NetworkFileSystem& known : kNetworkFileSystems) {
        if (known.Type == type) {
            return &known;
        }
    }
    return nullptr;
}

// NFS or SMB by what statfs answers for the open file; nullptr for any other.
const NetworkFileSystem* KnownByMagic(long magic) {
    for (const NetworkFileSystem& known : kNetworkFileSystems) {
        if (known.Magic != 0 && known.Magic == magic) {
            return &known;
        }
    }
    return nullptr;
}

bool IsFamily(std::string_view type, Family family) {
    const NetworkFileSystem* known = Known(type);
    return known != nullptr && known->Kind == family;
}

bool HasOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        // Whole options are compared, so "lock" is not found in "rw,nolock". For the last option
        // comma is npos, and substr takes all that is left.
        if (options.substr(0, comma) == wanted) {
            return true;
        }
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return false;
}

} // namespace

bool IsNetworkFileSystem(std::string_view type) {
    return Known(type) != nullptr;
}

bool LocksStayLocal(std::string_view fsType, std::string_view superOptions) {
    if (IsFamily(fsType, Family::Nfs)) {
        return HasOption(superOptions, "nolock") || HasOption(superOptions, "local_lock=all") ||
               HasOption(superOptions, "local_lock=posix") ||
               HasOption(superOptions, "local_lock=flock");
    }
    if (IsFamily(fsType, Family::Smb)) {
        return HasOption(superOptions, "nobrl");
    }
    return false;
}

// The client lists its cache mode among the options, cache=strict by default; directio
// and forcedirectio read as cache=none there. It asks the server for a lease on every file
// it opens unless mounted with nolease, and while it holds one it grants byte-range locks
// itself: two workstations then both hold the lock when they save at once.
bool CachesSharedFile(std::string_view fsType, std::string_view superOptions) {
    return IsFamily(fsType, Family::Smb) &&
           !(HasOption(superOptions, "cache=none") && HasOption(superOptions, "nolease"));
}

FileSystemKind KindOfMount(const MountFacts& mount) {
    const NetworkFileSystem* known = Known(mount.Type);
    if (known == nullptr) {
        return FileSystemKind::Local;
    }
    if (known->Kind == Family::UnknownLocking) {
        return FileSystemKind::NetworkOfUnknownLocking;
    }
    if (LocksStayLocal(mount.Type, mount.SuperOptions)) {
        return FileSystemKind::ShareWithLocalLocks;
    }
    if (CachesSharedFile(mount.Type, mount.SuperOptions)) {
        return FileSystemKind::ShareCachedOnWorkstation;
    }
    return FileSystemKind::NetworkShare;
}

bool OnNetworkShare(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path log =
        std::filesystem::absolute(FindLogPlace(file).Log, error).lexically_normal();
    if (error) {
        return false;
    }
    const FileSystemKind kind = KindOfMount(MountHolding(ReadMountTable(), log.string()));
    return kind != FileSystemKind::Local && kind != FileSystemKind::NetworkOfUnknownLocking;
}

bool IsOnSmbShare(int descriptor) {
    struct statfs fileSystem = {};
    if (::fstatfs(descriptor, &fileSystem) != 0) {
        return false;
    }
    const NetworkFileSystem* known = KnownByMagic(static_cast<long>(fileSystem.f_type));
    return known != nullptr && known->Kind == Family::Smb;
}

int KindOfFileSystem(int descriptor, FileSystemKind& kind) {
    struct statfs fileSystem = {};
    struct stat status = {};
    if (::fstatfs(descriptor, &fileSystem) != 0 || ::fstat(descriptor, &status) != 0) {
        return -1;
    }
    kind = FileSystemKind::Local;
    if (KnownByMagic(static_cast<long>(fileSystem.f_type)) == nullptr) {
        return 0;
    }
    // The file is on NFS or SMB whatever the mount table says; only the table's options can
    // make it a share that Save refuses.
    kind = KindOfMount(MountOfDevice(status.st_dev));
    if (kind == FileSystemKind::Local || kind == FileSystemKind::NetworkOfUnknownLocking) {
        kind = FileSystemKind::NetworkShare;
    }
    return 0;
}

} // namespace kelvorin
