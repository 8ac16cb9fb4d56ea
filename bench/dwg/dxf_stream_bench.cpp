// Reading speed of the DXF group stream over a file of a million groups in the mix an ENTITIES
// section holds (texts, reals, integers, handles), and writing speed of its group writers.

#include "exchange/dwg/dxffile/dxf_stream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Measures the DXF stream in both directions over one temporary file. WriteMix supplies the groups
// for both: the write benchmark times it together with opening and closing, while the read
// benchmark runs it once untimed and then reads the file back group by group. Each iteration opens
// a fresh stream.
constexpr int GroupsPerFile = 1'000'000;

std::string BenchPath() {
    return std::string(P_tmpdir) + "/corvex_dxf_stream_bench.dxf";
}

int WriteMix(dwg::CDxfStream& stream) {
    int result = 0;
    // 1,000,000 / 5 gives 200,000 rounds of five groups; a nonzero result ends the loop after its
    // round.
    for (int i = 0; result == 0 && i < GroupsPerFile / 5; ++i) {
        result |= stream.WriteGroupText(0, "LINE");
        result |= stream.WriteGroupText(5, "1A2B");
        result |= stream.WriteGroupText(8, "WALLS");
        result |= stream.WriteGroupReal(10, i * 0.125);
        result |= stream.WriteGroupInt(62, i % 256);
    }
    return result;
}

void BM_WriteGroups(benchmark::State& state) {
    for (auto _ : state) {
        dwg::CDxfStream stream;
        stream.Open(BenchPath(), "wt");
        benchmark::DoNotOptimize(WriteMix(stream));
        stream.Close();
    }
    state.SetItemsProcessed(state.iterations() * GroupsPerFile);
}
BENCHMARK(BM_WriteGroups)->Unit(benchmark::kMillisecond);

void BM_ReadGroups(benchmark::State& state) {
    {
        dwg::CDxfStream stream;
        stream.Open(BenchPath(), "wt");
        WriteMix(stream);
        stream.Close();
    }
    for (auto _ : state) {
        dwg::CDxfStream stream;
        stream.Open(BenchPath(), "rb");
        int groups = 0;
        // A nonzero result ends the pass as the end group does, and neither is counted.
        while (stream.ReadGroup() == 0 && stream.Group().code != dwg::DxfEndGroupCode) {
            ++groups;
        }
        stream.Close();
        benchmark::DoNotOptimize(groups);
    }
    state.SetItemsProcessed(state.iterations() * GroupsPerFile);
    std::remove(BenchPath().c_str());
}
BENCHMARK(BM_ReadGroups)->Unit(benchmark::kMillisecond);

} // namespace
