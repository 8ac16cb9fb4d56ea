// Reals in fixed notation, the way the DXF, NC and PDF writers put out coordinates: the integer
// formatter beside the library's fixed conversion on the same values, in numbers per second.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <random>
#include <vector>

#include "platform/fixed_real.h"

namespace {

// Drawing coordinates of up to four decimals over an A0 sheet, both signs.
std::vector<double> Coordinates() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-1200.0, 1200.0);
    std::vector<double> values(1 << 16);
    for (double& value : values) {
        value = static_cast<double>(static_cast<long long>(coordinate(random) * 1e4)) / 1e4;
    }
    return values;
}

template <typename Format> void RunFormatter(benchmark::State& state, Format format) {
    const std::vector<double> values = Coordinates();
    const auto decimals = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        for (double value : values) {
            bytes += format(value, decimals);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

void BM_FormatFixed(benchmark::State& state) {
    RunFormatter(state, [](double value, int decimals) {
        platform::FixedRealBuffer buffer;
        return platform::FormatFixed(buffer, value, decimals).size();
    });
}

// The DXF writer's form: the decimals without their trailing zeros.
void BM_WriteFixedTrimmed(benchmark::State& state) {
    RunFormatter(state, [](double value, int decimals) {
        std::array<char, platform::MaxFixedChars> buffer;
        return static_cast<size_t>(platform::WriteFixedTrimmed(buffer.data(), value, decimals) -
                                   buffer.data());
    });
}

void BM_LibraryFixed(benchmark::State& state) {
    RunFormatter(state, [](double value, int decimals) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::fixed, decimals);
        return static_cast<size_t>(result.ptr - buffer);
    });
}

} // namespace

BENCHMARK(BM_FormatFixed)->Arg(3)->Arg(6)->Arg(16);
BENCHMARK(BM_WriteFixedTrimmed)->Arg(3)->Arg(9)->Arg(16);
BENCHMARK(BM_LibraryFixed)->Arg(3)->Arg(6)->Arg(16);
