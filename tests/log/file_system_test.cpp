// Which network mounts keep their locks on the workstation, read as the system lists them.

#include "log/file_system.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvorin {
namespace {

struct MountCase {
    const char* name;
    std::string fsType;
    std::string superOptions;
    bool locksStayLocal;
};

class LocksStayLocalTest : public testing::TestWithParam<MountCase> {};

TEST_P(LocksStayLocalTest, ReadsTheMountsLockingOptions) {
    EXPECT_EQ(LocksStayLocal(GetParam().fsType, GetParam().superOptions),
              GetParam().locksStayLocal);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, LocksStayLocalTest,
    testing::Values(
        MountCase{"Nfs3WithLockManager", "nfs",
                  "rw,vers=3,rsize=1048576,hard,proto=tcp,sec=sys,local_lock=none,addr=10.0.0.2",
                  false},
        MountCase{"Nfs3NoLock", "nfs", "rw,vers=3,hard,nolock,proto=tcp,local_lock=all", true},
        MountCase{"Nfs3LocalPosixLocks", "nfs", "rw,vers=3,local_lock=posix,addr=10.0.0.2", true},
        MountCase{"Nfs3LocalFlocks", "nfs", "rw,vers=3,local_lock=flock", true},
        MountCase{"Nfs42", "nfs4", "rw,vers=4.2,hard,proto=tcp,local_lock=none", false},
        MountCase{"Nfs4AllLocal", "nfs4", "rw,vers=4.2,local_lock=all", true},
        MountCase{"Smb3WithByteRangeLocks", "cifs",
                  "rw,vers=3.1.1,cache=strict,uid=0,gid=998,file_mode=0660,dir_mode=02770", false},
        MountCase{"Smb3NoByteRangeLocks", "cifs", "rw,vers=3.1.1,nobrl,cache=strict", true},
        MountCase{"Smb3TypeName", "smb3", "rw,nobrl", true},
        // An option that only begins like one of them is another option.
        MountCase{"SimilarName", "nfs", "rw,nolockd,local_lock=none", false},
        MountCase{"LocalFileSystem", "ext4", "rw,nolock", false}),
    CaseName());

TEST(FindMountTest, FindsTheMountOfTheDeviceAfterItsOptionalFields) {
    const std::string mountinfo =
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,errors=remount-ro\n"
        "41 22 0:44 / /srv/a rw,relatime shared:30 master:2 - nfs server:/export rw,vers=3,"
        "nolock,local_lock=all\n"
        "42 22 0:45 / /srv/b rw,relatime - cifs //server/share rw,vers=3.1.1,cache=strict\n";
    std::string_view fsType;
    std::string_view superOptions;

    ASSERT_TRUE(FindMount(mountinfo, makedev(0, 44), fsType, superOptions));
    EXPECT_EQ(fsType, "nfs");
    EXPECT_EQ(superOptions, "rw,vers=3,nolock,local_lock=all");

    ASSERT_TRUE(FindMount(mountinfo, makedev(0, 45), fsType, superOptions));
    EXPECT_EQ(fsType, "cifs");
    EXPECT_EQ(superOptions, "rw,vers=3.1.1,cache=strict");

    EXPECT_FALSE(FindMount(mountinfo, makedev(0, 46), fsType, superOptions));
    EXPECT_FALSE(FindMount("garbage\n\n1 2 x:y / / - -\n", makedev(0, 44), fsType, superOptions));
}

TEST(KindOfFileSystemTest, TheTestsOwnFolderIsLocal) {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FileSystemKind kind = FileSystemKind::NetworkShare;
    EXPECT_EQ(KindOfFileSystem(folder, kind), 0);
    EXPECT_EQ(kind, FileSystemKind::Local);
    ::close(folder);
}

} // namespace
} // namespace kelvorin
