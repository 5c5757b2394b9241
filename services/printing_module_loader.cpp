#include "services/printing_module_loader.h"

#include "base/errors.h"
#include "services/printing_module.h"

#include <dlfcn.h>

namespace kelvorin {

namespace {

// Printing support that is not there: every query says why.
class MissingPrinterBackend : public PrinterBackend {
public:
    explicit MissingPrinterBackend(std::string reason)
        : reason_(std::move(reason)) {}

    std::string DefaultPrinterName() override { Fail(); }
    std::vector<std::string> InstalledPrinterNames() override { Fail(); }
    std::unique_ptr<PrinterDevice> MakeDevice(const std::string&) override { Fail(); }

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

} // namespace

std::unique_ptr<PrinterBackend> LoadPrintingModule(const std::string& folder) {
    // By its full path, never by a bare name that the library search could find elsewhere.
    // Once it has made the printing support it is never unloaded: Qt's print support and
    // libcups keep state until the program ends.
    const std::string path = folder + '/' + kPrintingModuleFile;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return std::make_unique<MissingPrinterBackend>(LoaderError());
    }
    dlerror();
    void* entry = dlsym(module, kMakePrinterBackendEntry);
    if (entry == nullptr) {
        // Not the program's module: nothing of it is used, so it need not stay loaded.
        auto missing = std::make_unique<MissingPrinterBackend>(LoaderError());
        dlclose(module);
        return missing;
    }
    // POSIX lets a function's address make the trip through void*.
    const auto make = reinterpret_cast<MakePrinterBackendFunction>(entry);
    return std::unique_ptr<PrinterBackend>(make());
}

} // namespace kelvorin
