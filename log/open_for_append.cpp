#include "log/open_for_append.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelvorin {

namespace fs = std::filesystem;

namespace {

// Neither opening nor writing waits: a pipe in place of the file would otherwise hold the
// program until a reader comes (opening) or reads (writing to a full pipe); opening then
// fails with ENXIO, writing with EAGAIN. A regular file never blocks, so for the log itself
// nothing changes.
constexpr int kAppend = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;

// As many links as the system itself follows in one path; more is a loop.
constexpr int kMostLinks = 40;

// Creates the file in folderDescriptor with mode, never opening one that exists (EEXIST).
int CreateIn(int folderDescriptor, const fs::path& name, mode_t mode) {
    const int descriptor =
        ::openat(folderDescriptor, name.c_str(), kAppend | O_CREAT | O_EXCL, mode);
    if (descriptor >= 0) {
        // The umask took bits away. Only this save created the file, so no one else's mode
        // is changed. A file system without modes of its own (FAT, some network shares)
        // refuses; the log works all the same, with the modes it gives.
        static_cast<void>(::fchmod(descriptor, mode));
    }
    return descriptor;
}

// Creates a file that does not exist yet, with the read and write bits of its folder. The
// folder is opened first and the file created in what was opened, so that the mode comes
// from the very folder that holds the file.
int CreateNew(const fs::path& file) {
    if (!file.has_filename()) {
        // A name that ends in a slash names a folder, as opening with O_CREAT would report.
        errno = EISDIR;
        return -1;
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int folderDescriptor = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) {
        return -1;
    }
    struct stat status {};
    const int descriptor = ::fstat(folderDescriptor, &status) == 0
                               ? CreateIn(folderDescriptor, file.filename(), status.st_mode & 0666)
                               : -1;
    const int error = errno;
    ::close(folderDescriptor);
    errno = error;
    return descriptor;
}

// Where a link points, relative to the link's folder; the path itself when it is no link
// (any more).
fs::path LinkTarget(const fs::path& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) {
        return path;
    }
    return target.is_absolute() ? target : path.parent_path() / target;
}

} // namespace

// First the file that exists, then a new one with O_EXCL: what is created is certain to be
// this save's own, and a copy that creates the file at the same moment only sends this one
// round again. A link to a missing file makes O_EXCL fail as well, since it never follows a
// link; the file is then created where the link points, as opening with O_CREAT alone would.
// Opening through the link first has shown that the system lets this user follow it.
int OpenOrCreateForAppend(const fs::path& file) {
    fs::path path = file;
    for (int round = 0; round <= kMostLinks; ++round) {
        const int descriptor = ::open(path.c_str(), kAppend);
        if (descriptor >= 0 || errno != ENOENT) {
            return descriptor;
        }
        const int created = CreateNew(path);
        if (created >= 0 || errno != EEXIST) {
            return created;
        }
        path = LinkTarget(path);
    }
    errno = ELOOP;
    return -1;
}

} // namespace kelvorin
