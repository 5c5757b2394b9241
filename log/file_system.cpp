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

MountFacts MountOf(std::string_view mountinfo, unsigned majorNumber, unsigned minorNumber) {
    // Each line: id parent major:minor root point options [optional fields] - type source
    // super-options. The last mount of a device wins, as it hides the ones under it.
    MountFacts facts;
    const std::string device = std::to_string(majorNumber) + ":" + std::to_string(minorNumber);
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string id, parent, numbers, root, point, options;
        if (!(words >> id >> parent >> numbers >> root >> point >> options) || numbers != device) {
            continue;
        }
        std::string word;
        while (words >> word && word != "-") {
        }
        std::string type, source, superOptions;
        if (!(words >> type >> source)) {
            continue;
        }
        words >> superOptions;
        facts.Found = true;
        facts.Type = type;
        facts.Source = source;
        facts.Point = point;
        facts.SuperOptions = superOptions;
        facts.ReadOnly = options == "ro" || options.starts_with("ro,");
    }
    return facts;
}

int KindOfFileSystem(int descriptor, FileSystemKind& kind) {
    struct statfs fileSystem {};
    struct stat status {};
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
    }
    return 0;
}

} // namespace kelvorin
