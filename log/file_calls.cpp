#include "log/file_calls.h"

#include "log/open_for_append.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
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
    struct sigaction ignore = {};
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

// On a local disk the two kinds of lock never meet: a program that holds the file with flock
// (an administrator's script, an older Kelvorin that locked so) is kept out by, and keeps
// out, only a flock. A save there holds both; where the flock cannot be had, the other lock
// is given back at once, so that a save waiting for its turn holds nothing meanwhile. An NFS
// client turns flock into a lock at the server over the whole file, but while it holds a
// delegation of the file (Linux 6.12 does for NFSv4.2) it keeps both kinds on the
// workstation, where they do not meet: a save there holds both too, which the server sees as
// one owner's. An SMB client turns flock into a byte-range lock that the open file
// description lock meets already, and would hold the save's own two against each other.
int FileCalls::LockExclusive(int descriptor, bool onShare) {
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    wholeFile.l_start = 0;
    wholeFile.l_len = 0;
    if (::fcntl(descriptor, F_OFD_SETLK, &wholeFile) != 0) {
        return -1;
    }
    if ((onShare && IsOnSmbShare(descriptor)) || ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return 0;
    }
    const int error = errno;
    wholeFile.l_type = F_UNLCK;
    static_cast<void>(::fcntl(descriptor, F_OFD_SETLK, &wholeFile));
    errno = error;
    return -1;
}

// A network client may answer from what it remembers of the file; the save must write after
// the last byte that the server holds, which another workstation may have written.
off_t FileCalls::Length(int descriptor) {
    struct statx status = {};
    if (::statx(descriptor, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status) != 0) {
        return -1;
    }
    return static_cast<off_t>(status.stx_size);
}

ssize_t FileCalls::ReadAt(int descriptor, char* bytes, std::size_t count, off_t offset) {
    return ::pread(descriptor, bytes, count, offset);
}

namespace {

// The unit of a direct read: its offset, length and buffer are multiples of it, as some file
// systems require.
constexpr std::size_t kDirectBlock = 4096;

// Reads through a second open file made for direct reads, which NFS and SMB clients send to
// the server whatever they keep of the file. Returns -1 with errno set where that cannot be
// done.
ssize_t ReadDirect(int descriptor, char* bytes, std::size_t count, off_t offset) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    const int direct = ::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC | O_NONBLOCK);
    if (direct < 0) {
        return -1;
    }
    const off_t first =
        offset / static_cast<off_t>(kDirectBlock) * static_cast<off_t>(kDirectBlock);
    const std::size_t skip = static_cast<std::size_t>(offset - first);
    const std::size_t span = (skip + count + kDirectBlock - 1) / kDirectBlock * kDirectBlock;
    void* blocks = nullptr;
    ssize_t result = -1;
    if (::posix_memalign(&blocks, kDirectBlock, span) != 0) {
        errno = ENOMEM;
    } else {
        const ssize_t read = ::pread(direct, blocks, span, first);
        if (read >= 0) {
            const std::size_t there =
                static_cast<std::size_t>(read) > skip ? static_cast<std::size_t>(read) - skip : 0;
            const std::size_t copied = std::min(count, there);
            std::memcpy(bytes, static_cast<const char*>(blocks) + skip, copied);
            result = static_cast<ssize_t>(copied);
        }
    }
    const int error = errno;
    std::free(blocks);
    ::close(direct);
    errno = error;
    return result;
}

} // namespace

// An SMB client answers reads from its own copy of the file while it holds a lease, which
// another workstation's write breaks only some moments later, and keeps an end of file that
// another workstation has since moved back for as long as this one has the file open for
// writing; an NFS client trusts its copy for a while too. A direct read on a second open file
// goes to the server. Where the file system refuses it (a local one that wants other
// alignment) or the server refuses it (an SMB server keeps other open files of this
// workstation out of the range that the save's lock covers, once the lease is gone and with
// it the copy), the pages of the file are dropped and the read made through the locked file.
// The kernel drops only pages that lie wholly inside the range given, hence the whole file.
ssize_t FileCalls::ReadFromServer(int descriptor, char* bytes, std::size_t count, off_t offset) {
    const ssize_t read = ReadDirect(descriptor, bytes, count, offset);
    if (read >= 0 || (errno != EINVAL && errno != EACCES && errno != ENOENT)) {
        return read;
    }
    static_cast<void>(::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED));
    return ::pread(descriptor, bytes, count, offset);
}

int FileCalls::Reserve(int descriptor, off_t offset, off_t length) {
    IgnoreSignalsThatEndASave();
    return ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, offset, length);
}

off_t FileCalls::FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<off_t>::max())) {
        return std::numeric_limits<off_t>::max();
    }
    return static_cast<off_t>(limit.rlim_cur);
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
