#include "printing/printing_module_loader.h"

#include "base/errors.h"
#include "printing/checked_module.h"

#include <mutex>
#include <utility>

namespace kelvorin {

namespace {

// The module's printing support once it has been loaded; until then every query tries to
// load it and, failing, says why.
class ModulePrinterBackend : public PrinterBackend {
public:
    ModulePrinterBackend(std::string folder, const PrintingModuleRecord& expected)
        : folder_(std::move(folder))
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
        const ModuleEntry entry = LoadModuleEntry(folder_, kMakePrinterBackendEntry, expected_);
        if (entry.function == nullptr) {
            throw EPrinter("The printing support could not be loaded: " + entry.failure);
        }
        // POSIX lets a function's address make the trip through void*.
        const auto make = reinterpret_cast<MakePrinterBackendFunction>(entry.function);
        std::unique_ptr<PrinterBackend> made(make());
        const std::lock_guard lock(mutex_);
        loaded_ = std::move(made);
        if (interrupted_) {
            loaded_->Interrupt();
        }
        return *loaded_;
    }

    const std::string folder_;
    const PrintingModuleRecord& expected_;
    std::mutex mutex_;
    std::unique_ptr<PrinterBackend> loaded_;
    bool interrupted_ = false;
};

} // namespace

std::unique_ptr<PrinterBackend> LoadPrintingModule(const std::string& folder,
                                                   const PrintingModuleRecord& expected) {
    return std::make_unique<ModulePrinterBackend>(folder, expected);
}

} // namespace kelvorin
