// One press of Save: the record built from the window's texts, appended to a results log
// of 10,000 earlier cases on a local disk, flushed to the device and closed.

#include "log/results_log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

class SaveBench : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        std::string pattern = (fs::temp_directory_path() / "kelvorin-log-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        folder_ = pattern;
        settings_.ShortDatePattern = "dd.MM.yyyy";
        resultsFile_ = folder_ / "Results.txt";
        std::ofstream file(resultsFile_, std::ios::binary);
        const std::string line = ResultsRecord(texts_, date_, settings_) + "\r\n";
        for (int i = 0; i < 10000; ++i) {
            file << line;
        }
    }

    void TearDown(const benchmark::State&) override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

protected:
    const SavedCaseTexts texts_{"Ivanov Ivan Petrovich", "OD", "43,00", "43,00", "23,00", "118,20",
                                "22,50  -0,40"};
    const std::chrono::year_month_day date_{std::chrono::year{2025}, std::chrono::month{12},
                                            std::chrono::day{14}};
    RegionalSettings settings_;
    fs::path folder_;
    fs::path resultsFile_;
};

BENCHMARK_DEFINE_F(SaveBench, SaveOneCase)(benchmark::State& state) {
    for (auto _ : state) {
        SaveResultsRecord(texts_, date_, settings_, resultsFile_);
    }
}
BENCHMARK_REGISTER_F(SaveBench, SaveOneCase)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same save with the bytes left in the system's cache: what the save costs apart from
// waiting for the storage device, whose time depends on everything else the disk is doing.
class WithoutDeviceFlush : public FileCalls {
public:
    int Flush(int) override { return 0; }
};

BENCHMARK_DEFINE_F(SaveBench, SaveOneCaseWithoutDeviceFlush)(benchmark::State& state) {
    WithoutDeviceFlush calls;
    for (auto _ : state) {
        AppendToResultsFile(resultsFile_, ResultsRecord(texts_, date_, settings_), calls);
    }
}
BENCHMARK_REGISTER_F(SaveBench, SaveOneCaseWithoutDeviceFlush)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
} // namespace kelvorin
