// Saves into real NFS and SMB shares, each mounted twice as two workstations of a clinic
// would mount the one share on its file server. The cases run inside the virtual machine of
// scripts/netshare-vm, which serves the shares on its own loopback and names the mount
// points in KELVORIN_NETSHARE_* variables; anywhere else they are skipped.
//
// Each case prints what it saw (saves acknowledged, refused, lost, ...), so that a run
// reads as a report on every file system.

#include "log/results_file.h"

#include "base/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The mount point that the virtual machine gives under KELVORIN_NETSHARE_<name>.
std::optional<fs::path> MountPoint(const std::string& name) {
    const char* value = std::getenv(("KELVORIN_NETSHARE_" + name).c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return fs::path(value);
}

#define REQUIRE_MOUNT(variable, name)                                                              \
    const std::optional<fs::path> variable = MountPoint(name);                                     \
    if (!(variable)) {                                                                             \
        GTEST_SKIP() << "no mount KELVORIN_NETSHARE_" << (name)                                    \
                     << " (run through scripts/netshare-vm)";                                      \
    }

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The whole file as stored, read through one mount with a fresh descriptor (NFS checks
// the file with the server at every open).
std::string ReadFile(const fs::path& file) {
    std::string bytes;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        ADD_FAILURE() << "cannot open " << file << ": errno " << errno;
        return bytes;
    }
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(got, 0) << "reading " << file << ": errno " << errno;
    ::close(descriptor);
    return bytes;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
    ASSERT_GE(descriptor, 0) << "cannot create " << file << ": errno " << errno;
    ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::fsync(descriptor), 0);
    ::close(descriptor);
}

// 0 for a save that returned, the code of the EInOutError otherwise; -1 for anything else
// thrown.
int SaveCode(const fs::path& file, const std::string& record) {
    try {
        AppendToResultsFile(file, record);
        return 0;
    } catch (const EInOutError& error) {
        return error.ErrorCode();
    } catch (...) {
        return -1;
    }
}

// A record as Save writes it, 99 characters, whose name field says who saved it and which
// of its saves it was.
std::string Record(int writer, int serial) {
    char name[32];
    std::snprintf(name, sizeof name, "W%02d #%06d", writer, serial);
    char record[128];
    std::snprintf(record, sizeof record,
                  "15.12.2026  %-25s  OD  K1=43,00  K2=43,00  L=23,00  A=118,20  IOL: 22,50  "
                  "-0,40",
                  name);
    return record;
}

using RecordId = std::pair<int, int>;

// The writer and serial of a line that is exactly one whole record, or nothing.
std::optional<RecordId> ParseRecord(const std::string& line) {
    int writer = 0;
    int serial = 0;
    if (std::sscanf(line.c_str(), "15.12.2026  W%2d #%6d", &writer, &serial) != 2 ||
        line != Record(writer, serial)) {
        return std::nullopt;
    }
    return RecordId{writer, serial};
}

// What the results file holds, judged line by line against the saves that were made.
struct FileCheck {
    std::size_t nulBytes = 0;
    std::size_t tornLines = 0;      // not one whole record, or a bare CR or LF inside
    bool endsWithLineEnd = true;    // the last line has its CR LF
    std::map<RecordId, int> copies; // how often each whole record is there
};

FileCheck CheckFile(const std::string& bytes) {
    FileCheck check;
    check.nulBytes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            check.endsWithLineEnd = false;
            ++check.tornLines;
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        if (const std::optional<RecordId> id = ParseRecord(line)) {
            ++check.copies[*id];
        } else {
            ++check.tornLines;
        }
        start = end + 2;
    }
    return check;
}

// The outcome of every save of the writers: code by record.
using Outcomes = std::map<RecordId, int>;

// Saves as one workstation would, until the deadline or until stop says so, and returns
// "serial code" per save, one a line.
std::string SaveUntil(const fs::path& file, int writer, Clock::time_point deadline,
                      const std::function<bool(int)>& stopAfter = {}) {
    std::string report;
    for (int serial = 1; Clock::now() < deadline; ++serial) {
        const int code = SaveCode(file, Record(writer, serial));
        report += std::to_string(serial) + " " + std::to_string(code) + "\n";
        if (stopAfter && stopAfter(code)) {
            break;
        }
    }
    return report;
}

void AddOutcomes(Outcomes& outcomes, int writer, const std::string& report) {
    std::istringstream lines(report);
    int serial = 0;
    int code = 0;
    while (lines >> serial >> code) {
        outcomes[{writer, serial}] = code;
    }
}

// Counts what the writers were told and what the file holds, prints them, and checks that
// every acknowledged record is there exactly once and whole, and nothing else but whole
// records of saves that may have landed.
struct Tally {
    int saved = 0;
    int refused = 0; // 32: another workstation holds the file
    int diskFull = 0;
    std::map<int, int> others;
    int lost = 0;          // acknowledged, not in the file
    int duplicated = 0;    // in the file more than once
    int landedRefused = 0; // in the file although refused as held by another
    int landedFailed = 0;  // in the file although reported failed otherwise
};

Tally Judge(const std::string& label, const Outcomes& outcomes, const std::string& bytes) {
    const FileCheck check = CheckFile(bytes);
    Tally tally;
    for (const auto& [id, code] : outcomes) {
        const auto found = check.copies.find(id);
        const int copies = found == check.copies.end() ? 0 : found->second;
        if (copies > 1) {
            ++tally.duplicated;
        }
        switch (code) {
        case 0:
            ++tally.saved;
            tally.lost += copies == 0 ? 1 : 0;
            break;
        case 32:
            ++tally.refused;
            tally.landedRefused += copies > 0 ? 1 : 0;
            break;
        case 101:
            ++tally.diskFull;
            tally.landedFailed += copies > 0 ? 1 : 0;
            break;
        default:
            ++tally.others[code];
            tally.landedFailed += copies > 0 ? 1 : 0;
            break;
        }
    }
    int strangers = 0; // whole records that no writer made
    for (const auto& [id, copies] : check.copies) {
        strangers += outcomes.count(id) == 0 ? copies : 0;
    }
    std::string others;
    for (const auto& [code, count] : tally.others) {
        others += " " + std::to_string(count) + "x" + std::to_string(code);
    }
    std::printf("[netshare] %s: %d saved, %d refused (32), %d disk full (101), other "
                "errors:%s; in the file: %d lost, %d duplicated, %zu torn lines, %zu NUL "
                "bytes, %d refused but there, %d failed but there, %s\n",
                label.c_str(), tally.saved, tally.refused, tally.diskFull,
                others.empty() ? " none" : others.c_str(), tally.lost, tally.duplicated,
                check.tornLines, check.nulBytes, tally.landedRefused, tally.landedFailed,
                check.endsWithLineEnd ? "ends with CR LF" : "last line without CR LF");
    std::fflush(stdout);

    EXPECT_EQ(check.nulBytes, 0U) << label;
    EXPECT_EQ(check.tornLines, 0U) << label;
    EXPECT_TRUE(check.endsWithLineEnd) << label;
    EXPECT_EQ(tally.lost, 0) << label << ": acknowledged records missing from the file";
    EXPECT_EQ(tally.duplicated, 0) << label;
    EXPECT_EQ(strangers, 0) << label;
    EXPECT_EQ(tally.landedRefused, 0) << label << ": a save refused as held wrote its record";
    return tally;
}

int SoakSeconds() {
    const char* value = std::getenv("KELVORIN_NETSHARE_SOAK_SECONDS");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : 15;
}

// The protocols; each has a share mounted twice, KELVORIN_NETSHARE_<name>_A and _B.
const char* const kProtocols[] = {"NFS3", "NFS42", "SMB3"};

struct SoakCase {
    std::string name;
    std::string protocol;
    int processes;
};

class SoakTest : public testing::TestWithParam<SoakCase> {};

// Workstations saving side by side for a while, half of them through each mount: every
// save that was acknowledged is in the file exactly once, whole, with its CR LF.
TEST_P(SoakTest, EveryAcknowledgedRecordOnceAndWhole) {
    const SoakCase& c = GetParam();
    REQUIRE_MOUNT(a, c.protocol + "_A");
    REQUIRE_MOUNT(b, c.protocol + "_B");
    const std::string name = "soak-" + c.name + ".txt";
    fs::remove(*a / name);

    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(SoakSeconds());
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int writer = 0; writer < c.processes; ++writer) {
        const fs::path file = (writer % 2 == 0 ? *a : *b) / name;
        writers.push_back(std::make_unique<ChildProcess>(
            [file, writer, deadline] { return SaveUntil(file, writer, deadline); }));
    }
    Outcomes outcomes;
    for (int writer = 0; writer < c.processes; ++writer) {
        AddOutcomes(outcomes, writer, writers[static_cast<std::size_t>(writer)]->Report());
    }
    const Tally tally = Judge("soak " + c.protocol + ", " + std::to_string(c.processes) +
                                  " processes, " + std::to_string(SoakSeconds()) + " s",
                              outcomes, ReadFile(*a / name));
    EXPECT_GT(tally.saved, 0);
    // Both servers answer throughout: a busy share is no network failure, nor anything but
    // another workstation holding the file.
    EXPECT_TRUE(tally.others.empty()) << "saves failed on a healthy share";
}

std::vector<SoakCase> SoakCases() {
    std::vector<SoakCase> cases;
    for (const char* protocol : kProtocols) {
        for (const int processes : {2, 8}) {
            cases.push_back({std::string(protocol) + "_" + std::to_string(processes) + "_processes",
                             protocol, processes});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, SoakTest, testing::ValuesIn(SoakCases()), CaseName());

enum class LockKind { OpenFileDescription, Flock };

struct LockCase {
    std::string name;
    std::string protocol;
    LockKind kind;
    // The lock is held through the mount the save goes through: another program on the same
    // workstation. The save itself holds an open file description lock and a flock, which
    // NFS turns into one lock at the server and SMB into byte-range locks: they must not
    // keep each other out, nor let the other program in.
    bool sameMount = false;
};

class HeldLockTest : public testing::TestWithParam<LockCase> {};

// Another workstation (or another program on this one) locks the whole file: the save is
// refused as the sharing error and writes nothing; once the lock is gone the next save goes
// in.
TEST_P(HeldLockTest, SaveRefusedWhileAnotherMountHoldsTheLock) {
    const LockCase& c = GetParam();
    REQUIRE_MOUNT(a, c.protocol + "_A");
    REQUIRE_MOUNT(other, c.protocol + "_B");
    const fs::path b = c.sameMount ? *a : *other;
    const std::string name = "held-" + c.name + ".txt";
    const std::string before = Record(90, 1) + "\r\n";
    WriteFile(*a / name, before);

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const fs::path locked = *a / name;
    const LockKind kind = c.kind;
    auto holder = std::make_unique<ChildProcess>([&] {
        ::close(ready[0]);
        ::close(release[1]);
        const int descriptor = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
        int result = -1;
        if (descriptor >= 0 && kind == LockKind::OpenFileDescription) {
            struct flock whole = {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            result = ::fcntl(descriptor, F_OFD_SETLK, &whole);
        } else if (descriptor >= 0) {
            result = ::flock(descriptor, LOCK_EX | LOCK_NB);
        }
        std::string taken = result == 0 ? "locked" : "errno " + std::to_string(errno);
        static_cast<void>(::write(ready[1], "x", 1));
        char byte = 0;
        static_cast<void>(::read(release[0], &byte, 1)); // until the parent closes it
        return taken;
    });
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    const bool holding = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!holding) {
        ::close(release[1]);
        FAIL() << "the process that locks ended early: " << holder->Report();
    }

    const Clock::time_point start = Clock::now();
    const int code = SaveCode(b / name, Record(91, 1));
    const double seconds = SecondsSince(start);
    ::close(release[1]);
    const std::string taken = holder->Report();
    // Read once the lock is gone: an SMB server refuses to read a range locked by another.
    const std::string after = ReadFile(b / name);
    std::printf("[netshare] held lock %s: holder %s; save through the %s mount: code %d "
                "after %.2f s, %s\n",
                c.name.c_str(), taken.c_str(), c.sameMount ? "same" : "other", code, seconds,
                after == before ? "file unchanged" : "file changed");
    std::fflush(stdout);
    ASSERT_EQ(taken, "locked");
    EXPECT_EQ(code, 32);
    EXPECT_EQ(after, before);
    // A save waits a little for another workstation, never long.
    EXPECT_LT(seconds, 5.0);

    EXPECT_EQ(SaveCode(b / name, Record(91, 2)), 0) << "after the lock was released";
    EXPECT_EQ(ReadFile(*a / name), before + Record(91, 2) + "\r\n");
}

std::vector<LockCase> LockCases() {
    std::vector<LockCase> cases;
    for (const char* protocol : kProtocols) {
        cases.push_back(
            {std::string(protocol) + "_ofd_lock", protocol, LockKind::OpenFileDescription});
        cases.push_back({std::string(protocol) + "_flock", protocol, LockKind::Flock});
        cases.push_back({std::string(protocol) + "_ofd_lock_same_mount", protocol,
                         LockKind::OpenFileDescription, true});
        cases.push_back(
            {std::string(protocol) + "_flock_same_mount", protocol, LockKind::Flock, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, HeldLockTest, testing::ValuesIn(LockCases()), CaseName());

// Names a case of a table of plain texts after its text.
struct ParamText {
    std::string operator()(const testing::TestParamInfo<std::string>& row) const {
        return row.param;
    }
};

class CreatedAtOnceTest : public testing::TestWithParam<std::string> {};

// Workstations that all save at one moment into a share that holds no log yet: one makes
// it, the others open what it made. An SMB client answered for a while that the name it
// had just been refused to create did not exist, and those saves were told «File access
// denied.» on a healthy share.
TEST_P(CreatedAtOnceTest, EverySaveLandsOrMeetsTheLock) {
    REQUIRE_MOUNT(a, GetParam() + "_A");
    REQUIRE_MOUNT(b, GetParam() + "_B");
    const std::string name = "created-at-once.txt";
    constexpr int kRounds = 10;
    constexpr int kWorkstations = 8;
    std::map<int, int> codes;
    int landed = 0;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove(*a / name);
        const Clock::time_point start = Clock::now() + std::chrono::milliseconds(300);
        std::vector<std::unique_ptr<ChildProcess>> savers;
        for (int writer = 0; writer < kWorkstations; ++writer) {
            const fs::path file = (writer % 2 == 0 ? *a : *b) / name;
            savers.push_back(std::make_unique<ChildProcess>([file, writer, round, start] {
                std::this_thread::sleep_until(start);
                return std::to_string(SaveCode(file, Record(writer, round)));
            }));
        }
        Outcomes outcomes;
        for (int writer = 0; writer < kWorkstations; ++writer) {
            const int code = std::atoi(savers[static_cast<std::size_t>(writer)]->Report().c_str());
            ++codes[code];
            outcomes[{writer, round}] = code;
        }
        const FileCheck check = CheckFile(ReadFile(*a / name));
        for (const auto& [id, code] : outcomes) {
            landed += code == 0 && check.copies.count(id) == 1 ? 1 : 0;
        }
    }
    std::string told;
    for (const auto& [code, count] : codes) {
        told += " " + std::to_string(count) + "x" + std::to_string(code);
    }
    std::printf("[netshare] %d workstations at once into a missing log, %s, %d rounds: codes%s; "
                "%d saved and there\n",
                kWorkstations, GetParam().c_str(), kRounds, told.c_str(), landed);
    std::fflush(stdout);
    EXPECT_EQ(codes[0] + codes[32], kRounds * kWorkstations) << told;
    EXPECT_EQ(landed, codes[0]);
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, CreatedAtOnceTest, testing::Values("NFS3", "NFS42", "SMB3"),
                         ParamText());

struct UnsafeCase {
    std::string name; // the mount, KELVORIN_NETSHARE_UNSAFE_<name>
    std::string told; // code and text of the refusal
};

class UnsafeMountTest : public testing::TestWithParam<UnsafeCase> {};

// A share mounted so that locks stay on the client cannot keep two workstations apart, an
// SMB client that keeps the file's data writes it back over other workstations' records
// (Linux 6.12), and one that holds a lease grants locks without the server: the save is
// refused with an error that names the cause and writes nothing.
TEST_P(UnsafeMountTest, SaveRefusedAndNothingWritten) {
    REQUIRE_MOUNT(mount, "UNSAFE_" + GetParam().name);
    const fs::path file = *mount / ("unsafe-" + GetParam().name + ".txt");
    const std::string before = Record(92, 1) + "\r\n";
    WriteFile(file, before);

    std::string outcome = "saved";
    try {
        AppendToResultsFile(file, Record(92, 2));
    } catch (const EInOutError& error) {
        outcome = std::to_string(error.ErrorCode()) + " " + error.what();
    }
    const std::string after = ReadFile(file);
    std::printf("[netshare] unsafe mount %s: %s, %s\n", GetParam().name.c_str(), outcome.c_str(),
                after == before ? "file unchanged" : "file changed");
    std::fflush(stdout);
    EXPECT_EQ(outcome, GetParam().told);
    EXPECT_EQ(after, before);
}

const std::string kLocksStayLocal = "50 Network share mounted without file locking";
const std::string kSmbKeepsTheFile = "50 Network share mounted without cache=none,nolease";

INSTANTIATE_TEST_SUITE_P(NetworkShares, UnsafeMountTest,
                         testing::Values(UnsafeCase{"NFS3_NOLOCK", kLocksStayLocal},
                                         UnsafeCase{"NFS3_LOCAL_LOCK_ALL", kLocksStayLocal},
                                         UnsafeCase{"SMB3_NOBRL", kLocksStayLocal},
                                         UnsafeCase{"SMB3_CACHE_STRICT", kSmbKeepsTheFile},
                                         UnsafeCase{"SMB3_LEASE", kSmbKeepsTheFile}),
                         CaseName());

// The options of the mount at the given point, as the mount table lists them.
std::string MountOptions(const fs::path& point) {
    std::string text = ReadFile("/proc/self/mountinfo");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" " + point.string() + " ") != std::string::npos) {
            return line.substr(line.rfind(' ') + 1);
        }
    }
    return "";
}

// NFS version 4 with local_lock=all: Linux 6.1 ignores the option and sends locks to the
// server, later kernels may keep them on the client. Whichever the kernel does, a save
// through that mount must never write while another workstation holds the lock: it meets
// the lock where locks reach the server, and is refused where they stay here.
TEST(NfsV4LocalLockTest, RefusedWhereLocksStayLocalMeetsTheLockOtherwise) {
    REQUIRE_MOUNT(local, "UNSAFE_NFS42_LOCAL_LOCK_ALL");
    REQUIRE_MOUNT(other, "NFS42_B");
    const std::string name = "v4-local-lock.txt";
    const std::string before = Record(93, 1) + "\r\n";
    WriteFile(*local / name, before);

    // Does a lock taken here keep out the other workstation? Two mounts are two files to
    // this kernel, so only the server can make the locks meet.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const int here = ::open((*local / name).c_str(), O_RDWR | O_CLOEXEC);
    const int otherWorkstation = ::open((*other / name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(here, 0);
    ASSERT_GE(otherWorkstation, 0);
    ASSERT_EQ(::fcntl(here, F_OFD_SETLK, &whole), 0);
    const bool locksReachServer = ::fcntl(otherWorkstation, F_OFD_SETLK, &whole) != 0;
    ::close(here);
    ::close(otherWorkstation);

    const int heldElsewhere = ::open((*other / name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::fcntl(heldElsewhere, F_OFD_SETLK, &whole), 0);
    const int whileHeld = SaveCode(*local / name, Record(93, 2));
    ::close(heldElsewhere);
    const int afterwards = SaveCode(*local / name, Record(93, 3));
    std::printf("[netshare] NFSv4.2 with local_lock=all (%s): locks %s; save while another "
                "workstation holds the lock: code %d; afterwards: code %d\n",
                MountOptions(*local).c_str(),
                locksReachServer ? "reach the server" : "stay on this workstation", whileHeld,
                afterwards);
    std::fflush(stdout);
    EXPECT_EQ(whileHeld, locksReachServer ? 32 : 50);
    EXPECT_EQ(afterwards, locksReachServer ? 0 : 50);
    EXPECT_EQ(ReadFile(*local / name), locksReachServer ? before + Record(93, 3) + "\r\n" : before);
}

class EndMovedBackTest : public testing::TestWithParam<std::string> {};

// Another workstation cuts the log back (as a save does after a failed write) while this
// workstation has it open for writing: an SMB client then goes on believing in the longer
// file, and an append would land after a gap of NUL bytes. A save either lands right after
// the server's last byte or reports the network error having written nothing; the next save,
// once the file is closed here, lands.
TEST_P(EndMovedBackTest, SaveLandsAtTheServersEndOrWritesNothing) {
    const std::string& protocol = GetParam();
    REQUIRE_MOUNT(a, protocol + "_A");
    REQUIRE_MOUNT(b, protocol + "_B");
    const std::string name = "moved-back-" + protocol + ".txt";
    const std::string kept = Record(97, 1) + "\r\n";
    WriteFile(*a / name, kept + Record(97, 2) + "\r\n");

    const int heldOpen = ::open((*a / name).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(heldOpen, 0);
    std::string pieceRead(16, '\0'); // this workstation reads the file, as a client caches it
    ASSERT_GT(::pread(heldOpen, pieceRead.data(), pieceRead.size(), 0), 0);
    ASSERT_EQ(::truncate((*b / name).c_str(), static_cast<off_t>(kept.size())), 0);
    const int code = SaveCode(*a / name, Record(98, 1));
    ::close(heldOpen);
    const std::string afterFirst = ReadFile(*b / name);
    // The file closed here, a workstation's next save.
    int next = -1;
    const Clock::time_point start = Clock::now();
    while ((next = SaveCode(*a / name, Record(98, 2))) != 0 && SecondsSince(start) < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const std::string bytes = ReadFile(*b / name);
    const FileCheck check = CheckFile(bytes);
    std::printf("[netshare] end moved back by another workstation, %s: save code %d (%s), "
                "next save code %d after %.1f s; %zu NUL bytes, %zu torn lines\n",
                protocol.c_str(), code,
                afterFirst == kept + Record(98, 1) + "\r\n" ? "landed at the server's end"
                : afterFirst == kept                        ? "nothing written"
                                                            : "file spoilt",
                next, SecondsSince(start), check.nulBytes, check.tornLines);
    std::fflush(stdout);
    EXPECT_TRUE(code == 0 || code == 59) << code;
    EXPECT_EQ(afterFirst, code == 0 ? kept + Record(98, 1) + "\r\n" : kept);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(check.nulBytes, 0U);
    EXPECT_EQ(check.tornLines, 0U);
    EXPECT_EQ(check.copies.count({98, 2}), 1U);
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, EndMovedBackTest, testing::Values("NFS3", "NFS42", "SMB3"),
                         ParamText());

class RemovedElsewhereTest : public testing::TestWithParam<std::string> {};

// Another workstation removes the log while this one still has it open. This workstation
// trusts its picture of the folder for a while and still finds the name, and once its
// picture of the file runs out the server describes the removed file, kept for the open
// handle, with no name left (NFSv4). The save then makes the new log and lands in it.
TEST_P(RemovedElsewhereTest, SaveMakesTheNewLog) {
    const std::string& protocol = GetParam();
    REQUIRE_MOUNT(a, protocol + "_A");
    REQUIRE_MOUNT(b, protocol + "_B");
    const std::string name = "removed-" + protocol + ".txt";
    WriteFile(*a / name, Record(99, 1) + "\r\n");
    const int heldOpen = ::open((*b / name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(heldOpen, 0);
    struct stat seen = {};
    ASSERT_EQ(::stat((*b / name).c_str(), &seen), 0);
    ASSERT_TRUE(fs::remove(*a / name));
    // Longer than the client trusts a file's attributes (three seconds by default), shorter
    // than it trusts a folder's. The save is the first to look again.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const int code = SaveCode(*b / name, Record(99, 2));
    ::close(heldOpen);
    const std::string bytes = ReadFile(*b / name);
    std::printf("[netshare] log removed elsewhere while open here, %s: save code %d; the new "
                "log %s\n",
                protocol.c_str(), code,
                bytes == Record(99, 2) + "\r\n" ? "holds the record" : "does not hold it");
    std::fflush(stdout);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bytes, Record(99, 2) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, RemovedElsewhereTest, testing::Values("NFS3", "NFS42"),
                         ParamText());

// "uid:gid" of a user that the virtual machine names in KELVORIN_NETSHARE_<name>.
std::optional<std::pair<uid_t, gid_t>> UserIds(const std::string& name) {
    const char* value = std::getenv(("KELVORIN_NETSHARE_" + name).c_str());
    unsigned uid = 0;
    unsigned gid = 0;
    if (value == nullptr || std::sscanf(value, "%u:%u", &uid, &gid) != 2) {
        return std::nullopt;
    }
    return std::pair<uid_t, gid_t>{uid, gid};
}

// The code of a save made by the given user, as its only group, in a process of its own;
// root's own when no user is given.
int SaveCodeAs(const std::optional<std::pair<uid_t, gid_t>>& user, const fs::path& file,
               const std::string& record) {
    ChildProcess child([&] {
        if (user) {
            const gid_t group = user->second;
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(user->first) != 0) {
                return std::string("cannot become ") + std::to_string(user->first);
            }
        }
        return std::to_string(SaveCode(file, record));
    });
    const std::string report = child.Report();
    return std::atoi(report.c_str()) == 0 && report != "0" ? -2 : std::atoi(report.c_str());
}

struct FstabCase {
    std::string name;
    std::string protocol;
    int rootCode; // root's save: refused where the server maps root to nobody
};

class FstabLineTest : public testing::TestWithParam<FstabCase> {};

// The man page's /etc/fstab line, mounted as written onto the log's folder as the man page
// has the server keep it: a member of the group kelvorin saves, a user outside it is refused,
// and root is refused or saves as the man page says.
TEST_P(FstabLineTest, MemberSavesOthersAsTheManPageSays) {
    const FstabCase& c = GetParam();
    REQUIRE_MOUNT(mount, "FSTAB_" + c.protocol);
    const auto member = UserIds("MEMBER");
    const auto outsider = UserIds("OUTSIDER");
    ASSERT_TRUE(member && outsider);
    const fs::path log = *mount / "Results.txt";
    // Read as the member: root may not read the log where the server squashes it. The NFS
    // lines mount one folder of the server, so the log may hold the other's records.
    const auto readAsMember = [&] {
        ChildProcess reader([&] {
            const gid_t group = member->second;
            return ::setgroups(1, &group) == 0 && ::setgid(group) == 0 &&
                           ::setuid(member->first) == 0
                       ? ReadFile(log)
                       : std::string("cannot become the member");
        });
        return reader.Report();
    };
    const std::string before = readAsMember();

    const int first = SaveCodeAs(member, log, Record(99, 1));
    const int second = SaveCodeAs(member, log, Record(99, 2));
    const int outside = SaveCodeAs(outsider, log, Record(99, 3));
    const int root = SaveCodeAs(std::nullopt, log, Record(99, 4));
    const std::string bytes = readAsMember();
    std::printf("[netshare] man page's fstab line, %s: member saves: codes %d and %d; user "
                "outside the group: code %d; root: code %d; %zu bytes in the log\n",
                c.protocol.c_str(), first, second, outside, root, bytes.size());
    std::fflush(stdout);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(outside, 5);
    EXPECT_EQ(root, c.rootCode);
    std::string expected = before + Record(99, 1) + "\r\n" + Record(99, 2) + "\r\n";
    if (c.rootCode == 0) {
        expected += Record(99, 4) + "\r\n";
    }
    EXPECT_EQ(bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, FstabLineTest,
                         testing::Values(FstabCase{"NFS3_root_squashed", "NFS3", 5},
                                         FstabCase{"NFS42_root_squashed", "NFS42", 5},
                                         FstabCase{"SMB3_as_the_credentials_user", "SMB3", 0}),
                         CaseName());

// Fills the share through the mount with one file, then gives back room for a few records.
// Returns false when the share did not fill.
bool FillLeavingRoom(const fs::path& filler, off_t room) {
    off_t stored = 0;
    bool full = false;
    // Smaller and smaller pieces, down to less than a block, so that no room is left. A write
    // over NFS or SMB may land in the client's cache first: the flush tells. Each piece has
    // a descriptor of its own, since an NFS client reports one failed write again at every
    // later write through the same open file.
    for (const std::size_t size : {std::size_t{1} << 16, std::size_t{4096}, std::size_t{256}}) {
        const std::string chunk(size, 'f');
        while (true) {
            const int descriptor =
                ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (descriptor < 0) {
                return false;
            }
            const bool fitted = ::write(descriptor, chunk.data(), chunk.size()) ==
                                    static_cast<ssize_t>(chunk.size()) &&
                                ::fdatasync(descriptor) == 0;
            full = full || (!fitted && (errno == ENOSPC || errno == EDQUOT));
            ::close(descriptor);
            if (!fitted) {
                // Drops the piece that did not fit.
                static_cast<void>(::truncate(filler.c_str(), stored));
                break;
            }
            stored += static_cast<off_t>(size);
        }
    }
    return full && ::truncate(filler.c_str(), std::max<off_t>(0, stored - room)) == 0;
}

// The room left on the share, as its server reports it.
unsigned long long FreeBytes(const fs::path& mount) {
    struct statfs status = {};
    if (::statfs(mount.c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<unsigned long long>(status.f_bavail) *
           static_cast<unsigned long long>(status.f_bsize);
}

class FullShareTest : public testing::TestWithParam<SoakCase> {};

// Workstations save into a share that runs full, half of them through each mount: they are
// told «Disk full», the file holds only whole records, each acknowledged one once, and no
// NUL byte; after room is made, the next save starts a line of its own.
TEST_P(FullShareTest, OnlyWholeLinesAndDiskFull) {
    const std::string& protocol = GetParam().protocol;
    const int processes = GetParam().processes;
    REQUIRE_MOUNT(a, protocol + "_FULL_A");
    REQUIRE_MOUNT(b, protocol + "_FULL_B");
    const std::string name = "full-" + GetParam().name + ".txt";
    fs::remove(*a / "filler");
    fs::remove(*a / name);
    WriteFile(*a / name, Record(93, 0) + "\r\n");
    ASSERT_TRUE(FillLeavingRoom(*a / "filler", 3000));
    std::printf("[netshare] full share %s: %llu bytes free after filling\n", protocol.c_str(),
                FreeBytes(*a));

    // Each saves until the share has told it three times running that it is full.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int writer = 0; writer < processes; ++writer) {
        const fs::path file = (writer % 2 == 0 ? *a : *b) / name;
        writers.push_back(std::make_unique<ChildProcess>([file, writer, deadline] {
            int fullInARow = 0;
            return SaveUntil(file, writer, deadline, [&fullInARow](int code) {
                // A refusal because the other holds the file says nothing about the room.
                if (code == 101 || code == 0) {
                    fullInARow = code == 101 ? fullInARow + 1 : 0;
                }
                return fullInARow == 3;
            });
        }));
    }
    Outcomes outcomes;
    outcomes[{93, 0}] = 0;
    for (int writer = 0; writer < processes; ++writer) {
        AddOutcomes(outcomes, writer, writers[static_cast<std::size_t>(writer)]->Report());
    }
    const Tally tally =
        Judge("full share " + protocol + ", " + std::to_string(processes) + " processes", outcomes,
              ReadFile(*a / name));
    EXPECT_GT(tally.diskFull, 0);

    fs::remove(*a / "filler");
    // The room that removing the filler gives back can reach a save a moment later (seen on
    // NFSv3 with the machine on two cores): "Disk full" is tried again for a while.
    int afterRoom = -1;
    const Clock::time_point roomMade = Clock::now();
    while ((afterRoom = SaveCode(*b / name, Record(94, 1))) == 101 && SecondsSince(roomMade) < 15) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(afterRoom, 0) << "after room was made";
    const std::string bytes = ReadFile(*a / name);
    const std::string last = Record(94, 1) + "\r\n";
    EXPECT_EQ(CheckFile(bytes).tornLines, 0U);
    EXPECT_EQ(CheckFile(bytes).nulBytes, 0U);
    ASSERT_GE(bytes.size(), last.size());
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    fs::remove(*a / name);
}

std::vector<SoakCase> FullShareCases() {
    std::vector<SoakCase> cases;
    for (const char* protocol : kProtocols) {
        for (const int processes : {2, 4}) {
            cases.push_back({std::string(protocol) + "_" + std::to_string(processes) + "_processes",
                             protocol, processes});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, FullShareTest, testing::ValuesIn(FullShareCases()),
                         CaseName());

// Whether the server behind the mount answers: statfs always asks it.
bool ServerAnswers(const fs::path& mount) {
    struct statfs status = {};
    return ::statfs(mount.c_str(), &status) == 0;
}

class SoftMountTest : public testing::TestWithParam<std::string> {};

// A soft mount whose server goes away: the save gives up with the network error within a
// bound instead of waiting for the server, and the first save after the server is back goes
// in. It stops the server of every NFS share for a while, so it runs last (suites run in the
// order they are defined here).
TEST_P(SoftMountTest, ServerAwayGivesNetworkErrorAndBackSaves) {
    REQUIRE_MOUNT(mount, GetParam());
    const char* stop = std::getenv("KELVORIN_NETSHARE_SOFT_STOP");
    const char* start = std::getenv("KELVORIN_NETSHARE_SOFT_START");
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(start, nullptr);
    const fs::path file = *mount / ("soft-" + GetParam() + ".txt");
    fs::remove(file);
    ASSERT_EQ(SaveCode(file, Record(95, 1)), 0);

    ASSERT_EQ(std::system(stop), 0);
    Clock::time_point began = Clock::now();
    const int away = SaveCode(file, Record(95, 2));
    const double awaySeconds = SecondsSince(began);
    ASSERT_EQ(std::system(start), 0);
    began = Clock::now();
    while (!ServerAnswers(*mount) && SecondsSince(began) < 60) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const double backSeconds = SecondsSince(began);
    began = Clock::now();
    const int back = SaveCode(file, Record(95, 3));
    const double saveSeconds = SecondsSince(began);
    std::printf("[netshare] soft mount, server away: code %d after %.1f s; server answers "
                "again after %.1f s; next save: code %d after %.1f s\n",
                away, awaySeconds, backSeconds, back, saveSeconds);
    std::fflush(stdout);

    EXPECT_EQ(away, 59);
    EXPECT_LT(awaySeconds, 30.0);
    EXPECT_EQ(back, 0);
    const std::string bytes = ReadFile(file);
    const FileCheck check = CheckFile(bytes);
    EXPECT_EQ(check.tornLines, 0U);
    EXPECT_EQ(check.nulBytes, 0U);
    EXPECT_EQ(check.copies.count({95, 1}), 1U);
    EXPECT_EQ(check.copies.count({95, 3}), 1U);
}

INSTANTIATE_TEST_SUITE_P(NetworkShares, SoftMountTest, testing::Values("SOFT", "SOFT_NFS42"),
                         ParamText());

} // namespace
} // namespace kelvorin
