// Speed of a whole DWG load (file frame, header variables, classes, every object of the map,
// preview) of a real R2000 drawing: bytes and map records per second. The drawing is
// CORVEX_DWG_BENCH_FILE, or bench/data/dwg/example_2000.dwg below the folder the benchmark runs
// in (the source tree; compare_libredwg.py runs it so).

#include "exchange/dwg/database/dwg_database.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string BenchFile() {
    const char* named = std::getenv("CORVEX_DWG_BENCH_FILE");
    return named != nullptr ? named : "bench/data/dwg/example_2000.dwg";
}

void BM_LoadDwg(benchmark::State& state) {
    const std::string path = BenchFile();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        state.SkipWithError(("no file " + path).c_str());
        return;
    }
    int64_t records = 0;
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        if (database.LoadDwg(path) != 0) {
            state.SkipWithError("the load failed");
            return;
        }
        records += database.GetObjectCount() + static_cast<int64_t>(database.passedRecords.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_LoadDwg)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
