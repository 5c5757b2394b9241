// The mode of a results file that a save creates: the read and write bits of its folder,
// whatever the umask of the saving process. A clinic that shares a folder with a group
// shares the log with it; a private folder keeps a private log.

#include "log/results_file.h"

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// The permission bits (with set-group-ID and sticky) of what path names, links followed.
mode_t ModeOf(const fs::path& path) {
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        ADD_FAILURE() << "no " << path;
        return 0;
    }
    return status.st_mode & 07777;
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// A folder of exactly the given mode, the umask left out.
fs::path MakeFolder(const fs::path& path, mode_t mode) {
    fs::create_directory(path);
    if (::chmod(path.c_str(), mode) != 0) {
        ADD_FAILURE() << "cannot set the mode of " << path;
    }
    return path;
}

// Saves one record into file from a child process with the given umask.
std::string SaveWithUmask(const fs::path& file, mode_t umask) {
    ChildProcess child([&] {
        ::umask(umask);
        return SaveOutcome([&] { AppendToResultsFile(file, "record"); });
    });
    return child.Report();
}

struct ModeCase {
    const char* name;
    mode_t folderMode;
    mode_t umask;
    mode_t fileMode;
};

class NewFileModeTest : public testing::TestWithParam<ModeCase> {
protected:
    TemporaryFolder folder_;
};

TEST_P(NewFileModeTest, CreatedFileTakesTheReadAndWriteBitsOfItsFolder) {
    const ModeCase& c = GetParam();
    const fs::path results = MakeFolder(folder_ / "shared", c.folderMode) / "Results.txt";

    EXPECT_EQ(SaveWithUmask(results, c.umask), "saved");
    EXPECT_EQ(Octal(ModeOf(results)), Octal(c.fileMode));
    EXPECT_EQ(folder_.Read("shared/Results.txt"), "record\r\n");
}

INSTANTIATE_TEST_SUITE_P(FoldersAndUmasks, NewFileModeTest,
                         testing::Values(
                             // drwxrws---: a folder shared by a group, as a clinic's log folder is.
                             ModeCase{"GroupFolder", 02770, 022, 0660},
                             ModeCase{"GroupFolderUnderPrivateUmask", 02770, 077, 0660},
                             ModeCase{"GroupFolderUnderOpenUmask", 02770, 0, 0660},
                             ModeCase{"PrivateFolder", 0700, 022, 0600},
                             ModeCase{"PrivateFolderUnderOpenUmask", 0700, 0, 0600},
                             ModeCase{"FolderEveryoneReads", 0755, 022, 0644},
                             ModeCase{"FolderEveryoneReadsUnderPrivateUmask", 0755, 077, 0644},
                             ModeCase{"FolderGroupReads", 0750, 002, 0640},
                             ModeCase{"FolderEveryoneWrites", 0777, 022, 0666},
                             // Set-group-ID and sticky bits and execute bits are the folder's own.
                             ModeCase{"StickyFolderEveryoneWrites", 01777, 022, 0666},
                             ModeCase{"OthersMayOnlyEnter", 0711, 0, 0600},
                             ModeCase{"FolderWithoutReadBits", 0311, 0, 0200}),
                         CaseName());

struct ExistingCase {
    const char* name;
    mode_t folderMode;
    mode_t fileMode;
};

class ExistingFileModeTest : public testing::TestWithParam<ExistingCase> {
protected:
    TemporaryFolder folder_;
};

TEST_P(ExistingFileModeTest, ExistingFileKeepsItsMode) {
    const ExistingCase& c = GetParam();
    MakeFolder(folder_ / "shared", c.folderMode);
    folder_.Write("shared/Results.txt", "earlier\r\n");
    const fs::path results = folder_ / "shared" / "Results.txt";
    ASSERT_EQ(::chmod(results.c_str(), c.fileMode), 0);

    EXPECT_EQ(SaveWithUmask(results, 0), "saved");
    EXPECT_EQ(Octal(ModeOf(results)), Octal(c.fileMode));
    EXPECT_EQ(folder_.Read("shared/Results.txt"), "earlier\r\nrecord\r\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, ExistingFileModeTest,
                         testing::Values(ExistingCase{"PrivateFileInGroupFolder", 02770, 0600},
                                         ExistingCase{"OpenFileInPrivateFolder", 0700, 0666},
                                         ExistingCase{"EmptyModeInOpenFolder", 0777, 0644}),
                         CaseName());

// A Results.txt beside the program that links to the log in a shared folder, as the
// installed program's does: the save follows that one link, however it is written, and
// leaves the log's mode as it found it. A second link on the way is not followed.
struct LinkCase {
    const char* name;
    std::string target; // as written in the link; one that begins with "/" in the test's folder
    std::string outcome;
};

class LinkedFileModeTest : public testing::TestWithParam<LinkCase> {
protected:
    TemporaryFolder folder_;
};

TEST_P(LinkedFileModeTest, LinkedLogKeepsItsMode) {
    const LinkCase& c = GetParam();
    MakeFolder(folder_ / "program", 0755);
    MakeFolder(folder_ / "shared", 03770);
    folder_.Write("shared/Results.txt", "earlier\r\n");
    ASSERT_EQ(::chmod((folder_ / "shared" / "Results.txt").c_str(), 0660), 0);
    const fs::path results = folder_ / "program" / "Results.txt";
    const fs::path link = c.target.starts_with("/") ? folder_.Path().string() + c.target : c.target;
    fs::create_symlink(link, results);
    fs::create_symlink("../shared/Results.txt", folder_ / "program" / "Shared.txt");

    EXPECT_EQ(SaveWithUmask(results, 022), c.outcome);
    EXPECT_EQ(fs::read_symlink(results), link);
    EXPECT_EQ(Octal(ModeOf(folder_ / "shared" / "Results.txt")), "0660");
    EXPECT_EQ(folder_.Read("shared/Results.txt"),
              c.outcome == "saved" ? "earlier\r\nrecord\r\n" : "earlier\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkedFileModeTest,
    testing::Values(LinkCase{"Relative", "../shared/Results.txt", "saved"},
                    LinkCase{"Absolute", "/shared/Results.txt", "saved"},
                    LinkCase{"ParentFolderGivenTwice", "../shared/../shared/Results.txt", "saved"},
                    // A link to a link to the log: the second is in the log's place.
                    LinkCase{"ThroughASecondLink", "Shared.txt", "5 File access denied"}),
    CaseName());

// Running copies that save into a missing file at the same moment: one of them creates it,
// the others find it made and write into it; none fails for finding the file there, and none
// changes the mode that the creating copy gave.
TEST(CopiesCreatingAtOnceTest, OneCreatesTheOthersAppend) {
    constexpr int kCopies = 4;
    TemporaryFolder folder;
    const fs::path results = MakeFolder(folder / "shared", 02770) / "Results.txt";
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);

    std::vector<std::unique_ptr<ChildProcess>> copies;
    for (int copy = 0; copy < kCopies; ++copy) {
        copies.push_back(std::make_unique<ChildProcess>([&, copy] {
            ::umask(copy % 2 == 0 ? 077 : 0);
            // All wait until the gate opens, then save at once.
            ::close(gate[1]);
            char ignored = 0;
            static_cast<void>(::read(gate[0], &ignored, 1));
            return SaveOutcome([&] { AppendToResultsFile(results, "record"); });
        }));
    }
    ::close(gate[1]);
    ::close(gate[0]);

    int saved = 0;
    for (const auto& copy : copies) {
        const std::string outcome = copy->Report();
        EXPECT_TRUE(outcome == "saved" || outcome == "32 I/O error 32") << outcome;
        saved += outcome == "saved" ? 1 : 0;
    }
    EXPECT_GE(saved, 1);
    EXPECT_EQ(Octal(ModeOf(results)), "0660");
    std::string lines;
    for (int line = 0; line < saved; ++line) {
        lines += "record\r\n";
    }
    EXPECT_EQ(folder.Read("shared/Results.txt"), lines);
}

} // namespace
} // namespace kelvorin
