#include "log/open_for_append.h"

#include "log/log_place.h"
#include "log/shared_folder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvorin {

namespace fs = std::filesystem;

namespace {

// Read access lets a save see how the log ends. Neither opening nor writing waits, and a
// link in the log's place is not followed (ELOOP). A regular file never blocks, so for the
// log itself O_NONBLOCK changes nothing.
constexpr int kAppend = O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY;

// Another copy may create the log between a save's look and its own attempt to create it;
// the save then opens what that copy made. A network client may go on answering that the
// name does not exist for a while after another workstation made it (an SMB client trusts
// that answer for up to a second), so the look is made again after growing pauses, about
// one and a half seconds in all, before the save gives up. A rotation may hand the log's
// name to a new log between the look and the open; the save then looks again.
constexpr int kOpenRounds = 7;
constexpr auto kFirstPauseBeforeLookingAgain = std::chrono::milliseconds(50);

// What OpenLogIn returns when the name it looked at named another file when it opened it
// (not an errno: a network share's own ESTALE must stay the network failure it is).
constexpr int kChangedHands = -2;

// Creates the log in the folder with the folder's read and write bits, never opening one
// that exists or a link (EEXIST). In a folder that others may write into, only the folder's
// owner makes the log (EACCES for anyone else).
int CreateIn(int folderDescriptor, const struct stat& folder, const char* name) {
    if (!MayCreateLogIn(folder, ::geteuid())) {
        errno = EACCES;
        return -1;
    }
    const mode_t mode = folder.st_mode & 0666;
    const int descriptor = ::openat(folderDescriptor, name, kAppend | O_CREAT | O_EXCL, mode);
    if (descriptor < 0) {
        return -1;
    }
    // A server may give the new file another owner than the one who made it (NFS maps root to
    // nobody): what it made is then no log of the folder's either.
    struct stat created = {};
    if (::fstat(descriptor, &created) != 0 || !IsLogOfFolder(created, folder)) {
        ::close(descriptor);
        errno = EACCES;
        return -1;
    }
    // The umask took bits away. Only this save created the file, so no one else's mode is
    // changed. A file system without modes of its own (FAT, some network shares) refuses; the
    // log works all the same, with the modes it gives.
    static_cast<void>(::fchmod(descriptor, mode));
    return descriptor;
}

// Opens the log name in the folder when it is the log. What stands there is looked at before
// it is opened, so that a pipe, a device or another user's file is never opened at all, and
// again after, so that what was opened is what was looked at.
int OpenLogIn(int folderDescriptor, const struct stat& folder, const char* name) {
    struct stat before = {};
    if (::fstatat(folderDescriptor, name, &before, AT_SYMLINK_NOFOLLOW) != 0) {
        return -1;
    }
    switch (WhatStandsInPlace(before, folder)) {
    case FoundInPlace::TheLog:
        break;
    case FoundInPlace::NotTheLog:
        errno = EACCES;
        return -1;
    case FoundInPlace::Removed:
        errno = ENOENT;
        return -1;
    }
    const int descriptor = ::openat(folderDescriptor, name, kAppend);
    if (descriptor < 0) {
        return -1;
    }
    struct stat opened = {};
    const FoundInPlace found = ::fstat(descriptor, &opened) == 0 ? WhatStandsInPlace(opened, folder)
                                                                 : FoundInPlace::NotTheLog;
    if (found == FoundInPlace::NotTheLog) {
        ::close(descriptor);
        errno = EACCES;
        return -1;
    }
    if (found == FoundInPlace::Removed || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        // The name changed hands between the look and the open: the log was rotated or
        // removed, or something was swapped in. The caller looks again.
        ::close(descriptor);
        return kChangedHands;
    }
    return descriptor;
}

int OpenOrCreateIn(int folderDescriptor, const char* name, bool mayCreate) {
    // The folder as it is now, through the descriptor: its owner and mode are those of the
    // folder that the log is opened in, whatever is renamed meanwhile.
    struct stat folder = {};
    if (::fstat(folderDescriptor, &folder) != 0) {
        return -1;
    }
    for (int round = 0; round < kOpenRounds; ++round) {
        const int descriptor = OpenLogIn(folderDescriptor, folder, name);
        if (descriptor == kChangedHands) {
            continue;
        }
        if (descriptor >= 0 || errno != ENOENT || !mayCreate) {
            return descriptor;
        }
        const int created = CreateIn(folderDescriptor, folder, name);
        if (created >= 0 || errno != EEXIST) {
            return created;
        }
        if (round > 0 && round + 1 < kOpenRounds) {
            std::this_thread::sleep_for(kFirstPauseBeforeLookingAgain * (1 << (round - 1)));
        }
    }
    errno = EACCES;
    return -1;
}

} // namespace

FoundInPlace WhatStandsInPlace(const struct stat& found, const struct stat& folder) {
    if (!S_ISREG(found.st_mode)) {
        return FoundInPlace::NotTheLog;
    }
    if (found.st_nlink == 0) {
        return FoundInPlace::Removed;
    }
    // A second name would let another user read or redirect what is written.
    return found.st_nlink == 1 && IsLogOfFolder(found, folder) ? FoundInPlace::TheLog
                                                               : FoundInPlace::NotTheLog;
}

int OpenLogForAppend(const fs::path& file) {
    const LogPlace place = FindLogPlace(file);
    if (place.Error != 0) {
        errno = place.Error;
        return -1;
    }
    const fs::path& log = place.Log;
    if (!log.has_filename()) {
        // A name that ends in a slash names a folder.
        errno = EISDIR;
        return -1;
    }
    const fs::path folder = log.has_parent_path() ? log.parent_path() : fs::path(".");
    const int folderDescriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) {
        return -1;
    }
    // A missing log is only ever created by its own name, never through the link.
    const int descriptor = OpenOrCreateIn(folderDescriptor, log.filename().c_str(), !place.IsLink);
    const int error = errno;
    ::close(folderDescriptor);
    errno = error;
    return descriptor;
}

} // namespace kelvorin
