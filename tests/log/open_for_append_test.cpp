// What a save makes of the file it finds in the log's place. Links, pipes and folders are
// met as real files in the save's own tests; here the answers a share may give: a file with
// a second name, another user's file, and a removed file still found by name.

#include "log/open_for_append.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvorin {
namespace {

constexpr uid_t kRoot = 0;
constexpr uid_t kMember = 1000;

struct PlaceCase {
    const char* name;
    mode_t folderMode; // the folder is root's
    mode_t fileType;   // S_IFREG, S_IFLNK, ...
    nlink_t links;
    uid_t fileOwner;
    FoundInPlace found;
};

class WhatStandsInPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(WhatStandsInPlaceTest, TellsTheLogFromAnythingElse) {
    const PlaceCase& c = GetParam();
    struct stat folder = {};
    folder.st_mode = S_IFDIR | c.folderMode;
    folder.st_uid = kRoot;
    struct stat found = {};
    found.st_mode = c.fileType | 0660;
    found.st_nlink = c.links;
    found.st_uid = c.fileOwner;
    EXPECT_EQ(WhatStandsInPlace(found, folder), c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WhatStandsInPlaceTest,
    testing::Values(PlaceCase{"PlainFile", 0755, S_IFREG, 1, kRoot, FoundInPlace::TheLog},
                    PlaceCase{"MembersFileInSharedFolder", 03770, S_IFREG, 1, kMember,
                              FoundInPlace::NotTheLog},
                    PlaceCase{"SecondName", 0755, S_IFREG, 2, kRoot, FoundInPlace::NotTheLog},
                    PlaceCase{"Folder", 0755, S_IFDIR, 2, kRoot, FoundInPlace::NotTheLog},
                    // NFSv4: removed by another workstation, still found by name here.
                    PlaceCase{"RemovedElsewhere", 03770, S_IFREG, 0, kRoot, FoundInPlace::Removed},
                    PlaceCase{"MembersFileRemovedElsewhere", 03770, S_IFREG, 0, kMember,
                              FoundInPlace::Removed}),
    CaseName());

} // namespace
} // namespace kelvorin
