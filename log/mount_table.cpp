#include "log/mount_table.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvorin {

namespace {

bool IsOctalDigit(char c, char highest) {
    return c >= '0' && c <= highest;
}

// The kernel writes a space, a tab, a line end or a backslash of a path or a source as a
// backslash and three octal digits ("/mnt/clinic\040share"), so that a line splits at its
// spaces alone.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1], '3') &&
            IsOctalDigit(field[i + 2], '7') && IsOctalDigit(field[i + 3], '7')) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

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
    facts.Point = Unescaped(facts.Point);
    facts.Source = Unescaped(facts.Source);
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
