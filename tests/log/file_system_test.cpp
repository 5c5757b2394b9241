// Which network mounts keep their locks on the workstation, read as the system lists them.

#include "log/file_system.h"

#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kelvorin {
namespace {

// One mount and the answer expected for it. The type counts as well as the options: the same word
// can matter for one type and mean nothing for another.
struct LockingCase {
    const char* name;
    std::string fsType;
    std::string superOptions;
    bool locksStayLocal;
};

class LocksStayLocalTest : public testing::TestWithParam<LockingCase> {};

// True means that a lock taken here is not seen by other workstations, so it cannot keep their
// saves apart.
TEST_P(LocksStayLocalTest, ReadsTheMountsLockingOptions) {
    EXPECT_EQ(LocksStayLocal(GetParam().fsType, GetParam().superOptions),
              GetParam().locksStayLocal);
}

// For NFS, nolock or a local_lock of posix, flock or all is each enough by itself; local_lock=none
// is not. For SMB, under either type name, nobrl decides. The ext4 case carries nolock and still
// expects false, since the question is only put to network mounts.
INSTANTIATE_TEST_SUITE_P(
    Mounts, LocksStayLocalTest,
    testing::Values(
        LockingCase{"Nfs3WithLockManager", "nfs",
                    "rw,vers=3,rsize=1048576,hard,proto=tcp,sec=sys,local_lock=none,addr=10.0.0.2",
                    false},
        LockingCase{"Nfs3NoLock", "nfs", "rw,vers=3,hard,nolock,proto=tcp,local_lock=all", true},
        LockingCase{"Nfs3LocalPosixLocks", "nfs", "rw,vers=3,local_lock=posix,addr=10.0.0.2", true},
        LockingCase{"Nfs3LocalFlocks", "nfs", "rw,vers=3,local_lock=flock", true},
        LockingCase{"Nfs42", "nfs4", "rw,vers=4.2,hard,proto=tcp,local_lock=none", false},
        LockingCase{"Nfs4AllLocal", "nfs4", "rw,vers=4.2,local_lock=all", true},
        LockingCase{"Smb3WithByteRangeLocks", "cifs",
                    "rw,vers=3.1.1,cache=strict,uid=0,gid=998,file_mode=0660,dir_mode=02770",
                    false},
        LockingCase{"Smb3NoByteRangeLocks", "cifs", "rw,vers=3.1.1,nobrl,cache=strict", true},
        LockingCase{"Smb3TypeName", "smb3", "rw,nobrl", true},
        // An option that only begins like one of them is another option.
        LockingCase{"SimilarName", "nfs", "rw,nolockd,local_lock=none", false},
        LockingCase{"LocalFileSystem", "ext4", "rw,nolock", false}),
    CaseName());

// Built like LockingCase, but cachesData is the expected answer of CachesSharedFile, which reads
// other options of the same list.
struct CachingCase {
    const char* name;
    std::string fsType;
    std::string superOptions;
    bool cachesData;
};

class CachesSharedFileTest : public testing::TestWithParam<CachingCase> {};

// In these cases an SMB mount gives false only when cache=none and nolease both stand in the list;
// either one alone gives true. The nfs4 and ext4 cases give false without them. Options are told
// apart at the commas: in "username=cache=none,cache=strict,nolease" the first option is a user
// name, so the cache mode is strict and the answer true.
TEST_P(CachesSharedFileTest, OnlySmbWithCacheNoneAndNoLeaseKeepsNothing) {
    EXPECT_EQ(CachesSharedFile(GetParam().fsType, GetParam().superOptions), GetParam().cachesData);
}

// Options as Linux lists them for a mount.
INSTANTIATE_TEST_SUITE_P(
    Mounts, CachesSharedFileTest,
    testing::Values(
        CachingCase{"Smb3Default", "cifs",
                    "rw,vers=3.1.1,cache=strict,upcall_target=app,username=root,uid=0,soft", true},
        CachingCase{"Smb3Loose", "cifs", "rw,vers=3.1.1,cache=loose,nolease", true},
        CachingCase{"Smb3SingleClient", "cifs", "rw,vers=3.1.1,cache=singleclient,nolease", true},
        CachingCase{"Smb3NoCacheNoLease", "cifs",
                    "rw,vers=3.1.1,cache=none,upcall_target=app,nolease,username=root,soft", false},
        // Linux 6.1 lists nolease after the cache mode too.
        CachingCase{"Smb3NoCacheNoLeaseOlderKernel", "cifs",
                    "rw,vers=3.1.1,cache=none,nolease,username=root,uid=0,soft", false},
        // Leases let the client grant locks on its own.
        CachingCase{"Smb3NoCacheWithLeases", "cifs",
                    "rw,vers=3.1.1,cache=none,upcall_target=app,username=root,soft", true},
        CachingCase{"Smb3TypeName", "smb3", "rw,cache=strict,nolease", true},
        CachingCase{"Smb3TypeNameSafe", "smb3", "rw,cache=none,nolease", false},
        // Only an option of its own counts.
        CachingCase{"OptionInAnotherValue", "cifs", "rw,username=cache=none,cache=strict,nolease",
                    true},
        CachingCase{"NoLeaseInAnotherValue", "cifs", "rw,cache=none,username=nolease", true},
        CachingCase{"Nfs42", "nfs4", "rw,vers=4.2,hard,local_lock=none", false},
        CachingCase{"LocalFileSystem", "ext4", "rw,relatime", false}),
    CaseName());

// The mountinfo text holds one or more whole lines, each with its line end. The device is given as
// major and minor number, as in the third field of a line: "0:53" is major 0, minor 53.
struct MountCase {
    const char* name;
    const char* mountinfo;
    unsigned major;
    unsigned minor;
    MountFacts facts;
};

class MountOfReads : public testing::TestWithParam<MountCase> {};

// The fields are compared one by one, so a failure names the field that was misread.
TEST_P(MountOfReads, TheMountOfTheDevice) {
    const MountFacts facts = MountOf(GetParam().mountinfo, GetParam().major, GetParam().minor);
    EXPECT_EQ(facts.Found, GetParam().facts.Found);
    EXPECT_EQ(facts.Type, GetParam().facts.Type);
    EXPECT_EQ(facts.Source, GetParam().facts.Source);
    EXPECT_EQ(facts.Point, GetParam().facts.Point);
    EXPECT_EQ(facts.SuperOptions, GetParam().facts.SuperOptions);
    EXPECT_EQ(facts.ReadOnly, GetParam().facts.ReadOnly);
}

// The expected facts stand in the order type, source, mount point, super options, read-only,
// found. A line may have none, one or several optional fields before the lone "-", so the type
// cannot be found by counting from the start: "shared:5 master:2 - xfs" and "rw,relatime - ext4"
// must both work. When two lines have the same device, the later one wins, here with source "none"
// and "ro". A device that is not listed and a line cut short both leave the facts empty and Found
// false.
INSTANTIATE_TEST_SUITE_P(
    Lines, MountOfReads,
    testing::Values(
        MountCase{"LocalWithOptionalFields",
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                  "30 22 8:2 / /var rw,relatime shared:5 master:2 - xfs /dev/sda2 rw\n",
                  8,
                  2,
                  {"xfs", "/dev/sda2", "/var", "rw", false, true}},
        MountCase{"ReadOnly",
                  "22 1 8:1 / /srv ro,relatime - ext4 /dev/sda1 ro\n",
                  8,
                  1,
                  {"ext4", "/dev/sda1", "/srv", "ro", true, true}},
        MountCase{"NetworkShare",
                  "40 22 0:53 / /var/lib/kelvorin rw,relatime shared:30 master:2 - nfs "
                  "server:/export rw,vers=3,nolock,local_lock=all\n",
                  0,
                  53,
                  {"nfs", "server:/export", "/var/lib/kelvorin", "rw,vers=3,nolock,local_lock=all",
                   false, true}},
        MountCase{"LaterMountHidesEarlier",
                  "22 1 0:30 / /a rw - tmpfs tmpfs rw\n23 1 0:30 / /a ro - tmpfs none ro\n",
                  0,
                  30,
                  {"tmpfs", "none", "/a", "ro", true, true}},
        MountCase{"NoSuchDevice",
                  "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n",
                  8,
                  9,
                  {"", "", "", "", false, false}},
        MountCase{"BrokenLine", "22 1 8:1 / /\n", 8, 1, {"", "", "", "", false, false}}),
    CaseName());

// MountHolding searches by path where MountOf searches by device. The root mount holds every
// absolute path, so it answers whenever no deeper mount point fits.
TEST(MountHoldingTest, TheDeepestMountPointThatHoldsThePath) {
    const std::string mountinfo =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:53 / /var/lib/kelvorin rw - nfs4 server:/export rw,vers=4.2\n"
        "31 22 0:54 / /var/lib/kelvorin-old rw - cifs //server/old rw\n";
    // Both "/" and "/var/lib/kelvorin" hold this path, and the longer one must win. The next check
    // shows that a mount point also holds itself.
    EXPECT_EQ(MountHolding(mountinfo, "/var/lib/kelvorin/Results.txt").Type, "nfs4");
    EXPECT_EQ(MountHolding(mountinfo, "/var/lib/kelvorin").Type, "nfs4");
    // A name that only begins like the mount point lies beside it, not in it.
    EXPECT_EQ(MountHolding(mountinfo, "/var/lib/kelvorinx/Results.txt").Type, "ext4");
    // "/var/lib/kelvorin" is also the beginning of this path's text, but the match must end at a
    // slash or at the end of the path, so the cifs mount answers and not the nfs4 one.
    EXPECT_EQ(MountHolding(mountinfo, "/var/lib/kelvorin-old/Results.txt").Type, "cifs");
    EXPECT_EQ(MountHolding(mountinfo, "/usr/lib/kelvorin/Results.txt").Type, "ext4");
    EXPECT_FALSE(MountHolding("", "/x").Found);
}

// The kernel writes a space, tab, line end or backslash of a path as an octal escape.
TEST(MountHoldingTest, ReadsEscapedMountPointsAsTheirPaths) {
    // The doubled backslashes are C++ escapes; the text itself holds \040 and \134. Octal 40 is
    // 32, a space, and octal 134 is 92, a backslash.
    const std::string mountinfo =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 22 0:53 / /mnt/clinic\\040share rw - cifs //server/eye\\134care rw,cache=none\n";
    // The path is given as a program would use it, with a real space, so the mount point has to be
    // decoded before the two are compared. The source is decoded as well.
    const MountFacts facts = MountHolding(mountinfo, "/mnt/clinic share/Results.txt");
    EXPECT_EQ(facts.Type, "cifs");
    EXPECT_EQ(facts.Point, "/mnt/clinic share");
    EXPECT_EQ(facts.Source, "//server/eye\\care");
    // An escape that is not one stays as it stands.
    EXPECT_EQ(MountHolding("22 1 8:1 / /a\\9x rw - ext4 /dev/sda1 rw\n", "/a\\9x").Point, "/a\\9x");
}

// This asks the real system about the working directory, so it passes only when the tests run from
// a folder on a local disk.
TEST(KindOfFileSystemTest, TheTestsOwnFolderIsLocal) {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The start value is the opposite of the expected one, so a call that reports success without
    // setting kind fails the test.
    FileSystemKind kind = FileSystemKind::NetworkShare;
    EXPECT_EQ(KindOfFileSystem(folder, kind), 0);
    EXPECT_EQ(kind, FileSystemKind::Local);
    ::close(folder);
}

// The type name alone decides here. tmpfs and overlay have no disk of their own but count as
// local, since no other workstation reaches them through that mount.
TEST(IsNetworkFileSystem, KnowsSharesFromLocalDisks) {
    for (const char* network : {"nfs", "nfs4", "cifs", "smb3"}) {
        EXPECT_TRUE(IsNetworkFileSystem(network)) << network;
    }
    for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay"}) {
        EXPECT_FALSE(IsNetworkFileSystem(local)) << local;
    }
}

} // namespace
} // namespace kelvorin
