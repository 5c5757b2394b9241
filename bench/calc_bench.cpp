// The calculation core's hot paths. The goal is the whole Calc press (five conversions, the
// calculation and seven result texts) in at most 400 ns median in a Release build.

#include "calc/lens_power.h"
#include "calc/number_text.h"
#include "calc/result_texts.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

namespace kelvorin {
namespace {

// The form's default field texts.
const std::array<std::string, 5> kDefaultFields = {"43,00", "43,00", "23,00", "118,20", "-0,5 "};

void BM_ParseFieldNumber(benchmark::State& state) {
    std::string_view text = "118,20";
    for (auto _ : state) {
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(ParseFieldNumber(text, ','));
    }
}
BENCHMARK(BM_ParseFieldNumber);

void BM_FormatFixed2(benchmark::State& state) {
    double value = 22.625000000000004;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(FormatFixed2(value, ','));
    }
}
BENCHMARK(BM_FormatFixed2);

void BM_CalculateLensPower(benchmark::State& state) {
    CalculationState calculation;
    double axialLength = 23.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(axialLength);
        CalculateLensPower(calculation, 43.0, 43.0, axialLength, 118.2, -0.5, ',');
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CalculateLensPower);

void BM_CalcPress(benchmark::State& state) {
    CalculationState calculation;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalculateResultTexts(calculation, kDefaultFields, ','));
    }
}
BENCHMARK(BM_CalcPress);

} // namespace
} // namespace kelvorin
