#include "log/results_file.h"

#include "base/errors.h"
#include "base/write_all.h"
#include "log/io_error_code.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace kelvorin {

namespace {

using namespace std::chrono_literals;

// How long a save waits for another copy's lock before it reports the sharing error, and
// the pauses between its attempts.
constexpr auto kLongestWaitForTheLock = 1000ms;
constexpr auto kFirstPauseForTheLock = 5ms;
constexpr auto kLongestPauseForTheLock = 50ms;

// How long a save on a share goes on asking the server for bytes that it refuses to show
// (see ReadBytes), and the pauses between its attempts.
constexpr auto kLongestWaitForARefusedRead = 500ms;
constexpr auto kFirstPauseForARefusedRead = 10ms;
constexpr auto kLongestPauseForARefusedRead = 100ms;

// Writes all of bytes through the seam, so that a test's full disk or failing share meets
// the save's own writes.
WriteOutcome WriteThrough(FileCalls& calls, int descriptor, std::string_view bytes) {
    return WriteAll(descriptor, bytes, [&calls](int to, const char* from, std::size_t count) {
        return calls.Write(to, from, count);
    });
}

// Returns 0, or the errno of the flush that failed. A signal that interrupts it only means
// that it has to be made again.
int FlushToDisk(FileCalls& calls, int descriptor) {
    int flushed = 0;
    while ((flushed = calls.Flush(descriptor)) != 0 && errno == EINTR) {
    }
    return flushed == 0 ? 0 : errno;
}

// Takes the pieces of a failed record out of the file again, and returns whether the file
// is known to be as long as before. The cut-back is flushed too: in the page cache alone it
// would be lost in a power cut, and the file may come back at its longer length with NUL
// bytes where the record was to go. A log that may only be appended to refuses (EPERM), as
// may a device; the record, or a piece of it, then stays in the log. The checks before the
// first byte make that rare, and the next save starts on a new line after a piece.
bool CutBack(FileCalls& calls, int descriptor, off_t length) {
    return calls.Truncate(descriptor, length) == 0 && FlushToDisk(calls, descriptor) == 0;
}

// Whether length more bytes after offset stay within the process's file size limit: a
// write beyond it would put only the first part of the record into the file.
bool FitsUnderTheSizeLimit(FileCalls& calls, off_t offset, std::size_t length) {
    const off_t limit = calls.FileSizeLimit();
    return offset <= limit && static_cast<std::size_t>(limit - offset) >= length;
}

// Returns 0, or the errno of the reservation that failed. A file system that cannot reserve
// is no failure: the write then finds out about the room on its own.
int ReserveRoom(FileCalls& calls, int descriptor, off_t offset, std::size_t length) {
    int reserved = 0;
    while ((reserved = calls.Reserve(descriptor, offset, static_cast<off_t>(length))) != 0 &&
           errno == EINTR) {
    }
    if (reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS) {
        return 0;
    }
    return errno;
}

ssize_t ReadOnce(FileCalls& calls, int descriptor, char* bytes, std::size_t count, off_t offset,
                 bool onShare) {
    ssize_t read = 0;
    while ((read = onShare ? calls.ReadFromServer(descriptor, bytes, count, offset)
                           : calls.ReadAt(descriptor, bytes, count, offset)) < 0 &&
           errno == EINTR) {
    }
    return read;
}

// Reads up to count bytes at offset; on a network share, as the server holds them. Returns
// the number of bytes read, or -1 with errno set. An SMB server refuses to show a range that
// another client holds locked (EACCES), as byte-range locks there bind reads too. That was
// met for some tens of milliseconds while other workstations saved through mounts that
// granted locks without the server (leases, which a save now refuses). Under the save's
// whole-file lock on the server no other client holds a range, so a refusal there is the
// server's moment: the read is asked again after growing pauses before the refusal counts.
ssize_t ReadBytes(FileCalls& calls, int descriptor, char* bytes, std::size_t count, off_t offset,
                  bool onShare) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWaitForARefusedRead;
    auto pause = kFirstPauseForARefusedRead;
    ssize_t read = 0;
    while ((read = ReadOnce(calls, descriptor, bytes, count, offset, onShare)) < 0 && onShare &&
           errno == EACCES && std::chrono::steady_clock::now() + pause <= giveUp) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPauseForARefusedRead);
    }
    return read;
}

// Whether the file of the given length ends with a line end, so that a record appended now
// starts a line of its own. On a network share the end is read from the server, with one
// byte more that must not be there: a workstation may go on believing in an end of file that
// another one has since moved back, and its append would then land after a gap of NUL bytes.
// Returns 0, or the errno of the read that failed, or ESTALE when the server's file does not
// end where this workstation says.
int ReadEnd(FileCalls& calls, int descriptor, off_t length, bool onShare, bool& endsWithLineEnd) {
    endsWithLineEnd = true;
    char last[3] = {};
    const std::size_t count = length >= 2 ? 2 : static_cast<std::size_t>(length);
    const std::size_t asked = count + (onShare ? 1 : 0);
    if (asked == 0) {
        return 0;
    }
    const ssize_t read =
        ReadBytes(calls, descriptor, last, asked, length - static_cast<off_t>(count), onShare);
    if (read < 0) {
        return errno;
    }
    if (onShare && read != static_cast<ssize_t>(count)) {
        return ESTALE;
    }
    endsWithLineEnd = count == 0 || (read == 2 && last[0] == '\r' && last[1] == '\n');
    return 0;
}

// What the server holds after a flush where the bytes were written.
enum class OnServer {
    // The bytes, and nothing after them.
    Written,
    // The first part of the bytes or none of them, and nothing else: the rest was lost on
    // the way.
    Piece,
    // Something else, or the server could not be asked.
    Unknown,
};

// An SMB client can acknowledge a write and its flush of bytes that never reached the place
// meant for them on the server; the save asks the server before it reports success.
OnServer WhatTheServerHolds(FileCalls& calls, int descriptor, off_t at, std::string_view bytes) {
    std::string found(bytes.size() + 1, '\0');
    const ssize_t read = ReadBytes(calls, descriptor, found.data(), found.size(), at, true);
    if (read < 0) {
        return OnServer::Unknown;
    }
    found.resize(static_cast<std::size_t>(read));
    if (found == bytes) {
        return OnServer::Written;
    }
    return found.size() < bytes.size() && bytes.starts_with(found) ? OnServer::Piece
                                                                   : OnServer::Unknown;
}

// Takes the lock, waiting a little while another copy, on this workstation or another,
// holds it: a save takes milliseconds, so with many copies saving, a person practically
// never sees the sharing error. Returns 0, or the errno of the last attempt.
int LockWaitingBriefly(FileCalls& calls, int descriptor, bool onShare) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestWaitForTheLock;
    // Copies that met at one moment try again at different moments.
    auto pause = kFirstPauseForTheLock + std::chrono::milliseconds(::getpid() % 7);
    while (calls.LockExclusive(descriptor, onShare) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            return errno;
        }
        if (std::chrono::steady_clock::now() + pause > giveUp) {
            return EAGAIN;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPauseForTheLock);
    }
    return 0;
}

// Locks the open file and appends the line. Returns 0, or the error code of the step that
// failed with the file as long as it was before, or the code of an unknown outcome where
// bytes of the line may have stayed in the file.
int AppendLocked(FileCalls& calls, int descriptor, std::string_view line, bool onShare) {
    const auto CodeOf = [onShare](int systemError) { return InOutErrorCode(systemError, onShare); };
    if (const int refused = LockWaitingBriefly(calls, descriptor, onShare); refused != 0) {
        return LockErrorCode(refused, onShare);
    }
    const off_t lengthBefore = calls.Length(descriptor);
    if (lengthBefore < 0) {
        return CodeOf(errno);
    }
    // A file that ends in the middle of a line (a piece left by an earlier failure that could
    // not be cut back, or another program's writing) gets its line end first: the record
    // never continues someone else's line.
    bool endsWithLineEnd = true;
    int failure = ReadEnd(calls, descriptor, lengthBefore, onShare, endsWithLineEnd);
    if (failure != 0) {
        return CodeOf(failure);
    }
    std::string bytes = endsWithLineEnd ? std::string() : std::string("\r\n");
    bytes += line;
    // A file size limit, a full disk or a quota fails here, before a single byte is written.
    if (!FitsUnderTheSizeLimit(calls, lengthBefore, bytes.size())) {
        return CodeOf(EFBIG);
    }
    failure = ReserveRoom(calls, descriptor, lengthBefore, bytes.size());
    if (failure != 0) {
        return CodeOf(failure);
    }
    const WriteOutcome written = WriteThrough(calls, descriptor, bytes);
    failure = written.Error;
    if (failure == 0) {
        failure = FlushToDisk(calls, descriptor);
    }
    if (failure == 0 && onShare) {
        switch (WhatTheServerHolds(calls, descriptor, lengthBefore, bytes)) {
        case OnServer::Written:
            return 0;
        case OnServer::Piece:
            // The end before the save was checked with the server under the lock: cutting
            // back to it takes out this save's bytes and nobody else's.
            static_cast<void>(CutBack(calls, descriptor, lengthBefore));
            return io_code::kOutcomeUnknown;
        case OnServer::Unknown:
            // The record may be in the log or not; it is not reported saved, and the file is
            // left as it is.
            return io_code::kOutcomeUnknown;
        }
    }
    if (failure == 0) {
        return 0;
    }
    if (written.Written == 0) {
        // The write that failed took nothing: the file is as it was.
        return CodeOf(failure);
    }
    // No piece of a record may stay behind. The lock keeps other copies from appending in
    // the meantime. Where the file cannot be cut back, the record or a piece of it stays: the
    // save did not fail as far as the log is concerned, and must not say it did, or the case
    // would be saved again.
    if (!CutBack(calls, descriptor, lengthBefore)) {
        return io_code::kOutcomeUnknown;
    }
    return CodeOf(failure);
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
    // A server that does not answer (a soft mount gives EIO) may already fail the opening,
    // before the file can tell where it lies: its path tells instead.
    if (descriptor < 0) {
        const int error = errno;
        throw EInOutError(InOutErrorCode(error, error == EIO && OnNetworkShare(file)));
    }
    int failure = 0;
    const char* message = nullptr; // where the code's own text does not say enough
    FileSystemKind kind = FileSystemKind::Local;
    if (calls.KindOf(descriptor, kind) != 0) {
        const int error = errno;
        failure = InOutErrorCode(error, error == EIO && OnNetworkShare(file));
    } else if (kind == FileSystemKind::ShareWithLocalLocks) {
        // Another workstation's save would not see this one's lock and could write into the
        // same place: nothing is written.
        failure = io_code::kShareWithoutLocks;
    } else if (kind == FileSystemKind::ShareCachedOnWorkstation) {
        // The client would write its own picture of the file back over other workstations'
        // records after this save had checked them: nothing is written.
        failure = io_code::kShareWithoutLocks;
        message = kShareCachedMessage;
    } else {
        failure = AppendLocked(calls, descriptor, line, kind == FileSystemKind::NetworkShare);
    }
    // Closing also releases the lock. Linux releases the descriptor even when a signal
    // interrupts the close, and the record was flushed before, so that is no failure. Any
    // other failure comes after the whole record went in: whatever it means, the record may
    // be there.
    if (calls.Close(descriptor) != 0 && errno != EINTR && failure == 0) {
        failure = io_code::kOutcomeUnknown;
    }
    if (failure != 0) {
        throw message != nullptr ? EInOutError(failure, message) : EInOutError(failure);
    }
}

} // namespace kelvorin
