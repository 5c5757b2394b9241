// The results log's facts as the installation check reads them, on logs laid out as the
// package lays them out and as faults or hostile users would leave them.

#include "verify/log_check.h"

#include "tests/support/child_process.h"
#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// The group the tests give the log: the test's own, which exists on every machine.
std::string OwnGroup() {
    // getgrgid returns null for a group id without an entry; the number then stands in for the
    // name.
    const group* entry = getgrgid(getegid());
    return entry != nullptr ? entry->gr_name : std::to_string(getegid());
}

// A program folder with Results.txt linked to a log in a folder of its own, as installed:
// the folder 3770, the log 0660.
struct Installation {
    // Must stay the first member: the paths below are initialised from it in order of declaration.
    TemporaryFolder folder;
    fs::path program = folder / "lib";
    fs::path logFolder = folder / "log";
    fs::path log = logFolder / "Results.txt";

    Installation() {
        fs::create_directory(program);
        fs::create_directory(logFolder);
        folder.Write("log/Results.txt", "");
        // The target comes first, then the link: lib/Results.txt points to log/Results.txt.
        fs::create_symlink(log, program / "Results.txt");
        // The modes are set after creation because the umask may take bits from a new file or
        // folder, while chmod sets them exactly. 03770 is setgid (2000) and sticky (1000) with
        // full access for owner and group.
        chmod(log.c_str(), 0660);
        chmod(logFolder.c_str(), 03770);
    }
};

// "VERDICT subject: finding" for every line, so a failing test shows the whole report.
std::vector<std::string> Texts(const std::vector<CheckLine>& lines) {
    std::vector<std::string> texts;
    for (const CheckLine& line : lines) {
        texts.push_back(std::string(VerdictWord(line.Result)) + " " + line.Subject + ": " +
                        line.Finding);
    }
    return texts;
}

// The first line with this subject, or null if there is none. The pointer leads into the caller's
// vector, so that vector has to be kept in a variable for as long as the line is used.
const CheckLine* Line(const std::vector<CheckLine>& lines, std::string_view subject) {
    for (const CheckLine& line : lines) {
        if (line.Subject == subject) {
            return &line;
        }
    }
    return nullptr;
}

// One change to a fresh installation and the one line it should show in. The finding need only
// contain findingHolds, so paths and sizes that vary between machines can be left out.
struct LogCase {
    const char* name;
    std::function<void(Installation&)> arrange;
    const char* subject;
    Verdict verdict;
    const char* findingHolds;
};

class CheckResultsLogFinds : public testing::TestWithParam<LogCase> {};

TEST_P(CheckResultsLogFinds, TheFactThatMatters) {
    Installation installed;
    // The change comes before FindResultsLog, because some cases remove or replace the link from
    // which the log is found.
    GetParam().arrange(installed);
    const LogPlace place = FindResultsLog(installed.program);
    // The last argument is true throughout for the installed layout and false where the program
    // folder stands alone.
    const std::vector<CheckLine> lines = CheckResultsLog(place, OwnGroup(), true);
    const CheckLine* line = Line(lines, GetParam().subject);
    // On failure the whole report is printed, since a missing line is often explained by the
    // others.
    ASSERT_NE(line, nullptr) << testing::PrintToString(Texts(lines));
    EXPECT_EQ(line->Result, GetParam().verdict) << testing::PrintToString(Texts(lines));
    EXPECT_NE(line->Finding.find(GetParam().findingHolds), std::string::npos) << line->Finding;
}

// Each fault of the log, its folder or its group comes with the one step that mends it: a
// command for root here, or what to set on the file server. (A file system that keeps no
// append-only attribute has nothing to mend.)
TEST_P(CheckResultsLogFinds, EveryFaultNamesItsMend) {
    Installation installed;
    GetParam().arrange(installed);
    const std::vector<CheckLine> lines =
        CheckResultsLog(FindResultsLog(installed.program), OwnGroup(), true);
    for (const CheckLine& line : lines) {
        // These three subjects are left out: a broken link is answered with a reinstall, and free
        // space and the file system are not faults of the log, its folder or its group.
        const bool aboutTheLog = line.Subject != "results log" &&
                                 line.Subject != "results log free space" &&
                                 line.Subject != "results log file system";
        // The words "not available" mark an attribute that the file system does not keep, so
        // changing that wording in the check would make this test demand a remedy for it.
        if (line.Result == Verdict::Pass || !aboutTheLog ||
            line.Finding.find("not available") != std::string::npos) {
            continue;
        }
        EXPECT_TRUE(line.Finding.find("as root: ") != std::string::npos ||
                    line.Finding.find("on the server: ") != std::string::npos)
            << line.Subject << ": " << line.Finding;
    }
}

// An empty lambda leaves the installation as built. Where the log is removed, two cases make the
// same change and look at different lines: the file line gives the remedy, the user line the
// system's error.
INSTANTIATE_TEST_SUITE_P(
    Logs, CheckResultsLogFinds,
    testing::Values(
        LogCase{"InstalledLogIsOneRegularFile", [](Installation&) {}, "results log file",
                Verdict::Pass, "a regular file, one link, 0 bytes"},
        // The package's log is root's: as another user the test's own log is not as installed.
        LogCase{"InstalledLogBelongsToTheGroup", [](Installation&) {}, "results log owner and mode",
                getuid() == 0 ? Verdict::Pass : Verdict::Warn, " 0660"},
        LogCase{"InstalledFolderIsSticky", [](Installation&) {}, "results log folder",
                Verdict::Pass, " 3770, sticky"},
        LogCase{"MemberMayAppend", [](Installation&) {}, "results log for this user", Verdict::Pass,
                "may append (checked without writing)"},
        LogCase{"FileSystemNamed", [](Installation&) {}, "results log file system", Verdict::Pass,
                ", local"},
        LogCase{"FreeSpaceCounted", [](Installation&) {}, "results log free space", Verdict::Pass,
                " MiB available to this user"},
        LogCase{"FolderNotSticky", [](Installation& i) { chmod(i.logFolder.c_str(), 02770); },
                "results log folder", Verdict::Warn, " 2770, not sticky"},
        LogCase{"LogReadableByEveryone", [](Installation& i) { chmod(i.log.c_str(), 0664); },
                "results log owner and mode", Verdict::Warn, " 0664: the package makes it root:"},
        LogCase{"LogReplacedByALink",
                [](Installation& i) {
                    // The link leads to an existing regular file, so the refusal can come just
                    // from the link itself and not from a missing target. The old log goes first,
                    // as create_symlink fails on a name in use.
                    i.folder.Write("elsewhere", "");
                    fs::remove(i.log);
                    fs::create_symlink(i.folder / "elsewhere", i.log);
                },
                "results log file", Verdict::Fail, "is a symbolic link: Save refuses it"},
        LogCase{"LogWithASecondHardLink",
                [](Installation& i) { fs::create_hard_link(i.log, i.folder / "copy"); },
                "results log file", Verdict::Fail, "has 2 hard links"},
        LogCase{"LogReplacedByAPipe",
                [](Installation& i) {
                    // The name must be free, as mkfifo does not replace a file. With no reader, a
                    // plain open of this pipe for writing would block, so the check has to
                    // recognise it without one.
                    fs::remove(i.log);
                    mkfifo(i.log.c_str(), 0660);
                },
                "results log file", Verdict::Fail, "is not a regular file"},
        LogCase{"LinkBesideTheProgramMissing",
                [](Installation& i) { fs::remove(i.program / "Results.txt"); }, "results log",
                Verdict::Fail,
                " beside the program is not the link to the workstation's log: reinstall"},
        LogCase{"LinkBesideTheProgramReplacedByAFile",
                [](Installation& i) {
                    // remove takes away the link and not the log behind it. Without this step the
                    // write would follow the link into the log and leave the link in place.
                    fs::remove(i.program / "Results.txt");
                    i.folder.Write("lib/Results.txt", "");
                },
                "results log", Verdict::Fail, "is not the link to the workstation's log"},
        LogCase{"LinkedLogMissing", [](Installation& i) { fs::remove(i.log); }, "results log file",
                Verdict::Fail, "does not exist: as root: dpkg-reconfigure kelvorin"},
        LogCase{"LinkedLogMissingCannotBeAppendedTo", [](Installation& i) { fs::remove(i.log); },
                "results log for this user", Verdict::Fail, "No such file or directory"}),
    CaseName());

// A program run from its build tree keeps a log of its own beside it.
TEST(CheckResultsLog, ProgramNotInstalledMakesItsLogAtTheFirstSave) {
    // The folder starts empty, with neither link nor log. The missing log is then a warning and
    // not a failure, and the user line still passes because this user can create it.
    TemporaryFolder folder;
    const std::vector<CheckLine> lines =
        CheckResultsLog(FindResultsLog(folder.Path()), OwnGroup(), false);
    // front() also fixes the order: for a program that is not installed, no line about the link
    // comes before the file line.
    EXPECT_EQ(Texts(lines).front(), "WARN results log file: " + (folder / "Results.txt").string() +
                                        " does not exist yet: the first save makes it");
    EXPECT_EQ(Line(lines, "results log for this user")->Result, Verdict::Pass);
}

TEST(CheckResultsLog, TellsAnOutsiderToJoinTheGroupWithoutWriting) {
    Installation installed;
    // Place and group name are worked out before the child starts, so they are those of the test's
    // own user and the child brings just its lack of rights.
    const LogPlace place = FindResultsLog(installed.program);
    const std::string logGroup = OwnGroup();
    // The child's result comes back as one string, so the comparisons are made in the parent,
    // where a failure is recorded by the test.
    ChildProcess outsider(
        [&] {
            const std::vector<CheckLine> lines = CheckResultsLog(place, logGroup, true);
            const CheckLine* line = Line(lines, "results log for this user");
            return line == nullptr ? std::string("no line")
                                   : std::string(VerdictWord(line->Result)) + " " + line->Finding;
        },
        ChildProcess::User::Unprivileged);
    const std::string told = outsider.Report();
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to check as another user";
    }
    // Start and end are compared separately, leaving open what the finding says between them.
    EXPECT_TRUE(told.starts_with("FAIL nobody may not append, so Save says \"File access "
                                 "denied.\": "))
        << told;
    EXPECT_TRUE(told.ends_with("add the user to the group " + logGroup +
                               " (as root: adduser nobody " + logGroup + "), then log in again"))
        << told;
    // Still empty after the child's check, which shows that the check does not try out its answer
    // by writing.
    EXPECT_EQ(installed.folder.Read("log/Results.txt"), "");
}

// A member made Results.txt herself while the log was away: Save refuses it, and the check
// says so, whose it is and how to mend it, rather than calling the folder safe.
TEST(CheckResultsLog, FailsAMembersOwnLogInTheSharedFolder) {
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to give the log another owner than its folder's";
    }
    Installation installed;
    // 65534 is the user the findings call nobody. A group of -1 leaves the group as it was, so the
    // owner is the one thing that differs from an installed log.
    ASSERT_EQ(chown(installed.log.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    const std::vector<CheckLine> lines =
        CheckResultsLog(FindResultsLog(installed.program), OwnGroup(), true);
    // ASSERT_NE returns from this lambda alone, so after a missing line the test goes on with the
    // next call. The lambda must return void for that macro to compile.
    const auto says = [&](std::string_view subject, Verdict verdict, const std::string& holds) {
        const CheckLine* line = Line(lines, subject);
        ASSERT_NE(line, nullptr) << testing::PrintToString(Texts(lines));
        EXPECT_EQ(line->Result, verdict) << line->Finding;
        EXPECT_NE(line->Finding.find(holds), std::string::npos) << line->Finding;
    };
    says("results log owner and mode", Verdict::Fail,
         "nobody's, not the folder owner's: Save refuses it");
    says("results log owner and mode", Verdict::Fail,
         "as root: mv " + installed.log.string() +
             " /root/Results.txt.nobody && dpkg-reconfigure kelvorin");
    // The folder's mode is as installed, yet the line warns: the sticky bit also lets nobody
    // remove or rename a file that is nobody's.
    says("results log folder", Verdict::Warn, " 3770, sticky, but the log in it is nobody's");
    says("results log for this user", Verdict::Fail,
         "Save says \"File access denied.\": the log is nobody's");
    // The promise that no one may remove the log must not appear beside that warning.
    EXPECT_EQ(Line(lines, "results log folder")->Finding.find("no one may remove"),
              std::string::npos);
}

// A program that was not installed, with its log in a folder that everyone may write into:
// only the folder's owner makes the log there, and only a log of that owner's is used.
TEST(CheckResultsLog, SaysWhoMayMakeTheLogInAFolderOthersWriteInto) {
    if (getuid() != 0) {
        GTEST_SKIP() << "needs root to check as another user";
    }
    TemporaryFolder folder;
    // Sticky and writable by everyone, like /tmp: others can create files here but cannot remove
    // each other's.
    ASSERT_EQ(chmod(folder.Path().c_str(), 01777), 0);
    const LogPlace place = FindResultsLog(folder.Path());
    ChildProcess other(
        [&] {
            const std::vector<CheckLine> lines = CheckResultsLog(place, OwnGroup(), false);
            const CheckLine* line = Line(lines, "results log for this user");
            return line == nullptr ? std::string("no line")
                                   : std::string(VerdictWord(line->Result)) + " " + line->Finding;
        },
        ChildProcess::User::Unprivileged);
    EXPECT_EQ(other.Report(), "FAIL nobody may not create it: others may write into the "
                              "folder, and there only its owner, root, makes the log");
    // The same place, now checked by root, who owns the folder: creating the log is allowed, so
    // the refusal above depends on the user and not on the folder alone.
    const std::vector<CheckLine> asOwner = CheckResultsLog(place, OwnGroup(), false);
    EXPECT_EQ(Line(asOwner, "results log for this user")->Result, Verdict::Pass);

    folder.Write("Results.txt", "");
    ASSERT_EQ(chown((folder / "Results.txt").c_str(), 65534, static_cast<gid_t>(-1)), 0);
    // The place found while there was no log is used again, so the check has to look at the file
    // afresh each time.
    const std::vector<CheckLine> strangers = CheckResultsLog(place, OwnGroup(), false);
    const CheckLine* owner = Line(strangers, "results log owner and mode");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->Result, Verdict::Fail);
    // Here the log is moved aside within its own folder and root's next save makes a new one. The
    // installed case moves it to /root and runs dpkg-reconfigure instead.
    EXPECT_TRUE(owner->Finding.ends_with("as root: mv " + (folder / "Results.txt").string() + " " +
                                         (folder / "Results.txt").string() +
                                         ".nobody (root's next save makes the log)"))
        << owner->Finding;
}

TEST(CheckResultsLog, ReadsTheAppendOnlyAttribute) {
    Installation installed;
    // Opened for reading: the descriptor is needed just to get and set the attributes, and it
    // stays valid once the file is append-only.
    const int fd = open(installed.log.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Keeps the original attributes, so that they can be put back exactly.
    long flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        close(fd);
        GTEST_SKIP() << "this file system keeps no file attributes";
    }
    long appendOnly = flags | FS_APPEND_FL;
    // Reading attributes may work where changing them does not: setting append-only takes a
    // privilege that ordinary users lack, so this is a second reason to skip.
    if (ioctl(fd, FS_IOC_SETFLAGS, &appendOnly) != 0) {
        close(fd);
        GTEST_SKIP() << "cannot make a file append-only here (needs root and a file system "
                        "that keeps it)";
    }
    const std::vector<CheckLine> lines =
        CheckResultsLog(FindResultsLog(installed.program), OwnGroup(), true);
    // Restored before any assertion can leave the test: an append-only file cannot be deleted,
    // even by root, and the temporary folder could then not be removed.
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    const CheckLine* line = Line(lines, "results log append-only");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Result, Verdict::Pass) << line->Finding;

    // The same log with the attribute gone must now warn, which shows that the pass above came
    // from the attribute.
    const std::vector<CheckLine> without =
        CheckResultsLog(FindResultsLog(installed.program), OwnGroup(), true);
    EXPECT_EQ(Line(without, "results log append-only")->Result, Verdict::Warn);
}

struct ShareMountCase {
    const char* name;
    const char* type;
    const char* superOptions;
    Verdict verdict;
    const char* advice; // what the line must name
};

class FileSystemVerdictTest : public testing::TestWithParam<ShareMountCase> {};

// The check fails exactly the mounts that Save refuses, and names the option that mends them.
TEST_P(FileSystemVerdictTest, FailsWhatSaveRefusesWithItsCure) {
    const ShareMountCase& c = GetParam();
    // The facts are filled in by hand, so network mounts are judged without a server or root.
    // Source and mount point are the same in all cases; type and options decide.
    MountFacts mount;
    mount.Found = true;
    mount.Type = c.type;
    mount.Source = "server:/kelvorin";
    mount.Point = "/var/lib/kelvorin";
    mount.SuperOptions = c.superOptions;
    const CheckLine line = FileSystemVerdict(mount, "/var/lib/kelvorin");
    EXPECT_EQ(line.Result, c.verdict) << line.Finding;
    EXPECT_NE(line.Finding.find(c.advice), std::string::npos) << line.Finding;
}

// An SMB mount needs both cache=none and nolease: one case lacks the first, another the second,
// and both get the same advice. With both present, nobrl still fails, as it keeps locks from the
// server. An unknown type such as ceph warns, and a local disk passes even with nolock among its
// options.
INSTANTIATE_TEST_SUITE_P(
    Shares, FileSystemVerdictTest,
    testing::Values(
        ShareMountCase{"Nfs42", "nfs4", "rw,vers=4.2,hard,local_lock=none", Verdict::Pass,
                       "locks reach the server"},
        ShareMountCase{"Nfs42LocksKeptLocal", "nfs4", "rw,vers=4.2,local_lock=all", Verdict::Fail,
                       "Save refuses it"},
        ShareMountCase{"Smb3CacheStrict", "cifs", "rw,vers=3.1.1,cache=strict,nolease,soft",
                       Verdict::Fail, "mount it with cache=none,nolease"},
        ShareMountCase{"Smb3Leases", "cifs", "rw,vers=3.1.1,cache=none,soft", Verdict::Fail,
                       "mount it with cache=none,nolease"},
        ShareMountCase{"Smb3CacheNoneNoLease", "cifs", "rw,vers=3.1.1,cache=none,nolease,soft",
                       Verdict::Pass, "locks reach the server"},
        ShareMountCase{"Smb3NoByteRangeLocks", "cifs", "rw,vers=3.1.1,cache=none,nolease,nobrl",
                       Verdict::Fail, "locks that reach the server"},
        ShareMountCase{"CephLockingUnknown", "ceph", "rw,name=clinic", Verdict::Warn,
                       "whose locking this program does not know"},
        ShareMountCase{"LocalDisk", "ext4", "rw,nolock", Verdict::Pass, ", local"}),
    CaseName());

} // namespace
} // namespace kelvorin
