/*
 * Opens the log in two steps, a look at the name and then the opening, both through one descriptor
 * of its folder. The same test judges the file before and after opening, and device and inode
 * numbers tie the two together. Either Descriptor is set or Problem says why not.
 */
#include "log/open_for_reading.h"

#include "log/log_place.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace fs = std::filesystem;

namespace {

// These flags matter when the name changes hands after the look: a link then fails to open, and a
// pipe without a writer does not block.
constexpr int kRead = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY;

std::string WhatStandsThere(const struct stat& facts) {
    if (S_ISLNK(facts.st_mode)) {
        return "it is a symbolic link, which is not followed";
    }
    if (S_ISDIR(facts.st_mode)) {
        return "it is a folder";
    }
    if (!S_ISREG(facts.st_mode)) {
        return "it is not a regular file (a pipe, a socket or a device)";
    }
    if (facts.st_nlink != 1) {
        return "it has more than one name (a hard link), so it is not the log Save writes";
    }
    return {};
}

} // namespace

LogForReading OpenLogForReading(const fs::path& file) {
    LogForReading result;
    const LogPlace place = FindLogPlace(file);
    result.Log = place.Log;
    if (place.Error != 0) {
        result.Problem = std::strerror(place.Error);
        return result;
    }
    // A path such as "logs/" ends in a separator and has no filename.
    if (!result.Log.has_filename()) {
        result.Problem = "it is a folder";
        return result;
    }
    // A bare "Results.txt" has an empty parent path, which open would refuse with ENOENT.
    const fs::path folder = result.Log.has_parent_path() ? result.Log.parent_path() : fs::path(".");
    // O_PATH needs no read permission on the folder itself.
    const int folderDescriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) {
        result.Problem = std::strerror(errno);
        return result;
    }
    // Kept for as long as its text is used: filename() gives a new path each time.
    const fs::path filename = result.Log.filename();
    const char* name = filename.c_str();
    struct stat before = {};
    if (::fstatat(folderDescriptor, name, &before, AT_SYMLINK_NOFOLLOW) != 0) {
        result.Problem = std::strerror(errno);
    } else if (result.Problem = WhatStandsThere(before); result.Problem.empty()) {
        const int descriptor = ::openat(folderDescriptor, name, kRead);
        struct stat opened = {};
        if (descriptor < 0) {
            // The test runs again because the same inode may have gained a second link since the
            // look.
            result.Problem = std::strerror(errno);
        } else if (::fstat(descriptor, &opened) != 0 || opened.st_dev != before.st_dev ||
                   opened.st_ino != before.st_ino || !WhatStandsThere(opened).empty()) {
            // Something else was put there between the look and the opening.
            ::close(descriptor);
            result.Problem = "it was replaced while it was being opened";
        } else {
            result.Descriptor = descriptor;
        }
    }
    ::close(folderDescriptor);
    return result;
}

} // namespace kelvorin
