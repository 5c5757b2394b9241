// A log in a folder that others may write into, as the package keeps the workstation's log
// (root's folder, which the members of a group write into): only a file of the folder's owner
// is the log there, and only that owner makes it. A member's own Results.txt, put in the log's
// place while the log is away, takes no save, root's included.
//
// The folder's owner is root and the other user "nobody", so the cases need root.

#include "log/results_file.h"

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

enum class LogOwner { None, FolderOwner, OtherUser };
enum class Saver { FolderOwner, OtherUser };

struct OwnerCase {
    const char* name;
    mode_t folderMode;
    bool folderOfTheOtherUser; // the folder belongs to nobody rather than root
    LogOwner log;
    Saver saver;
    bool throughTheLink; // through Results.txt beside the program, as installed
    std::string outcome;
};

class SharedFolderTest : public testing::TestWithParam<OwnerCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root, to give the folder and the log two different owners";
        }
    }

    TemporaryFolder folder_;
};

TEST_P(SharedFolderTest, OnlyTheFolderOwnersLogTakesTheRecord) {
    const OwnerCase& c = GetParam();
    const fs::path shared = folder_ / "shared";
    const fs::path log = shared / "Results.txt";
    fs::create_directory(shared);
    fs::create_directory(folder_ / "program");
    fs::create_symlink("../shared/Results.txt", folder_ / "program" / "Results.txt");
    if (c.log != LogOwner::None) {
        folder_.Write("shared/Results.txt", "earlier\r\n");
        ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
        const uid_t owner = (c.log == LogOwner::OtherUser) != c.folderOfTheOtherUser ? kNobody : 0;
        ASSERT_EQ(::chown(log.c_str(), owner, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOfTheOtherUser ? kNobody : 0, static_cast<gid_t>(-1)),
              0);

    const fs::path file = c.throughTheLink ? folder_ / "program" / "Results.txt" : log;
    const bool asOther = (c.saver == Saver::OtherUser) != c.folderOfTheOtherUser;
    ChildProcess child([&] { return SaveOutcome([&] { AppendToResultsFile(file, "record"); }); },
                       asOther ? ChildProcess::User::Unprivileged : ChildProcess::User::Same);
    EXPECT_EQ(child.Report(), c.outcome);

    const bool saved = c.outcome == "saved";
    if (c.log == LogOwner::None) {
        EXPECT_EQ(fs::exists(fs::symlink_status(log)), saved);
        if (saved) {
            EXPECT_EQ(folder_.Read("shared/Results.txt"), "record\r\n");
        }
    } else {
        EXPECT_EQ(folder_.Read("shared/Results.txt"),
                  saved ? "earlier\r\nrecord\r\n" : "earlier\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SharedFolderTest,
    testing::Values(
        // The package's folder: root's, sticky, the members' to write into.
        OwnerCase{"OwnersLogTakesTheOwnersSave", 03777, false, LogOwner::FolderOwner,
                  Saver::FolderOwner, true, "saved"},
        OwnerCase{"OwnersLogTakesAMembersSave", 03777, false, LogOwner::FolderOwner,
                  Saver::OtherUser, true, "saved"},
        // A member made Results.txt while the log was away.
        OwnerCase{"MembersLogRefusesTheOwnersSave", 03777, false, LogOwner::OtherUser,
                  Saver::FolderOwner, true, "5 File access denied"},
        OwnerCase{"MembersLogRefusesHerOwnSave", 03777, false, LogOwner::OtherUser,
                  Saver::OtherUser, true, "5 File access denied"},
        OwnerCase{"MembersLogRefusedInAFolderOnlyTheGroupWrites", 02775, false, LogOwner::OtherUser,
                  Saver::FolderOwner, false, "5 File access denied"},
        OwnerCase{"MembersLogRefusedInAFolderThatIsNotSticky", 0777, false, LogOwner::OtherUser,
                  Saver::FolderOwner, false, "5 File access denied"},
        // The rule is the folder's owner, whoever that is: root's file in a member's folder
        // is no more the log than hers is in root's.
        OwnerCase{"RootsLogRefusedInAMembersSharedFolder", 0777, true, LogOwner::OtherUser,
                  Saver::OtherUser, false, "5 File access denied"},
        OwnerCase{"OnlyTheOwnerCreatesTheLog", 03777, false, LogOwner::None, Saver::FolderOwner,
                  false, "saved"},
        OwnerCase{"AMemberCreatesNoLog", 03777, false, LogOwner::None, Saver::OtherUser, false,
                  "5 File access denied"},
        // A folder that no one else writes into holds only what its owner put there.
        OwnerCase{"OtherUsersLogInAPrivateFolder", 0755, false, LogOwner::OtherUser,
                  Saver::FolderOwner, true, "saved"},
        OwnerCase{"OtherUserSavesIntoAPrivateFoldersLog", 0755, false, LogOwner::FolderOwner,
                  Saver::OtherUser, false, "saved"}),
    CaseName());

// A member keeps swapping the log's name with her own file's (rename with RENAME_EXCHANGE, in
// a folder that is not sticky) while the owner saves: every save lands in the owner's log or
// is refused, and her file never takes a record, however the swaps fall between the look at
// the log and the opening.
TEST(SharedFolderRaceTest, MembersFileSwappedInNeverTakesARecord) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give the folder and the log two different owners";
    }
    constexpr int kSaves = 400;
    TemporaryFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    folder.Write("shared/Results.txt", "");
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((shared / "Results.txt").c_str(), 0666), 0);

    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    ChildProcess member(
        [&] {
            ::close(stop[1]);
            const int mine = ::open((shared / "Mine.txt").c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (mine < 0) {
                return std::string("cannot make her file");
            }
            ::close(mine);
            int swaps = 0;
            char byte = 0;
            while (::read(stop[0], &byte, 1) < 0) {
                if (::renameat2(AT_FDCWD, (shared / "Mine.txt").c_str(), AT_FDCWD,
                                (shared / "Results.txt").c_str(), RENAME_EXCHANGE) == 0) {
                    ++swaps;
                }
            }
            return std::to_string(swaps);
        },
        ChildProcess::User::Unprivileged);
    ::close(stop[0]);

    int saved = 0;
    int refused = 0;
    std::string others;
    for (int save = 0; save < kSaves; ++save) {
        const std::string outcome =
            SaveOutcome([&] { AppendToResultsFile(shared / "Results.txt", "record"); });
        saved += outcome == "saved" ? 1 : 0;
        refused += outcome == "5 File access denied" ? 1 : 0;
        others += outcome == "saved" || outcome == "5 File access denied" ? "" : outcome + "; ";
    }
    ::close(stop[1]);
    const std::string swaps = member.Report();
    std::printf("%d saved, %d refused, %s swaps\n", saved, refused, swaps.c_str());

    EXPECT_EQ(others, "");
    EXPECT_GT(std::atoi(swaps.c_str()), 0) << swaps;
    // Whichever name each file has now, the owner's holds every acknowledged save and hers
    // none.
    struct stat first = {};
    ASSERT_EQ(::stat((shared / "Results.txt").c_str(), &first), 0);
    const bool ownersUnderItsName = first.st_uid == 0;
    const std::string owners =
        folder.Read(ownersUnderItsName ? "shared/Results.txt" : "shared/Mine.txt");
    const std::string hers =
        folder.Read(ownersUnderItsName ? "shared/Mine.txt" : "shared/Results.txt");
    EXPECT_EQ(hers.size(), 0U) << "her file took records";
    std::string expected;
    for (int line = 0; line < saved; ++line) {
        expected += "record\r\n";
    }
    EXPECT_TRUE(owners == expected)
        << owners.size() << " bytes in the owner's log for " << saved << " saves";
}

} // namespace
} // namespace kelvorin
