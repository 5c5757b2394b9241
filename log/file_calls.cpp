#include "log/file_calls.h"

#include "log/open_for_append.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// Two signals end the program by default in the middle of a save, with half a record in the
// file and the case on screen lost: SIGXFSZ for a write beyond the process's file size limit
// (ulimit -f), SIGPIPE for a write into a pipe whose reader has gone. Ignored, they turn the
// write into one that fails with EFBIG or EPIPE, which the save reports. The disposition
// belongs to the whole process; that is harmless here, since the results log is the
// program's only writer of files. It is set before every call that can grow the file rather
// than once, so that nothing that reset it in between (a forked test child, a library) can
// make a save fatal again; two system calls beside a disk flush.
void IgnoreSignalsThatEndASave() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace

int FileCalls::OpenForAppend(const std::filesystem::path& file) {
    return OpenLogForAppend(file);
}

int FileCalls::KindOf(int descriptor, FileSystemKind& kind) {
    return KindOfFileSystem(descriptor, kind);
}

int FileCalls::LockExclusive(int descriptor) {
    struct flock wholeFile {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    wholeFile.l_start = 0;
    wholeFile.l_len = 0;
    return ::fcntl(descriptor, F_OFD_SETLK, &wholeFile);
}

// A network client may answer from what it remembers of the file; the save must write after
// the last byte that the server holds, which another workstation may have written.
off_t FileCalls::Length(int descriptor) {
    struct statx status {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status) != 0) {
        return -1;
    }
    return static_cast<off_t>(status.stx_size);
}

ssize_t FileCalls::ReadAt(int descriptor, char* bytes, std::size_t count, off_t offset) {
    return ::pread(descriptor, bytes, count, offset);
}

// An SMB client answers reads from its own copy of the file while it holds a lease, and keeps
// an end of file that another workstation has since moved back for as long as this one has
// the file open for writing; an NFS client trusts its copy for a while too. A part of the
// file that is not in memory has to be read from the server. The whole file is dropped: the
// kernel drops only the pages that lie wholly inside the range given, and the few bytes read
// here share their page with others.
ssize_t FileCalls::ReadFromServer(int descriptor, char* bytes, std::size_t count, off_t offset) {
    static_cast<void>(::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED));
    return ::pread(descriptor, bytes, count, offset);
}

int FileCalls::Reserve(int descriptor, off_t offset, off_t length) {
    IgnoreSignalsThatEndASave();
    return ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, offset, length);
}

ssize_t FileCalls::Write(int descriptor, const char* bytes, std::size_t count) {
    IgnoreSignalsThatEndASave();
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
