// kelvorin --verify without its printer line, which waits on a print server: every other
// check on an installation laid out in a temporary folder from this build's own files (the
// program, its printing module, its helper, and a launcher), with the manifest the install
// step would write and Results.txt linked to a log of 10,000 cases.

#include "base/sha256.h"
#include "verify/calculation_check.h"
#include "verify/font_check.h"
#include "verify/integrity.h"
#include "verify/log_check.h"
#include "verify/verify.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <utility>

namespace kelvorin {
namespace {

namespace fs = std::filesystem;

// Times a whole verification run and four of its parts against an installation that the fixture
// builds on disk. The benchmark library calls SetUp before and TearDown after each run of a
// benchmark body, outside the timed loop, so copying files, hashing them for the manifest and
// writing the log are not measured. The bodies take their inputs from inputs_ or repeat the same
// values as literals, and the two must stay alike for the parts to compare with the whole.
constexpr std::array<FontFace, 4> kFaces = {{{"Liberation Sans", false, false},
                                             {"Liberation Sans", true, false},
                                             {"Liberation Sans", true, true},
                                             {"Liberation Mono", true, false}}};

class VerifyBench : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        std::string pattern = (fs::temp_directory_path() / "kelvorin-verify-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the folder, so it needs a
        // writable buffer, and folder_ can take the name only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        folder_ = pattern;
        const fs::path program = folder_ / "lib";
        fs::create_directories(program);
        fs::create_directories(folder_ / "log");
        fs::create_directories(folder_ / "bin");
        std::ofstream manifest(program / kManifestName);
        const std::array<std::pair<const char*, fs::path>, 4> files = {{
            {KELVORIN_PROGRAM, program},
            {KELVORIN_PRINTING_MODULE, program},
            {KELVORIN_HELPER, program},
            {KELVORIN_LAUNCHER, folder_ / "bin"},
        }};
        // The launcher goes to bin and the other files to lib, beside the manifest. Each file is
        // copied before it is hashed, since its manifest line pairs the digest with the installed
        // path, not the build path.
        for (const auto& [file, destination] : files) {
            const fs::path installed = destination / fs::path(file).filename();
            fs::copy_file(file, installed);
            std::string error;
            manifest << *FileSha256Hex(installed, &error) << "  " << installed.string() << "\n";
        }
        manifest.close();
        std::ofstream log(folder_ / "log" / "Results.txt", std::ios::binary);
        for (int i = 0; i < 10000; ++i) {
            log << "14.12.2025  Ivanov                     OD  K1=43,00  K2=43,00  L=23,00  "
                   "A=118,20  IOL: 22,50  -0,40\r\n";
        }
        // The link sits in the program's own folder because the ResultsLog benchmark starts its
        // search from the parent of inputs_.Program.
        fs::create_symlink(folder_ / "log" / "Results.txt", program / "Results.txt");
        inputs_.Program = program / fs::path(KELVORIN_PROGRAM).filename();
        inputs_.Version = "bench";
        // The separator and date pattern match the log lines written above, such as 43,00 and
        // 14.12.2025.
        inputs_.Settings.DecimalSeparator = ',';
        inputs_.Settings.ShortDatePattern = "dd.MM.yyyy";
        // A fixed day, a year and a day after the logged one, keeps the input independent of the
        // clock.
        inputs_.Today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12},
                                                    std::chrono::day{15}};
        inputs_.Faces = kFaces;
        inputs_.FontPackage = "fonts-liberation2";
        inputs_.LogGroup = "root";
        inputs_.CheckPrinter = false;
    }

    void TearDown(const benchmark::State&) override { fs::remove_all(folder_); }

protected:
    // Root of the temporary tree; the program path in inputs_ points inside it, so it is valid
    // only until TearDown.
    fs::path folder_;
    VerifyInputs inputs_;
};

BENCHMARK_DEFINE_F(VerifyBench, EveryCheckButThePrinter)(benchmark::State& state) {
    for (auto _ : state) {
        const VerifyResult result = Verify(inputs_);
        benchmark::DoNotOptimize(result.Report.data());
    }
}
BENCHMARK_REGISTER_F(VerifyBench, EveryCheckButThePrinter)->Unit(benchmark::kMillisecond);

// Its parts, to see where the time goes.
BENCHMARK_DEFINE_F(VerifyBench, Integrity)(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckIntegrity(inputs_.Program).size());
    }
}
BENCHMARK_REGISTER_F(VerifyBench, Integrity)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(VerifyBench, Calculation)(benchmark::State& state) {
    for (auto _ : state) {
        // The reference cases are fetched inside the loop, so that cost is part of the measured
        // time.
        benchmark::DoNotOptimize(CheckCalculation(ReferenceCases()).Finding.size());
    }
}
BENCHMARK_REGISTER_F(VerifyBench, Calculation)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(VerifyBench, Fonts)(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckFonts(kFaces, "fonts-liberation2").size());
    }
}
BENCHMARK_REGISTER_F(VerifyBench, Fonts)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(VerifyBench, ResultsLog)(benchmark::State& state) {
    for (auto _ : state) {
        // Finding the log is timed together with checking it.
        const LogPlace place = FindResultsLog(inputs_.Program.parent_path());
        benchmark::DoNotOptimize(CheckResultsLog(place, "root", true).size());
    }
}
BENCHMARK_REGISTER_F(VerifyBench, ResultsLog)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kelvorin
