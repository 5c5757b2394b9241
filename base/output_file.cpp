#include "base/output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

constexpr const char* kNotRegular = "it is not a regular file";
constexpr const char* kLink = "it is a symbolic link";

OutputFile Refused(std::string problem) {
    return {-1, std::move(problem)};
}

OutputFile Failed(int error) {
    return Refused(std::strerror(error));
}

// What stands under the name before it is opened: a pipe or a device is refused here so that
// opening it never wakes a driver or a waiting reader.
bool LooksWritable(const std::string& path, std::string& problem) {
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        problem = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        problem = kLink;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = kNotRegular;
        return false;
    }
    return true;
}

} // namespace

OutputFile OpenOutputFile(const std::string& path) {
    std::string problem;
    if (!LooksWritable(path, problem)) {
        return Refused(problem);
    }
    // O_NOFOLLOW and O_NONBLOCK hold even if the name was changed since the look above: a link
    // put there now gives ELOOP, a pipe does not wait for a reader. Nothing is emptied yet.
    const int descriptor = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        return errno == ELOOP ? Refused(kLink) : Failed(errno);
    }
    struct stat opened = {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int error = errno;
        ::close(descriptor);
        return S_ISREG(opened.st_mode) ? Failed(error) : Refused(kNotRegular);
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(descriptor, 0) != 0) {
        const int error = errno;
        ::close(descriptor);
        return Failed(error);
    }
    return {descriptor, {}};
}

} // namespace kelvorin
