#include "verify/log_check.h"

#include "log/file_system.h"
#include "log/io_error_code.h"
#include "log/shared_folder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// Below this much free space the file system takes few saves more; below the lower figure
// Save will soon fail ("Disk full").
constexpr unsigned long long kFewMegabytes = 64ULL << 20;
constexpr unsigned long long kAlmostFull = 1ULL << 20;

std::string Reason(int error) {
    return std::strerror(error);
}

std::string Octal(mode_t mode) {
    std::array<char, 8> text{};
    // The mask drops the file type bits, so a regular file's 0100660 prints as 0660. Twelve bits
    // make at most four octal digits, which fit the buffer with the closing null.
    std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode & 07777));
    return text.data();
}

// The entry lies in storage that the next lookup may overwrite, so the name is returned as a copy.
// A user id without an entry, such as 1234, is shown as its number.
std::string UserName(uid_t uid) {
    if (const passwd* entry = getpwuid(uid)) {
        return entry->pw_name;
    }
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    if (const group* entry = getgrgid(gid)) {
        return entry->gr_name;
    }
    return std::to_string(gid);
}

// Where the log's group is not the group of that name here: the ids differ between this
// workstation and the machine that made the log (a file server's group, or the group made
// again with another id).
std::string GroupIdNote(gid_t gid, std::string_view groupName) {
    const group* entry = getgrnam(std::string(groupName).c_str());
    if (entry == nullptr || entry->gr_gid == gid) {
        return "";
    }
    return " (its group id is " + std::to_string(gid) + ", the group " + std::string(groupName) +
           " here is " + std::to_string(entry->gr_gid) +
           ": the id must be the same on every workstation and on the server)";
}

std::string Ownership(const struct stat& facts) {
    return UserName(facts.st_uid) + ":" + GroupName(facts.st_gid) + " " + Octal(facts.st_mode);
}

// The mount that holds the log's folder; Found is false where it cannot be told.
MountFacts FolderMount(const std::filesystem::path& folder) {
    struct stat facts = {};
    if (stat(folder.c_str(), &facts) != 0) {
        return {};
    }
    return MountOfDevice(facts.st_dev);
}

// The one step that mends a fault: a command for root on this workstation, or, for a log on
// a file server's share, what to set on the server, where the share's files are its own.
std::string Mend(const MountFacts& mount, const std::string& command, const std::string& onServer) {
    if (IsNetworkFileSystem(mount.Type)) {
        return "on the server: " + onServer + " in the folder shared as " + mount.Source;
    }
    return "as root: " + command;
}

// Whether this process carries the group, and whether the group file lists the user in it.
bool ProcessHasGroup(gid_t gid) {
    // The effective group is tested on its own, because getgroups may leave it out of its list.
    if (getegid() == gid) {
        return true;
    }
    // This call asks only for the number of groups. If it fails with -1, the vector stays empty,
    // the second call fails as well and the loop does not run, so the answer is no.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == gid) {
            return true;
        }
    }
    return false;
}

// The member list ends with a null pointer. It need not name a user who has the group as primary
// group.
bool GroupListsUser(const group& entry, const std::string& user) {
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (user == *member) {
            return true;
        }
    }
    return false;
}

// What an outsider must do to save, as the administrator reads it.
std::string JoinAdvice(std::string_view groupName, const MountFacts& mount) {
    const std::string user = UserName(geteuid());
    const group* entry = getgrnam(std::string(groupName).c_str());
    if (entry == nullptr) {
        return "the group " + std::string(groupName) +
               " does not exist: as root: addgroup --system --gid ID " + std::string(groupName) +
               " (ID: the group id of the clinic's other workstations and file server), then "
               "dpkg-reconfigure kelvorin";
    }
    if (ProcessHasGroup(entry->gr_gid)) {
        return user + " is in the group " + std::string(groupName) +
               ", but the log's permissions refuse it: " +
               Mend(mount, "dpkg-reconfigure kelvorin",
                    "chown root:" + std::string(groupName) +
                        " Results.txt && chmod 0660 Results.txt");
    }
    if (GroupListsUser(*entry, user)) {
        return user + " is in the group " + std::string(groupName) +
               " but this session is not: log in again";
    }
    return "add the user to the group " + std::string(groupName) + " (as root: adduser " + user +
           " " + std::string(groupName) + "), then log in again";
}

// Whether the log has the append-only attribute: 1 set, 0 not set, -1 unknown (the file
// system keeps none, or does not show it from here), with why in error.
int AppendOnlyState(const std::filesystem::path& log, std::string& error) {
    struct statx facts = {};
    if (statx(AT_FDCWD, log.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &facts) == 0 &&
        (facts.stx_attributes_mask & STATX_ATTR_APPEND) != 0) {
        return (facts.stx_attributes & STATX_ATTR_APPEND) != 0 ? 1 : 0;
    }
    // The file system does not report it through statx: ask the file itself, read-only and
    // without following a link or waiting on anything that is not a plain file.
    const int fd = open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "the log cannot be opened to read it: " + Reason(errno);
        return -1;
    }
    long flags = 0;
    const int got = ioctl(fd, FS_IOC_GETFLAGS, &flags);
    error = Reason(errno);
    close(fd);
    if (got != 0) {
        return -1;
    }
    return (flags & FS_APPEND_FL) != 0 ? 1 : 0;
}

// On a workstation's own disk the attribute keeps anyone from rewriting the log. A log that
// a file server shares must not have it: the NFS and Samba servers open the log for writing
// on a workstation's behalf in a way the attribute refuses, so every save would fail.
CheckLine AppendOnlyLine(const std::filesystem::path& log, const MountFacts& mount) {
    const std::string subject = "results log append-only";
    std::string error;
    const int state = AppendOnlyState(log, error);
    if (IsNetworkFileSystem(mount.Type)) {
        if (state == 1) {
            return {Verdict::Fail, subject,
                    "set on the server, which then refuses every save through the share: " +
                        Mend(mount, "", "chattr -a Results.txt")};
        }
        return {Verdict::Pass, subject,
                std::string(state == 0 ? "not set" : "not seen from here") +
                    ", as a log on a file server's share must not be (the server would refuse "
                    "saves into it)"};
    }
    if (state == 1) {
        return {Verdict::Pass, subject, "set (chattr +a): records can only be added"};
    }
    if (state == 0) {
        return {Verdict::Warn, subject,
                "not set: whoever may write the log may also rewrite it (as root: chattr +a " +
                    log.string() + ")"};
    }
    if (error.starts_with("the log cannot be opened")) {
        return {Verdict::Warn, subject, "unknown: " + error};
    }
    return {Verdict::Warn, subject,
            "not available: this file system keeps no such attribute (" + error + ")"};
}

CheckLine FileSystemLine(const std::filesystem::path& folder) {
    const std::string subject = "results log file system";
    struct stat facts = {};
    if (stat(folder.c_str(), &facts) != 0) {
        return {Verdict::Fail, subject, folder.string() + ": " + Reason(errno)};
    }
    return FileSystemVerdict(MountOfDevice(facts.st_dev), folder);
}

CheckLine FreeSpaceLine(const std::filesystem::path& folder) {
    const std::string subject = "results log free space";
    struct statvfs facts = {};
    if (statvfs(folder.c_str(), &facts) != 0) {
        return {Verdict::Warn, subject, "unknown: " + Reason(errno)};
    }
    const unsigned long long bytes =
        static_cast<unsigned long long>(facts.f_bavail) * facts.f_frsize;
    const std::string amount = std::to_string(bytes >> 20) + " MiB available to this user";
    if (bytes < kAlmostFull) {
        return {Verdict::Fail, subject, amount + ": saves will fail with \"Disk full\""};
    }
    if (bytes < kFewMegabytes) {
        return {Verdict::Warn, subject, amount + ": the file system is nearly full"};
    }
    return {Verdict::Pass, subject, amount};
}

// What must be done, as whom, before Save takes the log of another user than the folder's
// owner in a folder that others may write into: that file out of the folder (kept, since it
// may hold records), and the log made again by the folder's owner.
std::string StrangersLogAdvice(const std::filesystem::path& log, const std::string& logOwner,
                               const std::string& folderOwner, bool installed) {
    if (installed) {
        return "as root: mv " + log.string() + " /root/Results.txt." + logOwner +
               " && dpkg-reconfigure kelvorin";
    }
    return "as " + folderOwner + ": mv " + log.string() + " " + log.string() + "." + logOwner +
           " (" + folderOwner + "'s next save makes the log)";
}

CheckLine MayAppendLine(const std::filesystem::path& log, std::string_view groupName,
                        int reachError, const std::string& refusedBySave, const MountFacts& mount) {
    const std::string subject = "results log for this user";
    const std::string user = UserName(geteuid());
    if (!refusedBySave.empty()) {
        return {Verdict::Fail, subject,
                user + " may not append, so Save says \"File access denied.\": " + refusedBySave};
    }
    if (reachError == 0 &&
        faccessat(AT_FDCWD, log.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) {
        return {Verdict::Pass, subject, user + " may append (checked without writing)"};
    }
    const int error = reachError != 0 ? reachError : errno;
    if (error == EACCES || error == EPERM) {
        return {Verdict::Fail, subject,
                user + " may not append, so Save says \"File access denied.\": " +
                    JoinAdvice(groupName, mount)};
    }
    if (error == EROFS) {
        return {Verdict::Fail, subject, user + " may not append: the file system is read-only"};
    }
    if (error == ENOENT) {
        return {Verdict::Fail, subject,
                user + " may not append: " + Reason(error) + ": " +
                    Mend(mount, "dpkg-reconfigure kelvorin",
                         "install -m 0660 -o root -g " + std::string(groupName) +
                             " /dev/null Results.txt")};
    }
    return {Verdict::Fail, subject, user + " may not append: " + Reason(error)};
}

} // namespace

CheckLine FileSystemVerdict(const MountFacts& mount, const std::filesystem::path& folder) {
    const std::string subject = "results log file system";
    if (!mount.Found) {
        return {Verdict::Warn, subject, "unknown: no mount found for " + folder.string()};
    }
    const std::string where = mount.Type + " (" + mount.Source + " on " + mount.Point + ")";
    if (mount.ReadOnly) {
        return {Verdict::Fail, subject, where + ", mounted read-only: no save can succeed"};
    }
    switch (KindOfMount(mount)) {
    case FileSystemKind::ShareWithLocalLocks:
        return {Verdict::Fail, subject,
                where + ": a network share mounted so that its locks stay on this workstation"
                        " (nolock, local_lock= or nobrl): Save refuses it; mount it with locks "
                        "that reach the server (see kelvorin(1))"};
    case FileSystemKind::ShareCachedOnWorkstation:
        return {Verdict::Fail, subject,
                where +
                    ": an SMB share whose data or locks this workstation keeps in its cache, "
                    "where it may write over other workstations' records or save beside "
                    "them at once: Save refuses it (\"" +
                    kShareCachedMessage +
                    ".\"); mount it with cache=none,nolease (see kelvorin(1))"};
    case FileSystemKind::NetworkShare:
        return {Verdict::Pass, subject, where + ", a network share whose locks reach the server"};
    case FileSystemKind::NetworkOfUnknownLocking:
        return {Verdict::Warn, subject,
                where + ": a network file system whose locking this program does not know"};
    case FileSystemKind::Local:
        break;
    }
    return {Verdict::Pass, subject, where + ", local"};
}

LogPlace FindResultsLog(const std::filesystem::path& programFolder) {
    return FindLogPlace(programFolder / "Results.txt");
}

std::vector<CheckLine> CheckResultsLog(const LogPlace& place, std::string_view group,
                                       bool installed) {
    std::vector<CheckLine> lines;
    const std::filesystem::path& log = place.Log;
    if (place.Error != 0) {
        lines.push_back({Verdict::Fail, "results log",
                         place.Given.string() + " beside the program: " + Reason(place.Error)});
        return lines;
    }
    if (installed && !place.IsLink) {
        lines.push_back({Verdict::Fail, "results log",
                         place.Given.string() +
                             " beside the program is not the link to the workstation's log: "
                             "reinstall the package"});
        return lines;
    }

    struct stat facts = {};
    const int reachError = lstat(log.c_str(), &facts) == 0 ? 0 : errno;
    const std::filesystem::path folder = log.parent_path();
    struct stat folderFacts = {};
    const int folderError = stat(folder.c_str(), &folderFacts) == 0 ? 0 : errno;
    // Save's rule for a folder that others may write into: only the folder's owner's file is
    // the log there, and only the folder's owner makes it.
    const bool othersWrite = folderError == 0 && OthersMayWriteIn(folderFacts);
    const std::string folderOwner = folderError == 0 ? UserName(folderFacts.st_uid) : "";
    const bool strangersLog = reachError == 0 && othersWrite && S_ISREG(facts.st_mode) &&
                              !IsLogOfFolder(facts, folderFacts);
    std::string refusedBySave;
    const MountFacts mount = FolderMount(folder);
    const std::string groupText(group);
    // What stands in the log's place may hold records: kept, out of the folder.
    const std::string moveAway =
        Mend(mount, "mv " + log.string() + " /root/Results.txt.moved && dpkg-reconfigure kelvorin",
             "move Results.txt away, then install -m 0660 -o root -g " + groupText +
                 " /dev/null Results.txt");
    if (reachError == 0) {
        if (S_ISLNK(facts.st_mode)) {
            lines.push_back({Verdict::Fail, "results log file",
                             log.string() + " is a symbolic link: Save refuses it; " + moveAway});
        } else if (!S_ISREG(facts.st_mode)) {
            lines.push_back(
                {Verdict::Fail, "results log file",
                 log.string() + " is not a regular file: Save refuses it; " + moveAway});
        } else if (facts.st_nlink != 1) {
            lines.push_back({Verdict::Fail, "results log file",
                             log.string() + " has " + std::to_string(facts.st_nlink) +
                                 " hard links: Save refuses a log with more than one; " +
                                 moveAway});
        } else {
            lines.push_back({Verdict::Pass, "results log file",
                             log.string() + ": a regular file, one link, " +
                                 std::to_string(facts.st_size) + " bytes"});
        }
        if (strangersLog) {
            const std::string logOwner = UserName(facts.st_uid);
            refusedBySave = "the log is " + logOwner +
                            "'s, and in a folder that others may "
                            "write into Save takes only a log of the folder's owner, " +
                            folderOwner;
            lines.push_back(
                {Verdict::Fail, "results log owner and mode",
                 Ownership(facts) + ": " + logOwner +
                     "'s, not the folder owner's: Save refuses it, since anyone who may write "
                     "into the folder could have made it and may rewrite it; " +
                     StrangersLogAdvice(log, logOwner, folderOwner, installed)});
        } else {
            // As the package makes it: root's, and the group's to read and write, no one
            // else's. A program that was not installed keeps whatever log its own user made.
            const bool asInstalled = facts.st_uid == 0 && GroupName(facts.st_gid) == group &&
                                     (facts.st_mode & 07777) == 0660;
            lines.push_back({asInstalled || !installed ? Verdict::Pass : Verdict::Warn,
                             "results log owner and mode",
                             Ownership(facts) +
                                 (asInstalled || !installed
                                      ? ""
                                      : ": the package makes it root:" + groupText + " 0660" +
                                            GroupIdNote(facts.st_gid, group) + "; " +
                                            Mend(mount, "dpkg-reconfigure kelvorin",
                                                 "chown root:" + groupText +
                                                     " Results.txt && chmod 0660 Results.txt"))});
        }
        lines.push_back(AppendOnlyLine(log, mount));
    } else if (reachError == ENOENT && !place.IsLink) {
        // A program that was not installed keeps a log of its own, made by the first save.
        lines.push_back({Verdict::Warn, "results log file",
                         log.string() + " does not exist yet: the first save makes it"});
    } else if (reachError == ENOENT) {
        lines.push_back(
            {Verdict::Fail, "results log file",
             log.string() + " does not exist: " +
                 Mend(mount, "dpkg-reconfigure kelvorin",
                      "install -m 0660 -o root -g " + groupText + " /dev/null Results.txt")});
    } else {
        lines.push_back(
            {reachError == EACCES ? Verdict::Warn : Verdict::Fail, "results log file",
             log.string() + " cannot be looked at by this user: " + Reason(reachError)});
    }

    if (folderError != 0) {
        lines.push_back(
            {Verdict::Fail, "results log folder",
             folder.string() + ": " + Reason(folderError) + ": " +
                 Mend(mount, "dpkg-reconfigure kelvorin",
                      "mkdir the folder, then chown root:" + groupText + " . && chmod 3770 .")});
    } else {
        // A program that was not installed keeps its own log in its own folder. The sticky bit
        // keeps each member's file where it is: it guards the log only while the log is the
        // folder owner's.
        const bool sticky = (folderFacts.st_mode & S_ISVTX) != 0;
        std::string finding = folder.string() + ": " + Ownership(folderFacts);
        Verdict verdict = Verdict::Pass;
        if (strangersLog) {
            verdict = Verdict::Warn;
            finding += std::string(sticky ? ", sticky" : ", not sticky") +
                       ", but the log in it is " + UserName(facts.st_uid) +
                       "'s, who may rewrite it";
        } else if (sticky) {
            finding += ", sticky: no one may remove or replace another's file";
        } else if (installed) {
            verdict = Verdict::Warn;
            finding += ", not sticky: whoever may write in it may remove or replace the log; " +
                       Mend(mount, "dpkg-reconfigure kelvorin",
                            "chown root:" + groupText + " . && chmod 3770 .");
        }
        lines.push_back({verdict, "results log folder", finding});
        lines.push_back(FileSystemLine(folder));
        lines.push_back(FreeSpaceLine(folder));
    }

    if (reachError == ENOENT && !place.IsLink) {
        const bool ownersFolder = folderError == 0 && MayCreateLogIn(folderFacts, geteuid());
        const bool mayCreate =
            ownersFolder && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
        const std::string why =
            !ownersFolder && folderError == 0
                ? "others may write into the folder, and there only its owner, " + folderOwner +
                      ", makes the log"
                : Reason(folderError != 0 ? folderError : errno);
        lines.push_back(
            {mayCreate ? Verdict::Pass : Verdict::Fail, "results log for this user",
             UserName(geteuid()) + (mayCreate ? " may create it (checked without writing)"
                                              : " may not create it: " + why)});
    } else {
        lines.push_back(MayAppendLine(log, group, reachError, refusedBySave, mount));
    }
    return lines;
}

} // namespace kelvorin
