/*
 * Runs WriteAll against scripted writes that take part of the text, are interrupted or fail, and
 * then against a real pipe and /dev/full. The parameterised test turns a list of steps into a
 * WriteCall and compares the reported count and errno value, the bytes taken and the number of
 * calls with what the case expects. An EINTR is tried again from where the text stands, while
 * another error ends the writing with the count so far. A write that takes 0 bytes ends it too and
 * is reported as ENOSPC.
 */
#include "base/write_all.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace kelvorin {
namespace {

// At 35 bytes it is longer than the 14 that the failing cases take at most, so those cases stop
// with text still unwritten.
constexpr std::string_view kText = "Smith;23.5;43.25;44.00;118.4;0.00\r\n";

// What one write does: take up to Takes bytes, or fail with Error when it is not 0.
struct Step {
    ssize_t Takes = 0;
    int Error = 0;
};

// Take(0) is a write that succeeds without taking a byte, not a failure, since Error stays 0.
constexpr Step Take(ssize_t bytes) {
    return {bytes, 0};
}
constexpr Step Fail(int error) {
    return {-1, error};
}
// More than the whole text, so the script's min cuts it down to whatever is left to write.
constexpr ssize_t kAll = 1000;

struct WriteCase {
    std::string name;
    std::vector<Step> steps;
    // The sum of what the steps take: Take(5), Take(9), Fail(EDQUOT) gives 14.
    std::size_t written;
    int error;
};

class WriteAllTest : public testing::TestWithParam<WriteCase> {};

// The descriptor is never used: the steps stand for the file, and what they took is kept.
TEST_P(WriteAllTest, ReportsHowFarItCameAndWhy) {
    const std::vector<Step>& steps = GetParam().steps;
    std::size_t next = 0;
    std::string reached;
    const WriteCall script = [&](int, const char* bytes, std::size_t count) -> ssize_t {
        // A call past the script must fail with something other than EINTR, or WriteAll would keep
        // retrying and the test would hang.
        if (next == steps.size()) {
            ADD_FAILURE() << "wrote again after " << steps.size() << " writes";
            errno = EBADF;
            return -1;
        }
        const Step step = steps[next++];
        if (step.Error != 0) {
            errno = step.Error;
            return -1;
        }
        const std::size_t taken = std::min(count, static_cast<std::size_t>(step.Takes));
        reached.append(bytes, taken);
        return static_cast<ssize_t>(taken);
    };

    const WriteOutcome outcome = WriteAll(-1, kText, script);

    EXPECT_EQ(outcome.Written, GetParam().written);
    EXPECT_EQ(outcome.Error, GetParam().error);
    // What reached the file is the start of the text, in order, and nothing else.
    EXPECT_EQ(reached, kText.substr(0, GetParam().written));
    // Pins the number of writes from below, as the failure inside the script does from above.
    EXPECT_EQ(next, steps.size()) << "stopped before the last write";
}

constexpr std::size_t kLength = kText.size();

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteAllTest,
    testing::Values(
        WriteCase{"AllAtOnce", {Take(kAll)}, kLength, 0},
        WriteCase{"ShortWritesGoOn", {Take(1), Take(7), Take(3), Take(kAll)}, kLength, 0},
        WriteCase{"InterruptedBeforeAnything", {Fail(EINTR), Fail(EINTR), Take(kAll)}, kLength, 0},
        WriteCase{"InterruptedAfterSome", {Take(10), Fail(EINTR), Take(kAll)}, kLength, 0},
        WriteCase{"TakesNothing", {Take(0)}, 0, ENOSPC},
        WriteCase{"TakesNothingAfterSome", {Take(12), Take(0)}, 12, ENOSPC},
        WriteCase{"FailsAtOnce", {Fail(EIO)}, 0, EIO},
        WriteCase{"FailsAfterSome", {Take(5), Take(9), Fail(EDQUOT)}, 14, EDQUOT},
        WriteCase{"FailsAfterAnInterruption", {Take(5), Fail(EINTR), Fail(EPIPE)}, 5, EPIPE}),
    CaseName());

// An empty text is a success with nothing written, unlike a write that takes nothing, which gives
// ENOSPC.
TEST(WriteAllTest, EmptyTextMakesNoWrite) {
    const WriteOutcome outcome = WriteAll(-1, "", [](int, const char*, std::size_t) -> ssize_t {
        ADD_FAILURE() << "wrote an empty text";
        return 0;
    });
    EXPECT_EQ(outcome.Written, 0U);
    EXPECT_EQ(outcome.Error, 0);
}

// Without a call of its own it writes with write(2).
TEST(WriteAllTest, SystemWriteReachesThePipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const WriteOutcome sent = WriteAll(ends[1], kText);
    ::close(ends[1]);
    // One byte longer than the text, so that a surplus byte would show in the comparison. The
    // write end is closed by now, so an empty pipe gives end of file instead of blocking the read.
    std::string got(kLength + 1, '\0');
    const ssize_t read = ::read(ends[0], got.data(), got.size());
    ::close(ends[0]);
    // A failed read returns -1, which would become a huge size when cast; it counts as nothing
    // read.
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(read, 0)));
    EXPECT_EQ(sent.Written, kLength);
    EXPECT_EQ(sent.Error, 0);
    EXPECT_EQ(got, kText);
}

// On Linux a write to /dev/full fails with ENOSPC, so this checks that the errno of a real write
// reaches the outcome.
TEST(WriteAllTest, WriteToAFullDeviceGivesItsError) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const WriteOutcome refused = WriteAll(full, kText);
    ::close(full);
    EXPECT_EQ(refused.Written, 0U);
    EXPECT_EQ(refused.Error, ENOSPC);
}

} // namespace
} // namespace kelvorin
