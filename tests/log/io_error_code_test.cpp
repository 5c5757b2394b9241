// The codes under which a failed save reaches the user. The system's error numbers partly
// coincide with the codes users know (EPIPE is 32, the code of a log that another copy
// holds; ESPIPE 29, a failing device; EIO 5, "File access denied"): none may pass through
// by its number and so read as something it is not.

#include "log/io_error_code.h"

#include "base/errors.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

namespace kelvorin {
namespace {

struct ErrorCase {
    const char* name;
    int systemError;
    std::string report;
};

std::string Report(int code) {
    return std::to_string(code) + " " + EInOutError::MessageFor(code);
}

class InOutErrorCodeTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(InOutErrorCodeTest, SystemErrorReadsAsWhatHappened) {
    EXPECT_EQ(Report(InOutErrorCode(GetParam().systemError)), GetParam().report);
}

// The errors that opening, reading, reserving, writing, flushing and closing a file can give.
INSTANTIATE_TEST_SUITE_P(
    Errors, InOutErrorCodeTest,
    testing::Values(ErrorCase{"NoSuchFile", ENOENT, "2 File not found"},
                    ErrorCase{"PathThroughAFile", ENOTDIR, "3 Invalid filename"},
                    ErrorCase{"NameTooLong", ENAMETOOLONG, "3 Invalid filename"},
                    ErrorCase{"TooManyOpenFiles", EMFILE, "4 Too many open files"},
                    ErrorCase{"SystemFileTableFull", ENFILE, "4 Too many open files"},
                    ErrorCase{"NoPermission", EACCES, "5 File access denied"},
                    ErrorCase{"NotPermitted", EPERM, "5 File access denied"},
                    ErrorCase{"ReadOnlyFileSystem", EROFS, "5 File access denied"},
                    ErrorCase{"LinkInThePlaceOfTheLog", ELOOP, "5 File access denied"},
                    ErrorCase{"Folder", EISDIR, "5 File access denied"},
                    ErrorCase{"PipeWithoutReader", ENXIO, "5 File access denied"},
                    ErrorCase{"BadDescriptor", EBADF, "6 I/O error 6"},
                    ErrorCase{"OutOfMemory", ENOMEM, "8 I/O error 8"},
                    ErrorCase{"DeviceFault", EIO, "29 I/O error 29"},
                    ErrorCase{"RangeLockedElsewhere", EAGAIN, "33 I/O error 33"},
                    ErrorCase{"NetworkDown", ENETDOWN, "59 I/O error 59"},
                    ErrorCase{"NetworkUnreachable", ENETUNREACH, "59 I/O error 59"},
                    ErrorCase{"ServerTimedOut", ETIMEDOUT, "59 I/O error 59"},
                    ErrorCase{"HostDown", EHOSTDOWN, "59 I/O error 59"},
                    ErrorCase{"HostUnreachable", EHOSTUNREACH, "59 I/O error 59"},
                    ErrorCase{"ConnectionReset", ECONNRESET, "59 I/O error 59"},
                    ErrorCase{"StaleFileHandle", ESTALE, "59 I/O error 59"},
                    ErrorCase{"LockLost", ENOLCK, "59 I/O error 59"},
                    ErrorCase{"InvalidArgument", EINVAL, "87 I/O error 87"},
                    ErrorCase{"DiskFull", ENOSPC, "101 Disk full"},
                    ErrorCase{"QuotaExceeded", EDQUOT, "101 Disk full"},
                    ErrorCase{"BrokenPipe", EPIPE, "109 I/O error 109"},
                    ErrorCase{"FileTooLarge", EFBIG, "223 I/O error 223"},
                    // No number of its own: not the failing device, not another copy's lock.
                    ErrorCase{"IllegalSeek", ESPIPE, "1117 I/O error 1117"},
                    ErrorCase{"Unknown", 4095, "1117 I/O error 1117"}),
    CaseName());

// Every system error number, whether listed above or not: a code that users know by a
// meaning of its own is only ever given for the errors that mean it.
TEST(InOutErrorCodeTest, NoSystemNumberBorrowsAnotherMeaning) {
    const std::map<int, std::string> meanings = {
        {2, "missing"}, {3, "bad path"},  {4, "descriptors"}, {5, "denied"},
        {29, "device"}, {32, "locked"},   {59, "network"},    {100, "end of file"},
        {101, "full"},  {106, "numeric"}, {109, "pipe"},      {223, "too large"}};
    const std::map<int, int> meaningful = {
        {ENOENT, 2},     {ENOTDIR, 3},       {ENAMETOOLONG, 3}, {EMFILE, 4},
        {ENFILE, 4},     {EACCES, 5},        {EPERM, 5},        {EROFS, 5},
        {ETXTBSY, 5},    {ELOOP, 5},         {EISDIR, 5},       {ENXIO, 5},
        {ENODEV, 5},     {EIO, 29},          {ENETDOWN, 59},    {ENETUNREACH, 59},
        {ENETRESET, 59}, {ECONNABORTED, 59}, {ECONNRESET, 59},  {ECONNREFUSED, 59},
        {ENOTCONN, 59},  {ETIMEDOUT, 59},    {EHOSTDOWN, 59},   {EHOSTUNREACH, 59},
        {ESTALE, 59},    {EREMOTEIO, 59},    {ENOLINK, 59},     {ECOMM, 59},
        {ENOLCK, 59},    {ENOSPC, 101},      {EDQUOT, 101},     {EPIPE, 109},
        {EFBIG, 223},    {EOVERFLOW, 223}};
    for (int systemError = 1; systemError < 4096; ++systemError) {
        const int code = InOutErrorCode(systemError);
        if (meanings.count(code) == 0) {
            continue;
        }
        const auto listed = meaningful.find(systemError);
        EXPECT_TRUE(listed != meaningful.end() && listed->second == code)
            << "system error " << systemError << " (" << std::strerror(systemError) << ") reads as "
            << code << ", " << meanings.at(code);
    }
}

TEST(LockErrorCodeTest, OnlyALockHeldElsewhereIsTheSharingViolation) {
    EXPECT_EQ(Report(LockErrorCode(EWOULDBLOCK)), "32 I/O error 32");
    EXPECT_EQ(Report(LockErrorCode(EACCES)), "32 I/O error 32");
    EXPECT_EQ(Report(LockErrorCode(ENOLCK)), "59 I/O error 59");
    EXPECT_EQ(Report(LockErrorCode(EPIPE)), "109 I/O error 109");
    EXPECT_EQ(Report(LockErrorCode(EBADF)), "6 I/O error 6");
}

} // namespace
} // namespace kelvorin
