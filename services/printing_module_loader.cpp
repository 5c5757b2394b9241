#include "services/printing_module_loader.h"

#include "base/errors.h"
#include "services/printing_module.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <optional>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvorin {

namespace {

// Printing support that is not there: every query says why.
class MissingPrinterBackend : public PrinterBackend {
public:
    explicit MissingPrinterBackend(std::string reason)
        : reason_(std::move(reason)) {}

    std::optional<std::string> DefaultPrinterName() override { Fail(); }
    std::optional<std::vector<std::string>> InstalledPrinterNames() override { Fail(); }
    MadeDevice MakeDevice(const std::string&) override { Fail(); }

private:
    [[noreturn]] void Fail() const {
        throw EPrinter("The printing support could not be loaded: " + reason_);
    }

    std::string reason_;
};

std::string LoaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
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
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// Why the open module file is not the one this program was built with; nothing when it
// is. Its size first, so that a file cut short or swollen is not read at all.
std::optional<std::string> Mismatch(int fd, const std::string& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return path + " cannot be read: " + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return path + " is not a file";
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size != kBuiltPrintingModule.size) {
        return path + " is damaged: " + std::to_string(size) + " bytes instead of " +
               std::to_string(kBuiltPrintingModule.size);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    std::uint64_t read = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(read));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return path + " cannot be read: " + std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer, got));
        read += static_cast<std::uint64_t>(got);
    }
    if (read != size || hash.result().toHex() != QByteArray(kBuiltPrintingModule.sha256)) {
        return path + " is not the printing module built with this program";
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<PrinterBackend> LoadPrintingModule(const std::string& folder) {
    // By its full path, never by a bare name that the library search could find elsewhere.
    const std::string path = folder + '/' + kPrintingModuleFile;
    const File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd() < 0) {
        const int error = errno;
        return std::make_unique<MissingPrinterBackend>(
            error == ENOENT ? path + " is missing" : path + ": " + std::strerror(error));
    }
    if (const std::optional<std::string> mismatch = Mismatch(file.Fd(), path)) {
        return std::make_unique<MissingPrinterBackend>(*mismatch);
    }
    // The file just checked, through its open descriptor: not whatever may have taken
    // its name since. Once it has made the printing support it is never unloaded: libcups
    // and Qt's PDF writer keep state until the program ends.
    const std::string checked = "/proc/self/fd/" + std::to_string(file.Fd());
    void* module = dlopen(checked.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return std::make_unique<MissingPrinterBackend>(path + ": " + LoaderError());
    }
    dlerror();
    void* entry = dlsym(module, kMakePrinterBackendEntry);
    if (entry == nullptr) {
        // Not the program's module: nothing of it is used, so it need not stay loaded.
        auto missing = std::make_unique<MissingPrinterBackend>(
            path + " has no entry " + kMakePrinterBackendEntry + ": " + LoaderError());
        dlclose(module);
        return missing;
    }
    // POSIX lets a function's address make the trip through void*.
    const auto make = reinterpret_cast<MakePrinterBackendFunction>(entry);
    return std::unique_ptr<PrinterBackend>(make());
}

} // namespace kelvorin
