#include "log/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

int FileCalls::OpenForAppend(const std::filesystem::path& file) {
    // A new file gets read and write for everyone the umask allows, as any text file does.
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

int FileCalls::LockExclusive(int descriptor) {
    return ::flock(descriptor, LOCK_EX | LOCK_NB);
}

off_t FileCalls::Length(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return -1;
    }
    return status.st_size;
}

ssize_t FileCalls::Write(int descriptor, const char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

int FileCalls::Flush(int descriptor) {
    return ::fdatasync(descriptor);
}

int FileCalls::Truncate(int descriptor, off_t length) {
    return ::ftruncate(descriptor, length);
}

int FileCalls::Close(int descriptor) {
    return ::close(descriptor);
}

FileCalls& SystemFileCalls() {
    static FileCalls calls;
    return calls;
}

} // namespace kelvorin
