// Saves from other processes: a user without the right to write, two running copies saving
// into one file at the same time, a process with a file size limit, and saves that could
// wait for ever.

#include "log/results_file.h"

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

struct PermissionCase {
    const char* name;
    std::optional<fs::perms> fileMode; // no file at all when empty
    std::string outcome;
    bool recordInFile;
};

class PermissionTest : public testing::TestWithParam<PermissionCase> {
protected:
    TemporaryFolder folder_;
};

// The folder lets nobody but its owner create files; the saving user is not its owner when
// the test runs as root.
TEST_P(PermissionTest, SaveByAUserWithoutRootsRights) {
    const PermissionCase& c = GetParam();
    const fs::path results = folder_ / "Results.txt";
    if (c.fileMode) {
        folder_.Write("Results.txt", "earlier\r\n");
        fs::permissions(results, *c.fileMode);
    }
    fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);

    ChildProcess child([&] { return SaveOutcome([&] { AppendToResultsFile(results, "record"); }); },
                       ChildProcess::User::Unprivileged);
    EXPECT_EQ(child.Report(), c.outcome);

    if (!c.fileMode) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(results)));
        return;
    }
    EXPECT_EQ(folder_.Read("Results.txt"),
              c.recordInFile ? "earlier\r\nrecord\r\n" : "earlier\r\n");
}

constexpr fs::perms kEveryoneWrites = fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write;
constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionTest,
    testing::Values(
        // The same user and folder can save when the file lets them: the refusals below come
        // from the modes under test.
        PermissionCase{"WritableFileTakesTheRecord", kEveryoneWrites, "saved", true},
        PermissionCase{"ReadOnlyFileIsAccessDenied", kReadOnly, "5 File access denied", false},
        PermissionCase{"FolderWithoutWriteRightIsAccessDenied", std::nullopt,
                       "5 File access denied", false}),
    CaseName());

// Two running copies of the program save many cases into one file at the same time. Every
// line afterwards is one whole record, each copy's records in its own order, and a save
// that did not go in failed for the lock alone.
TEST(TwoRunningCopiesTest, SaveWholeLinesOrReportTheLock) {
    constexpr int kSavesPerCopy = 500;
    TemporaryFolder folder;
    const fs::path results = folder / "Results.txt";

    // A record of typical length: "copy A case 0042 ....".
    const auto record = [](char copy, int number) {
        char head[32];
        std::snprintf(head, sizeof head, "copy %c case %04d ", copy, number);
        return std::string(head) + std::string(80, copy);
    };
    const auto saveMany = [&](char copy) {
        int saved = 0;
        int locked = 0;
        std::string others;
        for (int number = 0; number < kSavesPerCopy; ++number) {
            const std::string outcome =
                SaveOutcome([&] { AppendToResultsFile(results, record(copy, number)); });
            if (outcome == "saved") {
                ++saved;
            } else if (outcome == "32 I/O error 32") {
                ++locked;
            } else {
                others += " [" + outcome + "]";
            }
        }
        return std::to_string(saved) + " " + std::to_string(locked) + others;
    };

    ChildProcess copyA([&] { return saveMany('A'); });
    ChildProcess copyB([&] { return saveMany('B'); });
    std::map<char, int> savedBy;
    for (auto [copy, child] : {std::pair{'A', &copyA}, std::pair{'B', &copyB}}) {
        std::istringstream report(child->Report());
        int saved = -1;
        int locked = -1;
        std::string others;
        report >> saved >> locked;
        std::getline(report, others);
        EXPECT_EQ(saved + locked, kSavesPerCopy) << copy;
        EXPECT_EQ(others, "") << copy;
        savedBy[copy] = saved;
    }

    const std::string bytes = folder.Read("Results.txt");
    std::map<char, int> linesBy;
    std::map<char, int> nextNumber;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "last line without its line end";
        const std::string line = bytes.substr(at, end - at);
        const char copy = line.size() > 5 ? line[5] : '?';
        const int number = std::atoi(line.c_str() + std::min<std::size_t>(line.size(), 12));
        ASSERT_EQ(line, record(copy, number)) << "not one whole record";
        ASSERT_GE(number, nextNumber[copy]) << "out of order";
        nextNumber[copy] = number + 1;
        ++linesBy[copy];
        at = end + 2;
    }
    EXPECT_EQ(linesBy['A'], savedBy['A']);
    EXPECT_EQ(linesBy['B'], savedBy['B']);
}

// How another program holds the log: with an open file description lock, as another copy
// of this program does, or with flock, as an administrator's script (flock -x Results.txt)
// or an older Kelvorin does. The two kinds never meet on a local disk.
enum class OtherLock { OpenFileDescription, Flock };

struct OtherLockCase {
    const char* name;
    OtherLock lock;
};

class AnotherProgramsLockTest : public testing::TestWithParam<OtherLockCase> {
protected:
    TemporaryFolder folder_;
};

// While another process holds the log, the save waits its second and reports the sharing
// error, having written nothing; once the lock is given back, the save goes in.
TEST_P(AnotherProgramsLockTest, KeepsTheSaveOut) {
    const fs::path results = folder_ / "Results.txt";
    folder_.Write("Results.txt", "earlier\r\n");
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const OtherLock kind = GetParam().lock;
    auto holder = std::make_unique<ChildProcess>([&] {
        ::close(ready[0]);
        ::close(release[1]);
        const int descriptor = ::open(results.c_str(), O_RDWR | O_CLOEXEC);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const int locked = kind == OtherLock::Flock ? ::flock(descriptor, LOCK_EX | LOCK_NB)
                                                    : ::fcntl(descriptor, F_OFD_SETLK, &whole);
        static_cast<void>(::write(ready[1], locked == 0 ? "y" : "n", 1));
        char byte = 0;
        static_cast<void>(::read(release[0], &byte, 1)); // until the parent closes it
        return std::string();
    });
    ::close(ready[1]);
    ::close(release[0]);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 'y');

    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results, "record"); }), "32 I/O error 32");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n");
    ::close(release[1]);
    holder->Report();
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results, "record"); }), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\nrecord\r\n");
}

INSTANTIATE_TEST_SUITE_P(Locks, AnotherProgramsLockTest,
                         testing::Values(OtherLockCase{"OpenFileDescriptionLock",
                                                       OtherLock::OpenFileDescription},
                                         OtherLockCase{"Flock", OtherLock::Flock}),
                         CaseName());

// How a file that the save cannot cut back is had: for real, with the append-only attribute
// (root, on a file system that keeps it), or through calls that refuse the cut-back as such a
// file does.
enum class CutBack { Allowed, RefusedAsAppendOnly, AppendOnlyFile };

// Calls that meet a file which refuses to be cut back.
class AppendOnlyCalls : public FileCalls {
public:
    int Truncate(int, off_t) override {
        errno = EPERM;
        return -1;
    }
};

bool SetAppendOnly(const fs::path& file, bool on) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool set = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
    set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return set;
}

struct SizeLimitCase {
    const char* name;
    std::size_t lengthBefore;
    std::string outcome;
    CutBack cutBack = CutBack::Allowed;
};

class FileSizeLimitTest : public testing::TestWithParam<SizeLimitCase> {
protected:
    ~FileSizeLimitTest() override { SetAppendOnly(folder_ / "Results.txt", false); }

    TemporaryFolder folder_;
};

constexpr rlim_t kSizeLimit = 1024; // ulimit -f 1
const std::string kRecordOf99(99, 'r');

// A process may write no file beyond its size limit (ulimit -f). The system then sends it
// SIGXFSZ, whose default action ends the program on the spot with half a record in the file.
// The save fails instead and leaves the file as it was: the limit is checked before the first
// byte, so that not even a file that cannot be cut back keeps a piece.
TEST_P(FileSizeLimitTest, SaveBeyondTheLimitFailsAndLeavesTheFileAsItWas) {
    const SizeLimitCase& c = GetParam();
    // Whole lines, so that the record needs no line end before it.
    const std::string earlier = std::string(c.lengthBefore - 2, 'e') + "\r\n";
    folder_.Write("Results.txt", earlier);
    if (c.cutBack == CutBack::AppendOnlyFile && !SetAppendOnly(folder_ / "Results.txt", true)) {
        GTEST_SKIP() << "the file system or the user cannot make a file append-only";
    }

    ChildProcess child([&] {
        // The signal's default action, whatever this test process had made of it before.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kSizeLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return std::string("cannot set the file size limit");
        }
        AppendOnlyCalls appendOnly;
        FileCalls& calls =
            c.cutBack == CutBack::RefusedAsAppendOnly ? appendOnly : SystemFileCalls();
        return SaveOutcome(
            [&] { AppendToResultsFile(folder_ / "Results.txt", kRecordOf99, calls); });
    });
    EXPECT_EQ(child.Report(), c.outcome);
    const std::string bytes = folder_.Read("Results.txt");
    EXPECT_TRUE(bytes.starts_with(earlier));
    EXPECT_EQ(bytes.substr(std::min(bytes.size(), earlier.size())),
              c.outcome == "saved" ? kRecordOf99 + "\r\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FileSizeLimitTest,
    testing::Values(
        // The record and its line end, 101 bytes, end exactly at the limit.
        SizeLimitCase{"LineEndsAtTheLimit", kSizeLimit - 101, "saved"},
        SizeLimitCase{"LineFeedBeyondTheLimit", kSizeLimit - 100, "223 I/O error 223"},
        SizeLimitCase{"MostOfTheRecordBeyondTheLimit", 1002, "223 I/O error 223"},
        SizeLimitCase{"FileAtTheLimit", kSizeLimit, "223 I/O error 223"},
        SizeLimitCase{"FileBeyondTheLimit", 2 * kSizeLimit, "223 I/O error 223"},
        SizeLimitCase{"LineFeedBeyondTheLimitNoCutBack", kSizeLimit - 100, "223 I/O error 223",
                      CutBack::RefusedAsAppendOnly},
        SizeLimitCase{"MostOfTheRecordBeyondTheLimitNoCutBack", 1002, "223 I/O error 223",
                      CutBack::RefusedAsAppendOnly},
        SizeLimitCase{"LineEndsAtTheLimitOfAnAppendOnlyFile", kSizeLimit - 101, "saved",
                      CutBack::AppendOnlyFile},
        SizeLimitCase{"MostOfTheRecordBeyondTheLimitOfAnAppendOnlyFile", 1002, "223 I/O error 223",
                      CutBack::AppendOnlyFile}),
    CaseName());

// A pipe in place of the file: one that nobody reads, or one whose reader has stopped reading
// and whose buffer is full.
enum class Reader { None, FullPipe };

struct FifoCase {
    const char* name;
    Reader reader;
    std::string outcome;
};

class FifoTest : public testing::TestWithParam<FifoCase> {
protected:
    ~FifoTest() override {
        for (const int descriptor : descriptors_) {
            ::close(descriptor);
        }
    }

    // Opens the pipe to read, and fills its buffer without reading any of it.
    void StopReadingWhenFull(const fs::path& fifo) {
        descriptors_.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        descriptors_.push_back(writer);
        const std::string block(4096, 'x');
        while (::write(writer, block.data(), block.size()) > 0) {
        }
    }

    TemporaryFolder folder_;
    std::vector<int> descriptors_;
};

// A pipe in place of the log is no log: opening one that nobody reads would wait until a
// reader comes, writing to a full one until it reads, with the window dead meanwhile. The
// save refuses it at once without opening it. The save runs in a child that an alarm ends,
// so that a hanging save fails the test rather than hanging the test run.
TEST_P(FifoTest, PipeInPlaceOfTheLogIsRefusedAtOnce) {
    const FifoCase& c = GetParam();
    const fs::path results = folder_ / "Results.txt";
    ASSERT_EQ(::mkfifo(results.c_str(), 0666), 0);
    if (c.reader == Reader::FullPipe) {
        StopReadingWhenFull(results);
    }

    ChildProcess child([&] {
        constexpr unsigned kSecondsBeforeTheAlarm = 10;
        ::alarm(kSecondsBeforeTheAlarm);
        return SaveOutcome([&] { AppendToResultsFile(results, "record"); });
    });
    EXPECT_EQ(child.Report(), c.outcome);
    EXPECT_TRUE(fs::is_fifo(results));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, FifoTest,
    testing::Values(FifoCase{"NobodyReads", Reader::None, "5 File access denied"},
                    FifoCase{"ReaderStoppedAndPipeFull", Reader::FullPipe, "5 File access denied"}),
    CaseName());

// Writes that go into a pipe whose reader has left, as they would where the log lies on
// something that forwards it and goes away between the opening and the writing.
class ReaderGoneCalls : public FileCalls {
public:
    explicit ReaderGoneCalls(int pipeWithoutReader)
        : pipe_(pipeWithoutReader) {}
    ssize_t Write(int, const char* bytes, std::size_t count) override {
        return FileCalls::Write(pipe_, bytes, count);
    }

private:
    int pipe_;
};

// The system ends a program that writes into a pipe nobody reads (SIGPIPE), with the case
// on screen lost. The save fails instead, under a code of its own: the pipe's number, 32,
// is the code users know for a log that another copy holds.
TEST(BrokenPipeTest, SaveFailsAndTheProgramLivesOn) {
    TemporaryFolder folder;
    folder.Write("Results.txt", "earlier\r\n");
    ChildProcess child([&] {
        std::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        if (::pipe(ends) != 0) {
            return std::string("no pipe");
        }
        ::close(ends[0]);
        ReaderGoneCalls calls(ends[1]);
        return SaveOutcome([&] { AppendToResultsFile(folder / "Results.txt", "record", calls); });
    });
    EXPECT_EQ(child.Report(), "109 I/O error 109");
    EXPECT_EQ(folder.Read("Results.txt"), "earlier\r\n");
}

} // namespace
} // namespace kelvorin
