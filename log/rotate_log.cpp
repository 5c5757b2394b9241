#include "log/rotate_log.h"

#include "log/file_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kelvorin {

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr const char* kLogName = "Results.txt";
// Archives numbered -2, -3, ... where a rotation on the same day already took the name.
constexpr int kArchiveNumbers = 1000;

std::string Why(int error) {
    return std::strerror(error);
}

// A descriptor that is closed however the rotation ends; closing the old log's also lets
// its locks go.
class Descriptor {
public:
    explicit Descriptor(int descriptor)
        : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// The new log's temporary name, taken away again however the rotation fails before the
// exchange; after it, the name holds the old log and is kept.
class TemporaryName {
public:
    TemporaryName(int folder, std::string name)
        : folder_(folder)
        , name_(std::move(name)) {}
    ~TemporaryName() {
        if (!kept_) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    const char* c_str() const { return name_.c_str(); }
    void Keep() { kept_ = true; }

private:
    int folder_;
    std::string name_;
    bool kept_ = false;
};

// The old log exactly as Save takes it: a regular file with one name, never through a link,
// and the folder owner's (the only log Save uses where others may write into the folder).
// Opened for appending, which an append-only file allows, so that its locks can be taken.
// On a file server, a client may hold a delegation of the log (NFSv4) that the server must
// call back before the log opens for writing here: the open does not wait for that
// (EWOULDBLOCK) and is tried again until the deadline.
int OpenOldLog(int folder, const struct stat& folderFacts, const fs::path& log,
               std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    int descriptor = -1;
    while ((descriptor = ::openat(folder, kLogName,
                                  O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                                      O_CLOEXEC)) < 0 &&
           (errno == EWOULDBLOCK || errno == EINTR) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    if (descriptor < 0) {
        throw RotationError(log.string() + ": " + Why(errno) + "; nothing was rotated");
    }
    struct stat facts = {};
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_nlink != 1 ||
        facts.st_uid != folderFacts.st_uid) {
        ::close(descriptor);
        throw RotationError(log.string() +
                            " is not a plain file of the folder's owner with one name: Save "
                            "refuses it, and nothing was rotated");
    }
    return descriptor;
}

// Both locks a save may hold on the log while it writes: the open file description lock and
// the whole-file flock. Neither waits; the two are taken together or not at all, so that
// whatever order a save takes them in, neither side holds one while waiting for the other.
bool TryLockBoth(int descriptor) {
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    if (::fcntl(descriptor, F_OFD_SETLK, &wholeFile) != 0) {
        return false;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    wholeFile.l_type = F_UNLCK;
    ::fcntl(descriptor, F_OFD_SETLK, &wholeFile);
    return false;
}

void LockOldLog(int descriptor, const fs::path& log, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!TryLockBoth(descriptor)) {
        if (errno != EAGAIN && errno != EACCES && errno != EWOULDBLOCK && errno != EINTR) {
            throw RotationError(log.string() + " cannot be locked: " + Why(errno) +
                                "; nothing was rotated");
        }
        if (std::chrono::steady_clock::now() >= until) {
            throw RotationError(log.string() + " stayed locked by another process for " +
                                std::to_string(deadline.count()) +
                                " ms; nothing was rotated: try again");
        }
        std::this_thread::sleep_for(2ms);
    }
}

// The file's attributes, or -1 where the file system keeps none.
long Attributes(int descriptor) {
    long flags = 0;
    return ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 ? flags : -1;
}

bool SetAppendOnly(int descriptor, bool on) {
    long flags = Attributes(descriptor);
    if (flags < 0) {
        return false;
    }
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~static_cast<long>(FS_APPEND_FL));
    return ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
}

// The new log under a name of its own, made by nobody else (O_EXCL, never through a link),
// already with its final owner and mode, so that it is the log as soon as it has the name.
// Returns the descriptor; the name goes to temporaryName.
int MakeNewLog(int folder, const struct stat& folderFacts, gid_t group,
               std::string& temporaryName) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = ".Results.txt.new-" + std::to_string(random() % 1000000000ULL);
        const int descriptor = ::openat(folder, temporaryName.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        if (descriptor < 0) {
            throw RotationError("the new log cannot be made in the folder: " + Why(errno) +
                                "; nothing was rotated");
        }
        if (::fchown(descriptor, folderFacts.st_uid, group) != 0 ||
            ::fchmod(descriptor, 0660) != 0) {
            const int error = errno;
            ::unlinkat(folder, temporaryName.c_str(), 0);
            ::close(descriptor);
            throw RotationError("the new log cannot be given its owner and mode: " + Why(error) +
                                "; nothing was rotated");
        }
        return descriptor;
    }
    throw RotationError("no free name for the new log in the folder; nothing was rotated");
}

// Moves the old log from its temporary name to the first free archive name.
fs::path Archive(int folder, const fs::path& folderPath, const std::string& temporaryName,
                 const std::string& stem) {
    for (int number = 1; number <= kArchiveNumbers; ++number) {
        const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".txt";
        if (::renameat2(folder, temporaryName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) ==
            0) {
            return folderPath / name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw RotationError("the new log is in place, but the old one could not be given an "
                        "archive name: it is " +
                        (folderPath / temporaryName).string() + " (" + Why(errno) + ")");
}

} // namespace

Rotation RotateResultsLog(const fs::path& folderPath, const std::string& archiveStem, gid_t group,
                          std::chrono::milliseconds lockDeadline) {
    const fs::path log = folderPath / kLogName;
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderFacts = {};
    if (folder.get() < 0 || ::fstat(folder.get(), &folderFacts) != 0) {
        throw RotationError(folderPath.string() + ": " + Why(errno) + "; nothing was rotated");
    }
    FileSystemKind kind = FileSystemKind::Local;
    if (KindOfFileSystem(folder.get(), kind) == 0 && kind != FileSystemKind::Local) {
        throw RotationError(folderPath.string() +
                            " is on a network share: rotate the log on the server's own file "
                            "system; nothing was rotated");
    }

    const Descriptor oldLog(OpenOldLog(folder.get(), folderFacts, log, lockDeadline));
    std::string made;
    const Descriptor newLog(MakeNewLog(folder.get(), folderFacts, group, made));
    TemporaryName temporaryName(folder.get(), made);
    LockOldLog(oldLog.get(), log, lockDeadline);

    const long oldAttributes = Attributes(oldLog.get());
    const bool wasAppendOnly = oldAttributes >= 0 && (oldAttributes & FS_APPEND_FL) != 0;
    if (wasAppendOnly && !SetAppendOnly(oldLog.get(), false)) {
        const int error = errno;
        throw RotationError("the append-only attribute of " + log.string() +
                            " cannot be lifted: " + Why(error) + "; nothing was rotated");
    }
    // The one step in which the name changes hands: before it the name is the old log's,
    // after it the new log's.
    if (::renameat2(folder.get(), temporaryName.c_str(), folder.get(), kLogName, RENAME_EXCHANGE) !=
        0) {
        const int error = errno;
        if (wasAppendOnly) {
            SetAppendOnly(oldLog.get(), true);
        }
        throw RotationError("the log's name cannot be handed to a new log in one step here (" +
                            Why(error) + "); nothing was rotated");
    }
    // The old log keeps the lock until it has its archive name and its attribute back: a
    // file that may only be appended to could not be renamed.
    temporaryName.Keep();
    Rotation rotation;
    // Only where the old log was: a file server's log must not be, since the servers open it
    // for writing on the workstations' behalf in a way the attribute refuses.
    rotation.NewLogAppendOnly = wasAppendOnly && SetAppendOnly(newLog.get(), true);
    ::fsync(newLog.get());
    try {
        rotation.Archive = Archive(folder.get(), folderPath, made, archiveStem);
    } catch (const RotationError&) {
        if (wasAppendOnly) {
            SetAppendOnly(oldLog.get(), true);
        }
        throw;
    }
    if (wasAppendOnly) {
        SetAppendOnly(oldLog.get(), true);
    }
    ::fsync(folder.get());
    return rotation;
}

} // namespace kelvorin
