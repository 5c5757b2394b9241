#pragma once

// A stand-in for the system's printing support: a list of printers, a default, faults to
// switch on, and a record of every job sent. Tests keep the shared PrinterSystem and hand
// the backend to a TPrinter.

#include "base/errors.h"
#include "printing/printer.h"
#include "printing/printer_backend.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvorin::test {

struct PrintedJob {
    std::string printer;
    std::string documentName;
    QImage picture;
    QSize printedSize;
};

struct PrinterSystem {
    std::string defaultPrinter;
    std::vector<std::string> installed;
    int dpiX = 600;
    int dpiY = 600;

    // Faults.
    std::vector<std::string> printersWithoutDevice;
    bool jobsCannotStart = false;
    // How every job ends while set, as the print server would tell it; the page does not
    // reach the printer.
    std::optional<JobOutcome> jobFailure;
    // The print server gives no answer while set.
    bool serverSilent = false;
    // How long making a device keeps the caller waiting, as a slow server would.
    std::chrono::milliseconds deviceStall{0};
    // How long each look at a job keeps the printer object's thread, whatever Interrupt
    // says: a call that nothing cuts short, such as a name lookup that hangs.
    std::chrono::milliseconds lookStall{0};
    std::atomic<int> looksBegun{0};

    // What the server says of every job handed over, looked at from the printer object's
    // thread: set it under lookMutex once a job may be followed.
    std::mutex lookMutex;
    JobLook look{JobEnd::Printed, true, {}};
    std::vector<int> cancelled;
    // Jobs whose cancel the server refuses though it answers, as one just started again
    // refuses a job it has not taken up yet.
    std::vector<int> cancelRefused;

    // What happened.
    int installedListReads = 0;
    int devicesMade = 0;
    std::vector<PrintedJob> jobs;
    // What the printer object told the user after Print had returned.
    std::vector<std::string> reports;
};

class TestPrinterDevice : public PrinterDevice {
public:
    TestPrinterDevice(std::shared_ptr<PrinterSystem> system, std::string printer)
        : system_(std::move(system))
        , printer_(std::move(printer)) {}

    int DpiX() const override { return system_->dpiX; }
    int DpiY() const override { return system_->dpiY; }

    JobOutcome PrintPage(const std::string& documentName, const QImage& picture,
                         QSize printedSize) override {
        if (system_->jobsCannotStart) {
            return {JobEnd::NotStarted, {}};
        }
        if (system_->jobFailure) {
            return *system_->jobFailure;
        }
        system_->jobs.push_back({printer_, documentName, picture, printedSize});
        return {JobEnd::Queued, {}, static_cast<int>(system_->jobs.size())};
    }

    JobLook LookAt(int) override {
        ++system_->looksBegun;
        std::this_thread::sleep_for(system_->lookStall);
        const std::lock_guard lock(system_->lookMutex);
        return system_->look;
    }

    CancelResult Cancel(int job) override {
        const std::lock_guard lock(system_->lookMutex);
        if (!system_->look.answered) {
            return CancelResult::ServerSilent;
        }
        if (std::find(system_->cancelRefused.begin(), system_->cancelRefused.end(), job) !=
            system_->cancelRefused.end()) {
            return CancelResult::Refused;
        }
        system_->cancelled.push_back(job);
        return CancelResult::Done;
    }

private:
    std::shared_ptr<PrinterSystem> system_;
    std::string printer_;
};

class TestPrinterBackend : public PrinterBackend {
public:
    explicit TestPrinterBackend(std::shared_ptr<PrinterSystem> system)
        : system_(std::move(system)) {}

    std::optional<std::string> DefaultPrinterName() override {
        if (system_->serverSilent) {
            return std::nullopt;
        }
        return system_->defaultPrinter;
    }

    std::optional<std::vector<std::string>> InstalledPrinterNames() override {
        if (system_->serverSilent) {
            return std::nullopt;
        }
        ++system_->installedListReads;
        return system_->installed;
    }

    MadeDevice MakeDevice(const std::string& printerName) override {
        if (system_->serverSilent) {
            return {nullptr, false};
        }
        std::this_thread::sleep_for(system_->deviceStall);
        const auto& refused = system_->printersWithoutDevice;
        if (std::find(refused.begin(), refused.end(), printerName) != refused.end()) {
            return {};
        }
        ++system_->devicesMade;
        return {std::make_unique<TestPrinterDevice>(system_, printerName), true};
    }

private:
    std::shared_ptr<PrinterSystem> system_;
};

// A system with two printers, "Office" the default, both at 600 dpi.
inline std::shared_ptr<PrinterSystem> OfficeSystem() {
    auto system = std::make_shared<PrinterSystem>();
    system->installed = {"Office", "Lab"};
    system->defaultPrinter = "Office";
    return system;
}

// The printer object over the system; what it tells the user afterwards goes to the
// system's reports.
inline std::unique_ptr<TPrinter> PrinterOn(std::shared_ptr<PrinterSystem> system,
                                           PrintTimes times = {}) {
    auto reports = [system](const std::string& message) { system->reports.push_back(message); };
    return std::make_unique<TPrinter>(std::make_unique<TestPrinterBackend>(system), reports, times);
}

} // namespace kelvorin::test
