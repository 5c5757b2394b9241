#include "log/results_file.h"

#include "base/errors.h"

#include <cerrno>
#include <string>

namespace kelvorin {

namespace {

// The code under which users know a results log that another running copy holds.
constexpr int kFileLocked = 32;
constexpr int kWriteFault = 29;
constexpr int kNetworkError = 59;
constexpr int kFileTooLarge = 223;

int InOutErrorCode(int systemError) {
    switch (systemError) {
    case ENOENT:
        return 2;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    case ENOSPC:
    case EDQUOT:
        return 101;
    case EIO:
        // Its own number is 5, which users know as "File access denied": a failing disk
        // is reported as a write fault instead.
        return kWriteFault;
    case EFBIG:
        // The file would grow beyond the process's file size limit or the file system's
        // largest file: reported under the code users know for a file that is too large,
        // not under its own number, 27.
        return kFileTooLarge;
    case ENETDOWN:
    case ENETUNREACH:
        // Their own numbers, 100 and 101, would read "Read beyond end of file" and "Disk
        // full": a network share out of reach is reported as a network error instead.
        return kNetworkError;
    default:
        return systemError;
    }
}

// Returns 0, or the errno of the write that failed. A write may take only part of the
// bytes (a signal, a file size limit); the rest follows in the next one.
int WriteAll(FileCalls& calls, int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = calls.Write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            // Nothing taken and no reason given: the device has no room for the rest.
            return ENOSPC;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Returns 0, or the errno of the flush that failed. A signal that interrupts it only means
// that it has to be made again.
int FlushToDisk(FileCalls& calls, int descriptor) {
    int flushed = 0;
    while ((flushed = calls.Flush(descriptor)) != 0 && errno == EINTR) {
    }
    return flushed == 0 ? 0 : errno;
}

// Takes the pieces of a failed record out of the file again. The cut-back is flushed too:
// in the page cache alone it would be lost in a power cut, and the file may come back at
// its longer length with NUL bytes where the record was to go. A device such as /dev/full
// has no length to cut back to and refuses; that changes nothing for the user, who is told
// why the save failed.
void CutBack(FileCalls& calls, int descriptor, off_t length) {
    if (calls.Truncate(descriptor, length) == 0) {
        static_cast<void>(FlushToDisk(calls, descriptor));
    }
}

// Locks the open file and appends the bytes. Returns 0, or the error code of the step that
// failed, with the file as long as it was before.
int AppendLocked(FileCalls& calls, int descriptor, std::string_view bytes) {
    if (calls.LockExclusive(descriptor) != 0) {
        return errno == EWOULDBLOCK ? kFileLocked : InOutErrorCode(errno);
    }
    const off_t lengthBefore = calls.Length(descriptor);
    if (lengthBefore < 0) {
        return InOutErrorCode(errno);
    }
    int failure = WriteAll(calls, descriptor, bytes);
    if (failure == 0) {
        failure = FlushToDisk(calls, descriptor);
    }
    if (failure == 0) {
        return 0;
    }
    // No piece of a record may stay behind. The lock keeps other copies from appending in
    // the meantime.
    CutBack(calls, descriptor, lengthBefore);
    return InOutErrorCode(failure);
}

} // namespace

std::filesystem::path ResultsFile(const std::filesystem::path& executable) {
    return executable.parent_path() / "Results.txt";
}

void AppendToResultsFile(const std::filesystem::path& file, std::string_view record) {
    AppendToResultsFile(file, record, SystemFileCalls());
}

void AppendToResultsFile(const std::filesystem::path& file, std::string_view record,
                         FileCalls& calls) {
    // Record and line end go to the file in one write.
    std::string line(record);
    line += "\r\n";
    // A signal that interrupts the opening (its number, 4, would read "Too many open files")
    // only means that it has to be made again.
    int descriptor = -1;
    while ((descriptor = calls.OpenForAppend(file)) < 0 && errno == EINTR) {
    }
    if (descriptor < 0) {
        throw EInOutError(InOutErrorCode(errno));
    }
    int failure = AppendLocked(calls, descriptor, line);
    // Closing also releases the lock. Linux releases the descriptor even when a signal
    // interrupts the close, and the record was flushed before, so that is no failure.
    if (calls.Close(descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = InOutErrorCode(errno);
    }
    if (failure != 0) {
        throw EInOutError(failure);
    }
}

} // namespace kelvorin
