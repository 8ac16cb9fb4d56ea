// Speed of a whole DXF load (every section, the linking and the header fix-up) of a large R2000
// file: bytes and objects per second, without the conversion into a drawing. The file is
// CORVEX_DXF_BENCH_FILE, for instance an R2000 file that compare_ezdxf.py wrote.

#include "exchange/dwg/database/dwg_database.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_LoadDxf(benchmark::State& state) {
    const char* named = std::getenv("CORVEX_DXF_BENCH_FILE");
    if (named == nullptr) {
        state.SkipWithError("CORVEX_DXF_BENCH_FILE names no file");
        return;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(named, error);
    if (error) {
        state.SkipWithError((std::string("no file ") + named).c_str());
        return;
    }
    int64_t objects = 0;
    for (auto _ : state) {
        dwg::CDwgDatabase database;
        if (database.LoadDxf(named) != 0) {
            state.SkipWithError(("the load failed: " + database.errorText).c_str());
            return;
        }
        objects += database.GetObjectCount();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetItemsProcessed(objects);
}
BENCHMARK(BM_LoadDxf)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
