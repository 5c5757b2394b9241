#include "log/results_file.h"
#include "log/results_log.h"

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

const std::string kRecord = "14.12.2025  Ivanov                     OD  K1=43,00  K2=43,00  "
                            "L=23,00  A=118,20  IOL: 22,50  -0,40";
const std::string kLine = kRecord + "\r\n";

// Descriptors open in this process; a save must leave as many as it found.
std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class AppendToResultsFileTest : public testing::Test {
protected:
    std::string Save(std::string_view record = kRecord) const {
        return SaveOutcome([&] { AppendToResultsFile(results_, record); });
    }

    TemporaryFolder folder_;
    const fs::path results_ = folder_ / "Results.txt";
};

TEST_F(AppendToResultsFileTest, CreatesAMissingFileThenAppendsLineAfterLine) {
    EXPECT_EQ(Save(), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), kLine);
    EXPECT_EQ(Save("second"), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), kLine + "second\r\n");
}

TEST_F(AppendToResultsFileTest, SavedCaseOfTheWorkedExample) {
    RegionalSettings settings;
    settings.ShortDatePattern = "dd.MM.yyyy";
    const SavedCaseTexts texts{"Ivanov", "OD", "43,00", "43,00", "23,00", "118,20", "22,50  -0,40"};
    SaveResultsRecord(texts,
                      std::chrono::year_month_day{std::chrono::year{2025}, std::chrono::month{12},
                                                  std::chrono::day{14}},
                      settings, results_);
    const std::string bytes = folder_.Read("Results.txt");
    EXPECT_EQ(bytes, kLine);
    EXPECT_EQ(bytes.size(), 101u);
}

struct ExistingContent {
    const char* name;
    std::string bytes;
    // What the save puts before the record: a line end where the file ends mid-line.
    std::string lineEndBefore;
};

class ExistingFileTest : public AppendToResultsFileTest,
                         public testing::WithParamInterface<ExistingContent> {};

TEST_P(ExistingFileTest, KeepsEveryByteAndStartsTheRecordOnALineOfItsOwn) {
    folder_.Write("Results.txt", GetParam().bytes);
    EXPECT_EQ(Save(), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), GetParam().bytes + GetParam().lineEndBefore + kLine);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ExistingFileTest,
    testing::Values(ExistingContent{"Empty", "", ""},
                    ExistingContent{"WholeLines", "first\r\nsecond\r\n", ""},
                    // A piece of a line, left by a failed write or another program: the
                    // record does not continue it.
                    ExistingContent{"LastLineWithoutLineEnd", "first\r\nunfinished", "\r\n"},
                    ExistingContent{"OneByte", "x", "\r\n"},
                    ExistingContent{"EndsInCarriageReturn", "first\r", "\r\n"},
                    // The log's lines end with CR LF; a lone LF is another program's.
                    ExistingContent{"EndsInLineFeedAlone", "first\n", "\r\n"},
                    ExistingContent{"JustALineEnd", "\r\n", ""},
                    ExistingContent{"ArbitraryBytes",
                                    std::string("\x00\x01\x1a\x7f\r\r\n\xff\xfe\xc3(\x80", 12),
                                    "\r\n"},
                    ExistingContent{"EndsInNul", std::string("text\0", 5), "\r\n"}),
    CaseName());

// Another copy's lock on the whole file, as a copy on this workstation or, through a network
// share, on another one takes it.
int LockAsAnotherCopy(const fs::path& file) {
    const int otherCopy = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    if (::fcntl(otherCopy, F_OFD_SETLK, &wholeFile) != 0) {
        ADD_FAILURE() << "cannot lock " << file;
    }
    return otherCopy;
}

TEST_F(AppendToResultsFileTest, FileLockedByAnotherCopyIsLeftAlone) {
    folder_.Write("Results.txt", "earlier\r\n");
    const int otherCopy = LockAsAnotherCopy(results_);
    const std::size_t descriptors = OpenDescriptors();

    EXPECT_EQ(Save(), "32 I/O error 32");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n");
    EXPECT_EQ(OpenDescriptors(), descriptors);

    ::close(otherCopy);
    EXPECT_EQ(Save(), "saved");
}

// Another copy's save takes milliseconds: a save that meets its lock waits for it.
TEST_F(AppendToResultsFileTest, SaveWaitsBrieflyForAnotherCopysLock) {
    folder_.Write("Results.txt", "earlier\r\n");
    const int otherCopy = LockAsAnotherCopy(results_);
    std::thread otherSave([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(otherCopy);
    });
    EXPECT_EQ(Save(), "saved");
    otherSave.join();
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n" + kLine);
}

TEST_F(AppendToResultsFileTest, MissingFolderIsFileNotFound) {
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(folder_ / "gone" / "Results.txt", kRecord); }),
              "2 File not found");
}

TEST_F(AppendToResultsFileTest, FolderInPlaceOfTheFileIsRefused) {
    fs::create_directory(results_);
    EXPECT_EQ(Save(), "5 File access denied");
}

// A link to a missing name that ends in a slash: a folder, which cannot take a record.
TEST_F(AppendToResultsFileTest, LinkToAMissingFolderNameIsRefused) {
    fs::create_symlink("sub/", results_);
    EXPECT_EQ(Save(), "5 File access denied");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

// The link beside the program leads to the log; where the log is missing, the save creates
// nothing through the link (the log is made by whoever made the link) and says so.
TEST_F(AppendToResultsFileTest, LinkToAMissingLogCreatesNothing) {
    fs::create_symlink("Log.txt", results_);
    EXPECT_EQ(Save(), "2 File not found");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "Log.txt")));
    EXPECT_EQ(fs::read_symlink(results_), "Log.txt");
}

// The program's Results.txt links to the log in a folder that others may write in, as the
// installed program's does. Whatever a member of the group puts in the log's place, the save
// writes nowhere but into a plain file that is the log and nothing else.
enum class InPlaceOfTheLog {
    PlainFile,
    Nothing,
    LinkToAnotherFile,
    LinkToAMissingFile,
    LinkToTheLogLink,
    HardLinkToAnotherFile,
    Folder,
    Pipe,
    LinkToADevice,
};

struct PlantedCase {
    const char* name;
    InPlaceOfTheLog planted;
    std::string outcome;
};

class SharedLogFolderTest : public AppendToResultsFileTest,
                            public testing::WithParamInterface<PlantedCase> {
protected:
    SharedLogFolderTest() {
        fs::create_directory(folder_ / "program");
        fs::create_directory(folder_ / "shared");
        fs::create_symlink("../shared/Results.txt", program_);
        folder_.Write("victim.txt", "the victim's own\n");
    }

    void Plant(InPlaceOfTheLog planted) const {
        const fs::path log = folder_ / "shared" / "Results.txt";
        switch (planted) {
        case InPlaceOfTheLog::PlainFile:
            folder_.Write("shared/Results.txt", "earlier\r\n");
            break;
        case InPlaceOfTheLog::Nothing:
            break;
        case InPlaceOfTheLog::LinkToAnotherFile:
            fs::create_symlink("../victim.txt", log);
            break;
        case InPlaceOfTheLog::LinkToAMissingFile:
            fs::create_symlink("../planted.txt", log);
            break;
        case InPlaceOfTheLog::LinkToTheLogLink:
            fs::create_symlink("../program/Results.txt", log);
            break;
        case InPlaceOfTheLog::HardLinkToAnotherFile:
            fs::create_hard_link(folder_ / "victim.txt", log);
            break;
        case InPlaceOfTheLog::Folder:
            fs::create_directory(log);
            break;
        case InPlaceOfTheLog::Pipe:
            ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
            break;
        case InPlaceOfTheLog::LinkToADevice:
            fs::create_symlink("/dev/null", log);
            break;
        }
    }

    // Every file in the test's folder with its bytes, links and folders by their kind.
    std::string Contents() const {
        std::string contents;
        std::vector<fs::path> paths;
        for (const char* place : {".", "program", "shared"}) {
            for (const auto& entry : fs::directory_iterator(folder_ / place)) {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            const fs::file_status status = fs::symlink_status(path);
            contents += path.lexically_relative(folder_.Path()).string() + ": ";
            if (fs::is_symlink(status)) {
                contents += "-> " + fs::read_symlink(path).string();
            } else if (fs::is_regular_file(status)) {
                contents += folder_.Read(path.lexically_relative(folder_.Path()).string());
            } else {
                contents += "(not a file)";
            }
            contents += "\n";
        }
        return contents;
    }

    const fs::path program_ = folder_ / "program" / "Results.txt";
};

TEST_P(SharedLogFolderTest, SavesOnlyIntoThePlainLog) {
    const PlantedCase& c = GetParam();
    Plant(c.planted);
    const std::string before = Contents();
    const std::size_t descriptors = OpenDescriptors();

    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(program_, kRecord); }), c.outcome);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (c.outcome == "saved") {
        EXPECT_EQ(folder_.Read("shared/Results.txt"), "earlier\r\n" + kLine);
    } else {
        EXPECT_EQ(Contents(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, SharedLogFolderTest,
    testing::Values(
        PlantedCase{"PlainFileTakesTheRecord", InPlaceOfTheLog::PlainFile, "saved"},
        // Only the log's own folder holds the log: it is never created through a link.
        PlantedCase{"NothingIsNotCreated", InPlaceOfTheLog::Nothing, "2 File not found"},
        PlantedCase{"LinkToAnotherFile", InPlaceOfTheLog::LinkToAnotherFile,
                    "5 File access denied"},
        PlantedCase{"LinkToAMissingFile", InPlaceOfTheLog::LinkToAMissingFile,
                    "5 File access denied"},
        PlantedCase{"LinkBackToTheProgramsLink", InPlaceOfTheLog::LinkToTheLogLink,
                    "5 File access denied"},
        PlantedCase{"HardLinkToAnotherFile", InPlaceOfTheLog::HardLinkToAnotherFile,
                    "5 File access denied"},
        PlantedCase{"Folder", InPlaceOfTheLog::Folder, "5 File access denied"},
        // Neither opened nor waited for.
        PlantedCase{"Pipe", InPlaceOfTheLog::Pipe, "5 File access denied"},
        PlantedCase{"LinkToADevice", InPlaceOfTheLog::LinkToADevice, "5 File access denied"}),
    CaseName());

// A device in the log's place is never written to, even one that would take the bytes.
TEST_F(AppendToResultsFileTest, DeviceIsRefused) {
    fs::create_symlink("/dev/full", results_);
    const std::size_t descriptors = OpenDescriptors();

    EXPECT_EQ(Save(), "5 File access denied");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(fs::read_symlink(results_), "/dev/full");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

// Calls that fail at one step, once, as a full disk, a quota, a signal or a failing network
// share make them fail.
enum class Step { Open, Lock, Read, Reserve, Write, Flush, Close };

// As the error of a write: the write returns 0, takes nothing and gives no reason.
constexpr int kTakesNothing = 0;

class FailingCalls : public FileCalls {
public:
    FailingCalls(Step step, int error, std::size_t bytesBeforeFailure, bool cutBackRefused)
        : step_(step)
        , error_(error)
        , bytesBeforeFailure_(bytesBeforeFailure)
        , cutBackRefused_(cutBackRefused) {}

    int OpenForAppend(const fs::path& file) override {
        return FailsNow(Step::Open) ? Fail() : FileCalls::OpenForAppend(file);
    }
    int LockExclusive(int descriptor, bool onShare) override {
        return FailsNow(Step::Lock) ? Fail() : FileCalls::LockExclusive(descriptor, onShare);
    }
    ssize_t ReadAt(int descriptor, char* bytes, std::size_t count, off_t offset) override {
        return FailsNow(Step::Read) ? Fail() : FileCalls::ReadAt(descriptor, bytes, count, offset);
    }
    int Reserve(int descriptor, off_t offset, off_t length) override {
        return FailsNow(Step::Reserve) ? Fail() : FileCalls::Reserve(descriptor, offset, length);
    }
    ssize_t Write(int descriptor, const char* bytes, std::size_t count) override {
        if (step_ == Step::Write && !failed_ && written_ < bytesBeforeFailure_) {
            const ssize_t written = FileCalls::Write(
                descriptor, bytes, std::min(count, bytesBeforeFailure_ - written_));
            written_ += static_cast<std::size_t>(written);
            return written;
        }
        if (FailsNow(Step::Write)) {
            return error_ == kTakesNothing ? 0 : Fail();
        }
        return FileCalls::Write(descriptor, bytes, count);
    }
    int Flush(int descriptor) override {
        return FailsNow(Step::Flush) ? Fail() : FileCalls::Flush(descriptor);
    }
    int Truncate(int descriptor, off_t length) override {
        if (cutBackRefused_) {
            // As an append-only file refuses it.
            errno = EPERM;
            return -1;
        }
        return FileCalls::Truncate(descriptor, length);
    }
    int Close(int descriptor) override {
        // The descriptor is gone even when close reports an error.
        const int closed = FileCalls::Close(descriptor);
        return FailsNow(Step::Close) ? Fail() : closed;
    }

private:
    bool FailsNow(Step step) {
        if (step != step_ || failed_) {
            return false;
        }
        failed_ = true;
        return true;
    }
    int Fail() const {
        errno = error_;
        return -1;
    }

    Step step_;
    int error_;
    std::size_t bytesBeforeFailure_;
    bool cutBackRefused_;
    bool failed_ = false;
    std::size_t written_ = 0;
};

struct FailureCase {
    const char* name;
    Step step;
    int error;
    std::size_t bytesBeforeFailure;
    bool cutBackRefused;
    std::string outcome;
    bool recordInFile;
};

class FailingStepTest : public AppendToResultsFileTest,
                        public testing::WithParamInterface<FailureCase> {};

TEST_P(FailingStepTest, ReportsTheStepsErrorAndLeavesNoPartOfTheRecord) {
    const FailureCase& c = GetParam();
    folder_.Write("Results.txt", "earlier\r\n");
    FailingCalls calls(c.step, c.error, c.bytesBeforeFailure, c.cutBackRefused);
    const std::size_t descriptors = OpenDescriptors();

    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }), c.outcome);
    EXPECT_EQ(folder_.Read("Results.txt"), c.recordInFile ? "earlier\r\n" + kLine : "earlier\r\n");
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

const std::size_t kAllButLineEnd = kRecord.size();

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStepTest,
    testing::Values(
        FailureCase{"OpenTooManyOpenFiles", Step::Open, EMFILE, 0, false, "4 Too many open files",
                    false},
        FailureCase{"OpenSystemFileTableFull", Step::Open, ENFILE, 0, false,
                    "4 Too many open files", false},
        FailureCase{"OpenNotPermitted", Step::Open, EPERM, 0, false, "5 File access denied", false},
        FailureCase{"OpenReadOnlyFileSystem", Step::Open, EROFS, 0, false, "5 File access denied",
                    false},
        FailureCase{"OpenQuotaExceeded", Step::Open, EDQUOT, 0, false, "101 Disk full", false},
        // A lock held elsewhere for a moment, as the local kernel and as some file servers
        // report it: the save tries again.
        FailureCase{"LockHeldElsewhere", Step::Lock, EWOULDBLOCK, 0, false, "saved", true},
        FailureCase{"LockRefusedByTheServer", Step::Lock, EACCES, 0, false, "saved", true},
        // The lock manager of a file server out of reach.
        FailureCase{"LockUnavailable", Step::Lock, ENOLCK, 0, false, "59 I/O error 59", false},
        FailureCase{"ReadDeviceFault", Step::Read, EIO, 0, false, "29 I/O error 29", false},
        // A full disk or quota shows before anything is written.
        FailureCase{"ReserveDiskFull", Step::Reserve, ENOSPC, 0, false, "101 Disk full", false},
        FailureCase{"ReserveQuotaExceeded", Step::Reserve, EDQUOT, 0, false, "101 Disk full",
                    false},
        // A file system that cannot reserve room: the write finds out on its own.
        FailureCase{"ReserveNotSupported", Step::Reserve, EOPNOTSUPP, 0, false, "saved", true},
        FailureCase{"ReserveInterrupted", Step::Reserve, EINTR, 0, false, "saved", true},
        FailureCase{"WriteBrokenPipe", Step::Write, EPIPE, 0, false, "109 I/O error 109", false},
        FailureCase{"WriteDiskFull", Step::Write, ENOSPC, 0, false, "101 Disk full", false},
        FailureCase{"WriteDeviceFault", Step::Write, EIO, 0, false, "29 I/O error 29", false},
        FailureCase{"WriteQuotaMidRecord", Step::Write, EDQUOT, 40, false, "101 Disk full", false},
        FailureCase{"WriteTooLargeBeforeLineEnd", Step::Write, EFBIG, kAllButLineEnd, false,
                    "223 I/O error 223", false},
        // A device out of room may take nothing and say nothing.
        FailureCase{"WriteTakesNothing", Step::Write, kTakesNothing, 0, false, "101 Disk full",
                    false},
        FailureCase{"WriteTakesNothingMidRecord", Step::Write, kTakesNothing, 40, false,
                    "101 Disk full", false},
        // A signal during the write: the rest of the record follows.
        FailureCase{"WriteInterruptedMidRecord", Step::Write, EINTR, 40, false, "saved", true},
        FailureCase{"FlushDiskFull", Step::Flush, ENOSPC, 0, false, "101 Disk full", false},
        // The record stays where the file cannot be cut back: the save cannot say that it did
        // not happen, only that its outcome is unknown.
        FailureCase{"FlushFailsAndCutBackRefused", Step::Flush, EDQUOT, 0, true, "59 I/O error 59",
                    true},
        // Nothing was written, so there is nothing to cut back.
        FailureCase{"WriteFailsAtOnceAndCutBackRefused", Step::Write, EIO, 0, true,
                    "29 I/O error 29", false},
        // The record is already whole in the file when closing reports a failure.
        FailureCase{"CloseQuotaExceeded", Step::Close, EDQUOT, 0, false, "59 I/O error 59", true},
        // A signal while opening or flushing: the call is made again. One while closing: the
        // descriptor is released all the same and the record was flushed before.
        FailureCase{"OpenInterrupted", Step::Open, EINTR, 0, false, "saved", true},
        FailureCase{"FlushInterrupted", Step::Flush, EINTR, 0, false, "saved", true},
        FailureCase{"CloseInterrupted", Step::Close, EINTR, 0, false, "saved", true},
        // System numbers that are also codes of the message table must not borrow its texts:
        // an unreachable network share is not a full disk.
        FailureCase{"WriteNetworkUnreachable", Step::Write, ENETUNREACH, 0, false,
                    "59 I/O error 59", false},
        FailureCase{"FlushNetworkDown", Step::Flush, ENETDOWN, 0, false, "59 I/O error 59", false}),
    CaseName());

// A log on a network share, mounted with its locks reaching the server or kept on this
// workstation.
class ShareCalls : public FailingCalls {
public:
    ShareCalls(FileSystemKind kind, Step step, int error)
        : FailingCalls(step, error, 0, false)
        , kind_(kind) {}
    int KindOf(int, FileSystemKind& kind) override {
        kind = kind_;
        return 0;
    }

private:
    FileSystemKind kind_;
};

struct ShareCase {
    const char* name;
    FileSystemKind kind;
    Step step;
    int error;
    std::string outcome;
    bool recordInFile;
};

class NetworkShareTest : public AppendToResultsFileTest,
                         public testing::WithParamInterface<ShareCase> {};

TEST_P(NetworkShareTest, SavesOnlyWhereLocksReachTheServer) {
    const ShareCase& c = GetParam();
    folder_.Write("Results.txt", "earlier\r\n");
    ShareCalls calls(c.kind, c.step, c.error);
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }), c.outcome);
    EXPECT_EQ(folder_.Read("Results.txt"), c.recordInFile ? "earlier\r\n" + kLine : "earlier\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Shares, NetworkShareTest,
    testing::Values(ShareCase{"LocksReachTheServer", FileSystemKind::NetworkShare, Step::Open,
                              EINTR, "saved", true},
                    // Another workstation's save would not see the lock: nothing is written.
                    ShareCase{"LocksStayOnTheWorkstation", FileSystemKind::ShareWithLocalLocks,
                              Step::Open, EINTR, "50 Network share mounted without file locking",
                              false},
                    // The client would write its own picture of the file back over other
                    // workstations' records: nothing is written, and the text names the cure.
                    ShareCase{"DataCachedOnTheWorkstation",
                              FileSystemKind::ShareCachedOnWorkstation, Step::Open, EINTR,
                              "50 Network share mounted without cache=none,nolease", false},
                    // A soft mount whose server did not answer in time.
                    ShareCase{"ServerDoesNotAnswer", FileSystemKind::NetworkShare, Step::Write, EIO,
                              "59 I/O error 59", false},
                    ShareCase{"ServerGoneAtTheFlush", FileSystemKind::NetworkShare, Step::Flush,
                              EIO, "59 I/O error 59", false},
                    ShareCase{"ShareFull", FileSystemKind::NetworkShare, Step::Reserve, ENOSPC,
                              "101 Disk full", false}),
    CaseName());

// What goes wrong between a workstation and the server of its share where the client's
// calls report no failure.
enum class Loss {
    None,
    // The client acknowledges the write and its flush; nothing reaches the server.
    WholeRecord,
    // Only the first bytes reach the server.
    AllButTheFirstBytes,
    // The server stops answering right after the flush.
    ServerGoneAfterTheFlush,
    // The client still believes in a longer file than the server holds, as an SMB client
    // does while another workstation cuts the file back.
    EndMovedBackElsewhere,
};

class LossyShareCalls : public ShareCalls {
public:
    explicit LossyShareCalls(Loss loss)
        : ShareCalls(FileSystemKind::NetworkShare, Step::Open, EINTR)
        , loss_(loss) {}

    off_t Length(int descriptor) override {
        const off_t length = ShareCalls::Length(descriptor);
        return loss_ == Loss::EndMovedBackElsewhere && length >= 0 ? length + 5 : length;
    }
    ssize_t Write(int descriptor, const char* bytes, std::size_t count) override {
        written_ = true;
        switch (loss_) {
        case Loss::WholeRecord:
            return static_cast<ssize_t>(count);
        case Loss::AllButTheFirstBytes:
            return ShareCalls::Write(descriptor, bytes, 40) < 0 ? -1 : static_cast<ssize_t>(count);
        default:
            return ShareCalls::Write(descriptor, bytes, count);
        }
    }
    ssize_t ReadFromServer(int descriptor, char* bytes, std::size_t count, off_t offset) override {
        if (loss_ == Loss::ServerGoneAfterTheFlush && written_) {
            errno = ETIMEDOUT;
            return -1;
        }
        return ShareCalls::ReadFromServer(descriptor, bytes, count, offset);
    }

private:
    Loss loss_;
    bool written_ = false;
};

struct LossCase {
    const char* name;
    Loss loss;
    std::string outcome;
    std::string file;
};

class LossyShareTest : public AppendToResultsFileTest,
                       public testing::WithParamInterface<LossCase> {};

// A save on a share is reported saved only once the server holds the record where it
// belongs; otherwise it is the network error, with no piece of the record left behind where
// the save can tell that it is one.
TEST_P(LossyShareTest, SavedOnlyWhenTheServerHoldsTheRecord) {
    const LossCase& c = GetParam();
    folder_.Write("Results.txt", "earlier\r\n");
    LossyShareCalls calls(c.loss);
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }), c.outcome);
    EXPECT_EQ(folder_.Read("Results.txt"), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, LossyShareTest,
    testing::Values(
        LossCase{"NothingLost", Loss::None, "saved", "earlier\r\n" + kLine},
        LossCase{"WholeRecordLost", Loss::WholeRecord, "59 I/O error 59", "earlier\r\n"},
        LossCase{"PieceTakenOutAgain", Loss::AllButTheFirstBytes, "59 I/O error 59", "earlier\r\n"},
        // The record may well be there: not reported saved, and not touched.
        LossCase{"ServerGoneAfterTheFlush", Loss::ServerGoneAfterTheFlush, "59 I/O error 59",
                 "earlier\r\n" + kLine},
        // Appending there would leave NUL bytes before the record: nothing is written.
        LossCase{"EndMovedBackElsewhere", Loss::EndMovedBackElsewhere, "59 I/O error 59",
                 "earlier\r\n"}),
    CaseName());

// An SMB server refused, for some tens of milliseconds after other workstations had opened
// the file, every read of the range that the save had locked, through either open file.
class RefusingReadsCalls : public ShareCalls {
public:
    RefusingReadsCalls(int refusals, bool afterTheWrite)
        : ShareCalls(FileSystemKind::NetworkShare, Step::Open, EINTR)
        , refusals_(refusals)
        , refusing_(!afterTheWrite) {}

    ssize_t Write(int descriptor, const char* bytes, std::size_t count) override {
        refusing_ = true;
        return ShareCalls::Write(descriptor, bytes, count);
    }
    ssize_t ReadFromServer(int descriptor, char* bytes, std::size_t count, off_t offset) override {
        if (refusing_ && refusals_ != 0) {
            refusals_ -= refusals_ > 0 ? 1 : 0;
            errno = EACCES;
            return -1;
        }
        return ShareCalls::ReadFromServer(descriptor, bytes, count, offset);
    }

private:
    int refusals_; // how many reads are refused; -1 for all
    bool refusing_;
};

struct RefusedReadCase {
    const char* name;
    int refusals;
    bool afterTheWrite; // the record's read-back is refused, not the look at the end
    std::string outcome;
    bool recordInFile;
};

class RefusedReadTest : public AppendToResultsFileTest,
                        public testing::WithParamInterface<RefusedReadCase> {};

TEST_P(RefusedReadTest, ReadsAgainWhileTheServerRefusesForAMoment) {
    const RefusedReadCase& c = GetParam();
    folder_.Write("Results.txt", "earlier\r\n");
    RefusingReadsCalls calls(c.refusals, c.afterTheWrite);
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }), c.outcome);
    EXPECT_EQ(folder_.Read("Results.txt"), c.recordInFile ? "earlier\r\n" + kLine : "earlier\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Shares, RefusedReadTest,
    testing::Values(RefusedReadCase{"EndRefusedOnce", 1, false, "saved", true},
                    RefusedReadCase{"EndRefusedThreeTimes", 3, false, "saved", true},
                    RefusedReadCase{"RecordRefusedTwice", 2, true, "saved", true},
                    // A server that goes on refusing: nothing was written yet.
                    RefusedReadCase{"EndRefusedForGood", -1, false, "5 File access denied", false},
                    // The record went in but the server never shows it: not reported saved,
                    // and not touched.
                    RefusedReadCase{"RecordRefusedForGood", -1, true, "59 I/O error 59", true}),
    CaseName());

// The same failures, with every call written down in the order made.
class RecordingCalls : public FailingCalls {
public:
    using FailingCalls::FailingCalls;

    int OpenForAppend(const fs::path& file) override {
        return Record("Open", FailingCalls::OpenForAppend(file));
    }
    int LockExclusive(int descriptor, bool onShare) override {
        return Record("Lock", FailingCalls::LockExclusive(descriptor, onShare));
    }
    off_t Length(int descriptor) override {
        return Record("Length", FailingCalls::Length(descriptor));
    }
    ssize_t ReadAt(int descriptor, char* bytes, std::size_t count, off_t offset) override {
        return Record("Read", FailingCalls::ReadAt(descriptor, bytes, count, offset));
    }
    int Reserve(int descriptor, off_t offset, off_t length) override {
        return Record("Reserve", FailingCalls::Reserve(descriptor, offset, length));
    }
    ssize_t Write(int descriptor, const char* bytes, std::size_t count) override {
        return Record("Write", FailingCalls::Write(descriptor, bytes, count));
    }
    int Flush(int descriptor) override { return Record("Flush", FailingCalls::Flush(descriptor)); }
    int Truncate(int descriptor, off_t length) override {
        return Record("Truncate", FailingCalls::Truncate(descriptor, length));
    }
    int Close(int descriptor) override { return Record("Close", FailingCalls::Close(descriptor)); }

    // The calls made so far, "Open Lock ...", each followed by "!" when it failed.
    const std::string& Log() const { return log_; }

private:
    template <typename Result> Result Record(const char* call, Result result) {
        const int error = errno;
        log_ += log_.empty() ? "" : " ";
        log_ += call;
        log_ += result < 0 ? "!" : "";
        errno = error;
        return result;
    }

    std::string log_;
};

struct OrderCase {
    const char* name;
    Step step;
    std::size_t bytesBeforeFailure;
    bool cutBackRefused;
    std::string calls;
    std::string outcome = "101 Disk full";
};

class CallOrderTest : public AppendToResultsFileTest,
                      public testing::WithParamInterface<OrderCase> {};

// A cut-back that stays in the page cache alone is lost in a power cut: the file then keeps
// its longer length, and the record's place reads as NUL bytes. The cut-back reaches the disk
// before the save reports its failure.
TEST_P(CallOrderTest, CutBackIsFlushedBeforeTheFailureIsReported) {
    const OrderCase& c = GetParam();
    folder_.Write("Results.txt", "earlier\r\n");
    RecordingCalls calls(c.step, ENOSPC, c.bytesBeforeFailure, c.cutBackRefused);
    const std::string outcome = SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(calls.Log(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CallOrderTest,
    testing::Values(
        // The write took nothing, so there is nothing to cut back.
        OrderCase{"WriteFailsAtOnce", Step::Write, 0, false,
                  "Open Lock Length Read Reserve Write! Close"},
        OrderCase{"WriteFailsMidRecord", Step::Write, 40, false,
                  "Open Lock Length Read Reserve Write Write! Truncate Flush Close"},
        OrderCase{"FlushFails", Step::Flush, 0, false,
                  "Open Lock Length Read Reserve Write Flush! Truncate Flush Close"},
        // Nothing was written, so there is nothing to cut back.
        OrderCase{"ReserveFails", Step::Reserve, 0, false, "Open Lock Length Read Reserve! Close"},
        // Nothing was cut back, so there is nothing to flush; the piece stays.
        OrderCase{"CutBackRefused", Step::Write, 40, true,
                  "Open Lock Length Read Reserve Write Write! Truncate! Close", "59 I/O error 59"},
        // The record was whole and flushed before the close failed: nothing is cut back.
        OrderCase{"CloseFails", Step::Close, 0, false,
                  "Open Lock Length Read Reserve Write Flush Close!", "59 I/O error 59"}),
    CaseName());

// A log that may only be appended to, as the package makes the workstation's log where the
// file system allows: nobody, root included, can cut it back, empty it or replace it.
class AppendOnlyLogTest : public AppendToResultsFileTest {
protected:
    void SetUp() override {
        folder_.Write("Results.txt", "earlier\r\n");
        if (!SetAppendOnly(true)) {
            GTEST_SKIP() << "the file system or the user cannot make a file append-only";
        }
    }
    void TearDown() override { SetAppendOnly(false); }

    bool SetAppendOnly(bool on) const {
        const int descriptor = ::open(results_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool set = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(descriptor);
        return set;
    }
};

TEST_F(AppendOnlyLogTest, SavesIntoIt) {
    EXPECT_EQ(Save(), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n" + kLine);
}

// A write that fails after room was reserved (a failing device) leaves a piece that cannot
// be cut back: the save says that its outcome is unknown, and the next save starts on a new
// line after the piece rather than continuing it.
TEST_F(AppendOnlyLogTest, PieceOfAFailedWriteIsNotContinued) {
    FailingCalls calls(Step::Write, EIO, 40, false);
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }),
              "59 I/O error 59");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n" + kRecord.substr(0, 40));

    EXPECT_EQ(Save(), "saved");
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n" + kRecord.substr(0, 40) + "\r\n" + kLine);
}

struct AppendOnlyFailure {
    const char* name;
    Step step;
    int error;
    std::size_t bytesBeforeFailure;
    std::string outcome;
    // What the log holds after "earlier\r\n".
    std::string left;
};

class AppendOnlyFailureTest : public AppendOnlyLogTest,
                              public testing::WithParamInterface<AppendOnlyFailure> {};

// The system refuses to cut an append-only log back. A save that says it failed leaves
// nothing in it; one whose bytes are there when a later step fails says that its outcome is
// unknown, never that it did not happen, or the user saves the case a second time.
TEST_P(AppendOnlyFailureTest, FailedSaveLeftNothingOrSaysItsOutcomeIsUnknown) {
    const AppendOnlyFailure& c = GetParam();
    FailingCalls calls(c.step, c.error, c.bytesBeforeFailure, false);
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }), c.outcome);
    EXPECT_EQ(folder_.Read("Results.txt"), "earlier\r\n" + c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AppendOnlyFailureTest,
    testing::Values(
        AppendOnlyFailure{"ReserveDiskFull", Step::Reserve, ENOSPC, 0, "101 Disk full", ""},
        AppendOnlyFailure{"WriteTakesNothing", Step::Write, EIO, 0, "29 I/O error 29", ""},
        AppendOnlyFailure{"WriteTooLargeMidRecord", Step::Write, EFBIG, 40, "59 I/O error 59",
                          kRecord.substr(0, 40)},
        AppendOnlyFailure{"WriteDiskFullMidRecord", Step::Write, ENOSPC, 40, "59 I/O error 59",
                          kRecord.substr(0, 40)},
        // A device that fails its flush: the whole record is in the log.
        AppendOnlyFailure{"FlushDeviceFault", Step::Flush, EIO, 0, "59 I/O error 59", kLine},
        AppendOnlyFailure{"FlushQuotaExceeded", Step::Flush, EDQUOT, 0, "59 I/O error 59", kLine}),
    CaseName());

// A cut-back that the file took but the device did not flush may be undone by a power cut:
// the save cannot know what the log will hold.
class FlushFailsAlways : public FailingCalls {
public:
    FlushFailsAlways()
        : FailingCalls(Step::Open, EINTR, 0, false) {}
    int Flush(int) override {
        errno = EIO;
        return -1;
    }
};

TEST_F(AppendToResultsFileTest, CutBackThatCannotBeFlushedIsAnUnknownOutcome) {
    folder_.Write("Results.txt", "earlier\r\n");
    FlushFailsAlways calls;
    EXPECT_EQ(SaveOutcome([&] { AppendToResultsFile(results_, kRecord, calls); }),
              "59 I/O error 59");
}

} // namespace
} // namespace kelvorin
