/*
 * Opens logs in a temporary folder through OpenLogForReading and checks either that the descriptor
 * is read-only or which problem is reported. Outcome turns both results into one text, so that
 * most checks are a single comparison. The tests go from a plain log, through the one link that is
 * followed, to things that must be refused in the log's place, and end with a log whose mode
 * forbids reading.
 */
#include "log/open_for_reading.h"

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// The problem reported, or "open read-only" when the log was opened as it should be.
std::string Outcome(const fs::path& file) {
    // A negative descriptor means that nothing was opened and Problem says why; otherwise the
    // descriptor is closed here.
    const LogForReading log = OpenLogForReading(file);
    if (log.Descriptor < 0) {
        return log.Problem;
    }
    // F_GETFL returns the access mode together with other status flags, so O_ACCMODE masks those
    // out before the comparison.
    const int mode = ::fcntl(log.Descriptor, F_GETFL) & O_ACCMODE;
    ::close(log.Descriptor);
    return mode == O_RDONLY ? "open read-only" : "open for writing";
}

TEST(OpenLogForReading, OpensThePlainLogReadOnly) {
    const TemporaryFolder folder;
    folder.Write("Results.txt", "a line\r\n");
    EXPECT_EQ(Outcome(folder / "Results.txt"), "open read-only");
}

// Results.txt beside the program links to the workstation's log: that one link is followed.
TEST(OpenLogForReading, FollowsTheOneLinkBesideTheProgram) {
    const TemporaryFolder folder;
    fs::create_directory(folder / "shared");
    folder.Write("shared/Results.txt", "a line\r\n");
    fs::create_directory(folder / "program");
    fs::create_symlink("../shared/Results.txt", folder / "program/Results.txt");
    const LogForReading log = OpenLogForReading(folder / "program/Results.txt");
    // Paths compare by their text, so this also fixes the form of Log: the link's target is joined
    // to the link's folder and the ".." stays in.
    EXPECT_EQ(log.Log, folder / "program/../shared/Results.txt");
    EXPECT_EQ(Outcome(folder / "program/Results.txt"), "open read-only");
}

// What someone else may put in the log's place in a folder that others write into.
TEST(OpenLogForReading, RefusesWhatStandsInTheLogsPlace) {
    const TemporaryFolder folder;
    fs::create_directory(folder / "shared");
    // This outer link stays for the whole test and is the one that may be followed. What changes
    // below is the thing it leads to.
    fs::create_symlink(folder / "shared/Results.txt", folder / "Results.txt");

    folder.Write("elsewhere.txt", "someone else's file\n");
    fs::create_symlink(folder / "elsewhere.txt", folder / "shared/Results.txt");
    EXPECT_EQ(Outcome(folder / "Results.txt"), "it is a symbolic link, which is not followed");

    // Removing a symbolic link leaves its target, so elsewhere.txt is still there for the hard
    // link, which raises its link count to 2.
    fs::remove(folder / "shared/Results.txt");
    fs::create_hard_link(folder / "elsewhere.txt", folder / "shared/Results.txt");
    EXPECT_EQ(Outcome(folder / "Results.txt"),
              "it has more than one name (a hard link), so it is not the log Save writes");

    fs::remove(folder / "shared/Results.txt");
    fs::create_directory(folder / "shared/Results.txt");
    EXPECT_EQ(Outcome(folder / "Results.txt"), "it is a folder");

    fs::remove(folder / "shared/Results.txt");
    ASSERT_EQ(::mkfifo((folder / "shared/Results.txt").c_str(), 0600), 0);
    // A pipe is never opened, so no writer is waited for.
    EXPECT_EQ(Outcome(folder / "Results.txt"),
              "it is not a regular file (a pipe, a socket or a device)");

    // With the pipe gone the outer link leads nowhere, and the system's own text for a missing
    // file is reported.
    fs::remove(folder / "shared/Results.txt");
    EXPECT_EQ(Outcome(folder / "Results.txt"), "No such file or directory");
}

TEST(OpenLogForReading, SaysWhyALogCannotBeRead) {
    const TemporaryFolder folder;
    folder.Write("Results.txt", "patient records\r\n");
    fs::permissions(folder / "Results.txt", fs::perms::owner_write);
    // Root may read a file whatever its mode, so the check runs in a child process without
    // privileges. The mode is 0200, which gives no user a read bit.
    ChildProcess reader([&] { return Outcome(folder / "Results.txt"); },
                        ChildProcess::User::Unprivileged);
    EXPECT_EQ(reader.Report(), "Permission denied");
}

} // namespace
} // namespace kelvorin
