// Rotating the results log while saves go on: every acknowledged record in exactly one of
// the logs, whole; the log's name never free; what Save would refuse left alone.

#include "log/results_file.h"
#include "log/rotate_log.h"

#include "tests/support/child_process.h"
#include "tests/support/named_case.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line, '\n')) {
        lines.push_back(line);
    }
    return lines;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Whether the file has the append-only attribute; false where the file system has none.
bool AppendOnly(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    long flags = 0;
    const bool got = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return got && (flags & FS_APPEND_FL) != 0;
}

bool SetAppendOnly(const fs::path& file, bool on) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    long flags = 0;
    bool done = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~static_cast<long>(FS_APPEND_FL));
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return done;
}

// Three copies of the program save in a loop and a fourth process looks for the log's name
// the whole time, while the log is rotated again and again. Afterwards every record a save
// acknowledged is in exactly one of the logs, every line there is a whole record that was
// acknowledged, and the name was never found free. Logs that were not append-only are
// followed by one that is not either.
TEST(RotateLogTest, SavesDuringRotationsLandOnceAndWhole) {
    TemporaryFolder folder;
    folder.Write("Results.txt", "");
    const fs::path log = folder / "Results.txt";
    const fs::path stop = folder.Path() / "stop";
    const auto stopped = [&] { return ::access(stop.c_str(), F_OK) == 0; };

    std::vector<std::unique_ptr<ChildProcess>> savers;
    for (int saver = 0; saver < 3; ++saver) {
        savers.push_back(std::make_unique<ChildProcess>([&, saver] {
            std::string report;
            for (int number = 0; !stopped() || number < 20; ++number) {
                const std::string record =
                    "saver " + std::to_string(saver) + " record " + std::to_string(number);
                const std::string outcome = SaveOutcome([&] { AppendToResultsFile(log, record); });
                report += outcome == "saved" ? "saved " + record + "\n"
                                             : "failed " + record + ": " + outcome + "\n";
            }
            return report;
        }));
    }
    ChildProcess watcher([&] {
        int looks = 0;
        int free = 0;
        for (; !stopped(); ++looks) {
            struct stat facts = {};
            free += ::lstat(log.c_str(), &facts) != 0 ? 1 : 0;
        }
        return std::to_string(free) + " free in " + std::to_string(looks);
    });

    std::vector<fs::path> logs;
    for (int round = 0; round < 25; ++round) {
        std::this_thread::sleep_for(4ms);
        logs.push_back(RotateResultsLog(folder.Path(), "Results-rotated", ::getegid(), 5s).Archive);
    }
    folder.Write("stop", "");
    logs.push_back(log);

    std::set<std::string> saved;
    std::set<std::string> failed;
    for (const auto& saver : savers) {
        for (const std::string& line : Lines(saver->Report())) {
            if (line.starts_with("saved ")) {
                saved.insert(line.substr(6));
            } else {
                failed.insert(line);
            }
        }
    }
    const std::string looked = watcher.Report();
    EXPECT_TRUE(looked.starts_with("0 free in ")) << looked;
    EXPECT_TRUE(failed.empty()) << "failed saves, first: " << *failed.begin();

    std::map<std::string, int> found;
    int logsWithRecords = 0;
    for (const fs::path& file : logs) {
        const std::vector<std::string> lines = Lines(folder.Read(file.filename().string()));
        logsWithRecords += lines.empty() ? 0 : 1;
        for (const std::string& line : lines) {
            ASSERT_TRUE(line.ends_with('\r')) << file << ": " << line;
            ++found[line.substr(0, line.size() - 1)];
        }
    }
    EXPECT_GT(logsWithRecords, 5) << "the saves did not overlap the rotations";
    // As the old logs were not: a file server's log must not be append-only.
    EXPECT_FALSE(AppendOnly(log));
    for (const std::string& record : saved) {
        EXPECT_EQ(found[record], 1) << record;
    }
    for (const auto& [record, times] : found) {
        EXPECT_TRUE(saved.contains(record)) << "not acknowledged, or not whole: " << record;
    }
}

// The new log is empty with the owner, group and mode of the installed log; the old one
// keeps its bytes under the first free dated name. An append-only log (where the test may
// set the attribute) is rotated too, and both files have the attribute afterwards.
TEST(RotateLogTest, NewLogInPlaceOldOneUnderTheFirstFreeName) {
    TemporaryFolder folder;
    folder.Write("Results.txt", "earlier record\r\n");
    folder.Write("Results-2027-01-03.txt", "a rotation this morning\r\n");
    fs::permissions(folder / "Results.txt", fs::perms::owner_read | fs::perms::owner_write);
    const bool appendOnly = SetAppendOnly(folder / "Results.txt", true);

    const Rotation rotation =
        RotateResultsLog(folder.Path(), "Results-2027-01-03", ::getegid(), 1s);

    EXPECT_EQ(rotation.Archive, folder / "Results-2027-01-03-2.txt");
    struct stat facts = {};
    ASSERT_EQ(::lstat((folder / "Results.txt").c_str(), &facts), 0);
    EXPECT_TRUE(S_ISREG(facts.st_mode));
    EXPECT_EQ(facts.st_mode & 07777, 0660u);
    EXPECT_EQ(facts.st_uid, ::geteuid());
    EXPECT_EQ(facts.st_gid, ::getegid());
    EXPECT_EQ(facts.st_size, 0);
    EXPECT_EQ(folder.Read("Results-2027-01-03-2.txt"), "earlier record\r\n");
    EXPECT_EQ(folder.Read("Results-2027-01-03.txt"), "a rotation this morning\r\n");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"Results.txt", "Results-2027-01-03.txt",
                                                           "Results-2027-01-03-2.txt"}));
    if (appendOnly) {
        EXPECT_TRUE(AppendOnly(folder / "Results-2027-01-03-2.txt"));
        EXPECT_TRUE(AppendOnly(folder / "Results.txt"));
        EXPECT_TRUE(rotation.NewLogAppendOnly);
        SetAppendOnly(folder / "Results-2027-01-03-2.txt", false);
        SetAppendOnly(folder / "Results.txt", false);
    }
}

struct RefusedCase {
    const char* name;
    void (*make)(const TemporaryFolder& folder);
};

class RefusedLogTest : public testing::TestWithParam<RefusedCase> {};

// What Save would not write into is not rotated either, and the folder stays as it was.
TEST_P(RefusedLogTest, NothingIsRotated) {
    TemporaryFolder folder;
    folder.Write("elsewhere.txt", "someone's notes\r\n");
    GetParam().make(folder);
    const std::set<std::string> before = Names(folder.Path());

    EXPECT_THROW(RotateResultsLog(folder.Path(), "Results-2027-01-03", ::getegid(), 1s),
                 RotationError);

    EXPECT_EQ(Names(folder.Path()), before);
    EXPECT_EQ(folder.Read("elsewhere.txt"), "someone's notes\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RefusedLogTest,
    testing::Values(RefusedCase{"Missing", [](const TemporaryFolder&) {}},
                    RefusedCase{"SymbolicLink",
                                [](const TemporaryFolder& folder) {
                                    fs::create_symlink("elsewhere.txt", folder / "Results.txt");
                                }},
                    RefusedCase{"HardLink",
                                [](const TemporaryFolder& folder) {
                                    fs::create_hard_link(folder / "elsewhere.txt",
                                                         folder / "Results.txt");
                                }},
                    RefusedCase{"Folder",
                                [](const TemporaryFolder& folder) {
                                    fs::create_directory(folder / "Results.txt");
                                }}),
    CaseName());

// A save that keeps the lock holds the rotation off; past its deadline the rotation gives
// up and changes nothing.
TEST(RotateLogTest, GivesUpOnALockHeldTooLong) {
    TemporaryFolder folder;
    folder.Write("Results.txt", "earlier record\r\n");
    const int holder = ::open((folder / "Results.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &wholeFile), 0);

    EXPECT_THROW(RotateResultsLog(folder.Path(), "Results-2027-01-03", ::getegid(), 100ms),
                 RotationError);
    ::close(holder);

    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"Results.txt"});
    EXPECT_EQ(folder.Read("Results.txt"), "earlier record\r\n");
}

} // namespace
} // namespace kelvorin
