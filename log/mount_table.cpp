#include "log/mount_table.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// One line of the table: id parent major:minor root point options [optional fields] - type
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

} // namespace

std::string ReadMountTable() {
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

// The last mount wins, as it hides the ones under it.
MountFacts MountOf(std::string_view mountTable, unsigned majorNumber, unsigned minorNumber) {
    MountFacts facts;
    const std::string device = std::to_string(majorNumber) + ":" + std::to_string(minorNumber);
    std::istringstream lines{std::string(mountTable)};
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

MountFacts MountHolding(std::string_view mountTable, const std::string& path) {
    MountFacts facts;
    std::istringstream lines{std::string(mountTable)};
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

MountFacts MountOfDevice(dev_t device) {
    return MountOf(ReadMountTable(), major(device), minor(device));
}

} // namespace kelvorin
