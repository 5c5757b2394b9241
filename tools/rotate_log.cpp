// kelvorin-rotate-log: archives the workstation's results log under a dated name and puts a
// new empty log in its place in one step, while members go on saving. For root; on a log
// that lies on a file server it says what to run on the server instead.

#include "log/rotate_log.h"
#include "log/file_system.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* kGroup = "kelvorin";
// A save holds the log's lock for the moment of one write and flush; one that keeps it for
// this long is stuck, and the rotation gives up rather than wait on it.
constexpr auto kLockDeadline = 10s;

void Usage(std::FILE* to) {
    std::fprintf(to, "usage: kelvorin-rotate-log [--folder FOLDER]\n"
                     "Archives FOLDER/Results.txt as FOLDER/Results-YYYY-MM-DD.txt and puts a "
                     "new empty log in its place\n"
                     "(FOLDER: " KELVORIN_LOG_DIR " unless given). Run as root.\n");
}

// "Results-2027-01-03", by the local date.
std::string ArchiveStem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "Results-%Y-%m-%d", &local);
    return text;
}

// A log on a share is rotated on the server, where renaming is the server's own file
// system's and the saves' locks meet this command's. Names the share as the mount gives it.
int OnShare(const std::string& folder) {
    const kelvorin::MountFacts mount = kelvorin::MountHolding(kelvorin::ReadMountTable(), folder);
    std::fprintf(stderr,
                 "kelvorin-rotate-log: %s is the share %s (%s): rotate the log on the server, "
                 "as root there: kelvorin-rotate-log --folder <the server's folder shared as "
                 "%s>\n",
                 folder.c_str(), mount.Source.c_str(), mount.Type.c_str(), mount.Source.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = KELVORIN_LOG_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (geteuid() != 0) {
        std::fprintf(stderr, "kelvorin-rotate-log: run it as root: the new log is root's\n");
        return 1;
    }
    if (kelvorin::OnNetworkShare(folder + "/Results.txt")) {
        return OnShare(folder);
    }
    const group* entry = getgrnam(kGroup);
    if (entry == nullptr) {
        std::fprintf(stderr,
                     "kelvorin-rotate-log: there is no group %s here: make it with the id the "
                     "clinic chose (addgroup --system --gid ID %s)\n",
                     kGroup, kGroup);
        return 1;
    }
    try {
        const kelvorin::Rotation rotation =
            kelvorin::RotateResultsLog(folder, ArchiveStem(), entry->gr_gid, kLockDeadline);
        std::printf("kelvorin-rotate-log: archived the log as %s; %s/Results.txt is a new empty "
                    "log, root:%s 0660%s\n",
                    rotation.Archive.c_str(), folder.c_str(), kGroup,
                    rotation.NewLogAppendOnly ? ", append-only"
                                              : " (not append-only, as the old log was not)");
        return 0;
    } catch (const kelvorin::RotationError& error) {
        std::fprintf(stderr, "kelvorin-rotate-log: %s\n", error.what());
        return 1;
    }
}
