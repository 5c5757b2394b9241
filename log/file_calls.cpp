#include "log/file_calls.h"

#include "log/open_for_append.h"

#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// A write beyond the process's file size limit (ulimit -f) raises SIGXFSZ, whose default
// action ends the program on the spot, with half a record in the file and the case lost.
// Ignored, the signal changes the write into one that fails with EFBIG, which the save
// reports after cutting the file back. The disposition belongs to the whole process; that is
// harmless here, since the results log is the program's only writer of files. It is set
// before every write rather than once, so that nothing that reset it in between (a forked
// test child, a library) can make a save fatal again; one system call beside a disk flush.
void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace

int FileCalls::OpenForAppend(const std::filesystem::path& file) {
    return OpenOrCreateForAppend(file);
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
    IgnoreFileSizeSignal();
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
