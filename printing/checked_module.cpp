#include "printing/checked_module.h"

#include "base/outside_words.h"
#include "base/sha256.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// The dynamic loader's reason, which names files and the libraries they ask for.
std::string LoaderError() {
    const char* text = dlerror();
    return text != nullptr ? OutsideWords(text) : "unknown error";
}

class File {
public:
    explicit File(int fd)
        : fd_(fd) {}
    ~File() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    File(File&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File& operator=(File&&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Why the open module file is not the one this program was built with, named shownPath in
// the reason; nothing when it is. Its size first, so that a file cut short or
// swollen is not read at all.
std::optional<std::string> Mismatch(int fd, const std::string& shownPath,
                                    const PrintingModuleRecord& expected) {
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        return shownPath + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return shownPath + " is not a file";
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size != expected.size) {
        return shownPath + " is damaged: " + std::to_string(size) + " bytes instead of " +
               std::to_string(expected.size);
    }
    std::string error;
    const std::optional<std::string> digest = DescriptorSha256Hex(fd, &error);
    if (!digest) {
        return shownPath + " cannot be read: " + error;
    }
    if (*digest != expected.sha256) {
        return shownPath + " is not the printing module built with this program";
    }
    return std::nullopt;
}

std::string FdName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The loader takes a library opened by a name that a library loaded earlier bears for that
// library, without opening the file: a module loaded (or kept, when it cannot be unloaded)
// through a descriptor of the same number would stand in for the file checked. A copy of
// fd whose name no loaded library bears; nothing when no such copy can be made.
std::optional<File> UnusedName(int fd) {
    int lowest = 0;
    for (int tries = 0; tries < 16; ++tries) {
        File copy(::fcntl(fd, F_DUPFD_CLOEXEC, lowest));
        if (copy.Fd() < 0) {
            return std::nullopt;
        }
        void* loaded = dlopen(FdName(copy.Fd()).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (loaded == nullptr) {
            return copy;
        }
        dlclose(loaded);
        lowest = copy.Fd() + 1;
    }
    return std::nullopt;
}

} // namespace

ModuleEntry LoadModuleEntry(const std::string& folder, const char* entry,
                            const PrintingModuleRecord& expected) {
    // By its full path, never by a bare name that the library search could find elsewhere.
    const std::string path = folder + '/' + kPrintingModuleFile;
    // The program's folder is named by whoever installed or copied it.
    const std::string shown = OutsideWords(path);
    const File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0) {
        const int error = errno;
        return {nullptr,
                error == ENOENT ? shown + " is missing" : shown + ": " + std::strerror(error)};
    }
    if (std::optional<std::string> mismatch = Mismatch(file.Fd(), shown, expected)) {
        return {nullptr, std::move(*mismatch)};
    }
    // The file just checked, through its open descriptor: not whatever may have taken
    // its name since.
    const std::optional<File> checked = UnusedName(file.Fd());
    if (!checked) {
        return {nullptr, shown + " cannot be loaded: no descriptor left"};
    }
    void* module = dlopen(FdName(checked->Fd()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return {nullptr, shown + ": " + LoaderError()};
    }
    dlerror();
    void* function = dlsym(module, entry);
    if (function == nullptr) {
        // Not the program's module: nothing of it is used, so it need not stay loaded.
        ModuleEntry refused{nullptr, shown + " has no entry " + entry + ": " + LoaderError()};
        dlclose(module);
        return refused;
    }
    return {function, {}};
}

} // namespace kelvorin
