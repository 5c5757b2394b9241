#include "printing/printing_module_loader.h"

#include "base/errors.h"
#include "base/outside_words.h"
#include "printing/printing_module.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <mutex>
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
    struct stat status {};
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    std::uint64_t read = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(read));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return shownPath + " cannot be read: " + std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(buffer, got));
        read += static_cast<std::uint64_t>(got);
    }
    if (read != size || hash.result().toHex() != QByteArray(expected.sha256)) {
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

// The printing support of the module in path, or why there is none.
struct Loaded {
    std::unique_ptr<PrinterBackend> backend;
    std::string failure;
};

Loaded Load(const std::string& path, const PrintingModuleRecord& expected) {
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
    // its name since. Once it has made the printing support it is never unloaded: libcups
    // and Qt's PDF writer keep state until the program ends.
    const std::optional<File> checked = UnusedName(file.Fd());
    if (!checked) {
        return {nullptr, shown + " cannot be loaded: no descriptor left"};
    }
    void* module = dlopen(FdName(checked->Fd()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return {nullptr, shown + ": " + LoaderError()};
    }
    dlerror();
    void* entry = dlsym(module, kMakePrinterBackendEntry);
    if (entry == nullptr) {
        // Not the program's module: nothing of it is used, so it need not stay loaded.
        Loaded refused{nullptr,
                       shown + " has no entry " + kMakePrinterBackendEntry + ": " + LoaderError()};
        dlclose(module);
        return refused;
    }
    // POSIX lets a function's address make the trip through void*.
    const auto make = reinterpret_cast<MakePrinterBackendFunction>(entry);
    return {std::unique_ptr<PrinterBackend>(make()), {}};
}

// The module's printing support once it has been loaded; until then every query tries to
// load it and, failing, says why.
class ModulePrinterBackend : public PrinterBackend {
public:
    ModulePrinterBackend(std::string path, const PrintingModuleRecord& expected)
        : path_(std::move(path))
        , expected_(expected) {}

    std::optional<std::string> DefaultPrinterName() override {
        return Support().DefaultPrinterName();
    }
    std::optional<std::vector<std::string>> InstalledPrinterNames() override {
        return Support().InstalledPrinterNames();
    }
    MadeDevice MakeDevice(const std::string& printerName) override {
        return Support().MakeDevice(printerName);
    }

    void Interrupt() override {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
        if (loaded_) {
            loaded_->Interrupt();
        }
    }

private:
    // Queries come from one thread at a time; Interrupt from any.
    PrinterBackend& Support() {
        {
            const std::lock_guard lock(mutex_);
            if (loaded_) {
                return *loaded_;
            }
        }
        Loaded load = Load(path_, expected_);
        if (!load.backend) {
            throw EPrinter("The printing support could not be loaded: " + load.failure);
        }
        const std::lock_guard lock(mutex_);
        loaded_ = std::move(load.backend);
        if (interrupted_) {
            loaded_->Interrupt();
        }
        return *loaded_;
    }

    const std::string path_;
    const PrintingModuleRecord& expected_;
    std::mutex mutex_;
    std::unique_ptr<PrinterBackend> loaded_;
    bool interrupted_ = false;
};

} // namespace

std::unique_ptr<PrinterBackend> LoadPrintingModule(const std::string& folder,
                                                   const PrintingModuleRecord& expected) {
    // By its full path, never by a bare name that the library search could find elsewhere.
    return std::make_unique<ModulePrinterBackend>(folder + '/' + kPrintingModuleFile, expected);
}

} // namespace kelvorin
