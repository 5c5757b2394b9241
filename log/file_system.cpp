#include "log/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvorin {

namespace {

constexpr long kNfsMagic = 0x6969;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;

bool IsNetworkFileSystem(long magic) {
    return magic == kNfsMagic || magic == kCifsMagic || magic == kSmb2Magic;
}

bool HasOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        if (options.substr(0, comma) == wanted) {
            return true;
        }
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return false;
}

std::string ReadMountInfo() {
    std::string text;
    const int descriptor = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return text;
    }
    char block[8192];
    ssize_t read = 0;
    while ((read = ::read(descriptor, block, sizeof block)) > 0 || (read < 0 && errno == EINTR)) {
        if (read > 0) {
            text.append(block, static_cast<std::size_t>(read));
        }
    }
    ::close(descriptor);
    return text;
}

} // namespace

bool LocksStayLocal(std::string_view fsType, std::string_view superOptions) {
    if (fsType == "nfs" || fsType == "nfs4") {
        return HasOption(superOptions, "nolock") || HasOption(superOptions, "local_lock=all") ||
               HasOption(superOptions, "local_lock=posix") ||
               HasOption(superOptions, "local_lock=flock");
    }
    if (fsType == "cifs" || fsType == "smb3") {
        return HasOption(superOptions, "nobrl");
    }
    return false;
}

// The client lists its cache mode among the options, cache=strict by default; directio
// and forcedirectio read as cache=none there.
bool CachesSharedFileData(std::string_view fsType, std::string_view superOptions) {
    return (fsType == "cifs" || fsType == "smb3") && !HasOption(superOptions, "cache=none");
}

namespace {

// One line of mountinfo: id parent major:minor root point options [optional fields] - type
// source super-options. False for a line that is not one.
bool ReadMountLine(const std::string& line, std::string& device, MountFacts& facts) {
    std::istringstream words(line);
    std::string id, parent, root, options;
    if (!(words >> id >> parent >> device >> root >> facts.Point >> options)) {
        return false;
    }
    std::string word;
    while (words >> word && word != "-") {
    }
    if (!(words >> facts.Type >> facts.Source)) {
        return false;
    }
    words >> facts.SuperOptions;
    facts.ReadOnly = options == "ro" || options.starts_with("ro,");
    facts.Found = true;
    return true;
}

// Whether the mount point holds the path: itself, or a folder above it.
bool Holds(const std::string& point, const std::string& path) {
    return path.starts_with(point) &&
           (point == "/" || path.size() == point.size() || path[point.size()] == '/');
}

bool IsShareType(const std::string& type) {
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3";
}

} // namespace

// The last mount wins, as it hides the ones under it.
MountFacts MountOf(std::string_view mountinfo, unsigned majorNumber, unsigned minorNumber) {
    MountFacts facts;
    const std::string device = std::to_string(majorNumber) + ":" + std::to_string(minorNumber);
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string lineDevice;
        MountFacts read;
        if (ReadMountLine(line, lineDevice, read) && lineDevice == device) {
            facts = read;
        }
    }
    return facts;
}

MountFacts MountHolding(std::string_view mountinfo, const std::string& path) {
    MountFacts facts;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string device;
        MountFacts read;
        if (ReadMountLine(line, device, read) && Holds(read.Point, path) &&
            (!facts.Found || read.Point.size() >= facts.Point.size())) {
            facts = read;
        }
    }
    return facts;
}

bool OnNetworkShare(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::path log = std::filesystem::read_symlink(file, error);
    if (error) {
        log = file;
    } else if (log.is_relative()) {
        log = file.parent_path() / log;
    }
    log = std::filesystem::absolute(log, error).lexically_normal();
    return !error && IsShareType(MountHolding(ReadMountInfo(), log.string()).Type);
}

bool IsOnSmbShare(int descriptor) {
    struct statfs fileSystem = {};
    if (::fstatfs(descriptor, &fileSystem) != 0) {
        return false;
    }
    const auto magic = static_cast<long>(fileSystem.f_type);
    return magic == kCifsMagic || magic == kSmb2Magic;
}

int KindOfFileSystem(int descriptor, FileSystemKind& kind) {
    struct statfs fileSystem = {};
    struct stat status = {};
    if (::fstatfs(descriptor, &fileSystem) != 0 || ::fstat(descriptor, &status) != 0) {
        return -1;
    }
    kind = FileSystemKind::Local;
    if (!IsNetworkFileSystem(static_cast<long>(fileSystem.f_type))) {
        return 0;
    }
    kind = FileSystemKind::NetworkShare;
    const MountFacts mount = MountOf(ReadMountInfo(), major(status.st_dev), minor(status.st_dev));
    if (mount.Found && LocksStayLocal(mount.Type, mount.SuperOptions)) {
        kind = FileSystemKind::ShareWithLocalLocks;
    } else if (mount.Found && CachesSharedFileData(mount.Type, mount.SuperOptions)) {
        kind = FileSystemKind::ShareCachedOnWorkstation;
    }
    return 0;
}

} // namespace kelvorin
