#include "log/file_system.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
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

// The next field of a line, separated by one blank, or the rest of the line.
std::string_view NextField(std::string_view& line) {
    const std::size_t blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return field;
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

bool ParseDevice(std::string_view text, dev_t& device) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    unsigned major = 0;
    unsigned minor = 0;
    const auto majorEnd = text.data() + colon;
    const auto end = text.data() + text.size();
    if (std::from_chars(text.data(), majorEnd, major).ptr != majorEnd ||
        std::from_chars(majorEnd + 1, end, minor).ptr != end) {
        return false;
    }
    device = makedev(major, minor);
    return true;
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

// A line: "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue",
// with any number of optional fields before the "-".
bool FindMount(std::string_view mountinfo, dev_t device, std::string_view& fsType,
               std::string_view& superOptions) {
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, end);
        mountinfo = end == std::string_view::npos ? std::string_view() : mountinfo.substr(end + 1);

        NextField(line); // mount id
        NextField(line); // parent id
        dev_t lineDevice = 0;
        if (!ParseDevice(NextField(line), lineDevice) || lineDevice != device) {
            continue;
        }
        const std::size_t separator = line.find(" - ");
        if (separator == std::string_view::npos) {
            continue;
        }
        line = line.substr(separator + 3);
        fsType = NextField(line);
        NextField(line); // source
        superOptions = NextField(line);
        return true;
    }
    return false;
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
    const std::string mountinfo = ReadMountInfo();
    std::string_view fsType;
    std::string_view superOptions;
    if (FindMount(mountinfo, status.st_dev, fsType, superOptions) &&
        LocksStayLocal(fsType, superOptions)) {
        kind = FileSystemKind::ShareWithLocalLocks;
    }
    return 0;
}

} // namespace kelvorin
