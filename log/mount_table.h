#pragma once

// The mount table as the kernel lists it for this process (/proc/self/mountinfo): which file
// system holds a file, from where, mounted where and with which options. It is the one place
// the table is read; the log's save and the installation check both ask it, so that they
// cannot read one mount two ways.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kelvorin {

// One mount of the table.
struct MountFacts {
    std::string Type;         // "ext4", "nfs4", ...
    std::string Source;       // "/dev/sda1", "server:/export"
    std::string Point;        // where it is mounted
    std::string SuperOptions; // the file system's own options: "rw,vers=3,nolock,..."
    bool ReadOnly = false;
    bool Found = false;
};

// The text of this process's mount table; empty when it cannot be read.
std::string ReadMountTable();

// The mount of a device in a mount table text such as ReadMountTable gives.
MountFacts MountOf(std::string_view mountTable, unsigned major, unsigned minor);

// The mount that holds an absolute path, by the longest mount point that contains it.
MountFacts MountHolding(std::string_view mountTable, const std::string& path);

// The mount of a device (a file's st_dev) in this process's mount table.
MountFacts MountOfDevice(dev_t device);

} // namespace kelvorin
