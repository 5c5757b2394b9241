// Reading a results log of 1,000,000 saved cases back: kelvorin --find looking for a name,
// and kelvorin --export csv making a row of every line. Each must read the whole log in well
// under a second; the log lies in the page cache, as it does after the first read.

#include "log/log_lines.h"
#include "log/open_for_reading.h"
#include "log/record_fields.h"
#include "log/results_record.h"
#include "records/csv_export.h"
#include "records/record_search.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <system_error>

#include <unistd.h>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000000;

class MillionLines : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        std::string pattern =
            (fs::temp_directory_path() / "kelvorin-records-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        folder_ = pattern;
        RegionalSettings settings;
        settings.ShortDatePattern = "yyyy-MM-dd";
        std::ofstream file(folder_ / "Results.txt", std::ios::binary);
        const std::chrono::year_month_day date{std::chrono::year{2026}, std::chrono::month{5},
                                               std::chrono::day{17}};
        // Names in Latin and Cyrillic, so that the search folds both.
        for (int i = 0; i < kLines; ++i) {
            const std::string name =
                (i % 2 == 0 ? "Patient " : "Пациент ") + std::to_string(1000000 + i);
            file << ResultsRecord({name, "OD", "43,00", "43,25", "23,10", "118,20", "22,50  -0,40"},
                                  date, settings)
                 << "\r\n";
        }
        dates_.Settings = settings;
        dates_.LatestYear = std::chrono::year{2026};
    }

    void TearDown(const benchmark::State&) override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

protected:
    // Reads the whole log once, handing each line to visit.
    void ReadAll(const LineVisitor& visit) {
        const LogForReading log = OpenLogForReading(folder_ / "Results.txt");
        if (log.Descriptor < 0 || ForEachLine(log.Descriptor, visit) != 0) {
            throw std::runtime_error("cannot read the log");
        }
        ::close(log.Descriptor);
    }

    fs::path folder_;
    ExportDates dates_;
};

BENCHMARK_DEFINE_F(MillionLines, Find)(benchmark::State& state) {
    const NameSearch search("пациент 100000");
    for (auto _ : state) {
        std::size_t found = 0;
        ReadAll([&](std::string_view line, std::size_t) {
            found += search.Matches(ReadLogLine(line)) ? 1 : 0;
        });
        if (found != 5) {
            state.SkipWithError("the search found the wrong records");
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_REGISTER_F(MillionLines, Find)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_DEFINE_F(MillionLines, ExportCsv)(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        ReadAll([&](std::string_view line, std::size_t number) {
            bytes += CsvRow(number, line, dates_).size();
        });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_REGISTER_F(MillionLines, ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kelvorin
