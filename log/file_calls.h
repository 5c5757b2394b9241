#pragma once

// The operating-system calls that appending to the results file makes, gathered in one
// place so that a test can make any one of them fail the way a full disk, a quota or a
// failing network share would, and check that nothing is lost.

#include <cstddef>
#include <filesystem>
#include <sys/types.h>

namespace kelvorin {

// Each call behaves as the system call it wraps: it returns -1 and sets errno when it fails.
// A test derives from this class and overrides the call that is to fail.
class FileCalls {
public:
    virtual ~FileCalls() = default;

    // Opens the file for appending, write only, creating it when it is missing with the read
    // and write bits of its folder; an existing file is never emptied, nor its mode changed.
    // Neither opening nor writing waits: where either would (a pipe that nobody reads, or a
    // full one) it fails. Returns the descriptor.
    virtual int OpenForAppend(const std::filesystem::path& file);
    // An exclusive lock that does not wait: EWOULDBLOCK when another open file holds it.
    virtual int LockExclusive(int descriptor);
    // The length of the file in bytes.
    virtual off_t Length(int descriptor);
    // Beyond the process's file size limit it fails with EFBIG; the program is not ended.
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
