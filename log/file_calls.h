#pragma once

// The operating-system calls that appending to the results file makes, gathered in one
// place so that a test can make any one of them fail the way a full disk, a quota or a
// failing network share would, and check that nothing is lost.

#include "log/file_system.h"

#include <cstddef>
#include <filesystem>
#include <sys/types.h>

namespace kelvorin {

// Each call behaves as the system call it wraps: it returns -1 and sets errno when it fails.
// A test derives from this class and overrides the call that is to fail.
class FileCalls {
public:
    virtual ~FileCalls() = default;

    // Opens the results file for reading and appending without following a link in its
    // place (see OpenLogForAppend). Neither opening nor writing waits. Returns the
    // descriptor.
    virtual int OpenForAppend(const std::filesystem::path& file);
    // Whether the file lies on a network share, and whether that share's locks reach its
    // server (see KindOfFileSystem).
    virtual int KindOf(int descriptor, FileSystemKind& kind);
    // An exclusive lock on the whole file that does not wait: EAGAIN or EACCES when another
    // open file holds it, on this workstation or, through a network share, on another. An
    // open file description lock: it belongs to the open file, as a lock must that another
    // copy of the program in this process or another is to respect, and the file servers'
    // lock protocols carry it (unlike flock on some mounts). With it an exclusive flock, so
    // that a program that locks the file with flock keeps the save out too; both or neither.
    // On an SMB share (onShare true) the first alone, which meets a flock there.
    virtual int LockExclusive(int descriptor, bool onShare);
    // The length of the file in bytes, as the file's server knows it where it has one.
    virtual off_t Length(int descriptor);
    // Reads up to count bytes from offset, without moving the file's position.
    virtual ssize_t ReadAt(int descriptor, char* bytes, std::size_t count, off_t offset);
    // The same, as the file's server holds the bytes, whatever the workstation keeps of the
    // file in memory: a direct read, or where that is refused, a read after the file's pages
    // are dropped. Only for a file whose written bytes have been flushed: pages not yet
    // written back stay where they are.
    virtual ssize_t ReadFromServer(int descriptor, char* bytes, std::size_t count, off_t offset);
    // Reserves room for length bytes from offset on without changing the file's length, so
    // that a full disk or quota shows before anything is written. Also allowed on a file
    // that may only be appended to. EOPNOTSUPP where the file system cannot reserve.
    virtual int Reserve(int descriptor, off_t offset, off_t length);
    // The largest size that this process may make a file grow to (ulimit -f), in bytes; the
    // largest off_t where there is no limit. The reservation does not see the limit, and a
    // write beyond it writes only the part up to it.
    virtual off_t FileSizeLimit();
    // Beyond the process's file size limit it fails with EFBIG, into a pipe that nobody
    // reads any more with EPIPE; the program is not ended.
    virtual ssize_t Write(int descriptor, const char* bytes, std::size_t count);
    // Brings the written bytes to the storage device, so that a saved case survives a
    // power failure.
    virtual int Flush(int descriptor);
    virtual int Truncate(int descriptor, off_t length);
    virtual int Close(int descriptor);
};

// The calls as the system makes them.
FileCalls& SystemFileCalls();

} // namespace kelvorin
