/*
 * Reads a named file or standard input whole into memory: ReadInputText opens and checks the path,
 * ReadAll then reads until the end, and a failure comes back as a phrase in Problem with Text
 * empty.
 */
#include "outcomes/input_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

InputText ReadAll(int descriptor) {
    InputText input;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got > 0) {
            input.Text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return input;
        } else if (errno != EINTR) {
            // Drops what was read so far, so half a file is not returned as a whole one; an
            // interrupted read does not come here but is tried again.
            return {{}, std::strerror(errno)};
        }
    }
}

} // namespace

InputText ReadInputText(const std::string& path) {
    if (path == "-") {
        return ReadAll(STDIN_FILENO);
    }
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {{}, std::strerror(errno)};
    }
    struct stat status = {};
    InputText input;
    // Asks the open descriptor, not the path, so that the file checked is the one read.
    if (fstat(descriptor, &status) != 0) {
        input.Problem = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        input.Problem = "it is a folder";
    } else if (!S_ISREG(status.st_mode)) {
        input.Problem = "not a regular file (a pipe or device is not read; use - for standard "
                        "input)";
    } else {
        input = ReadAll(descriptor);
    }
    close(descriptor);
    return input;
}

} // namespace kelvorin
