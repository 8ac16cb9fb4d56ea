// The open road of a DXF file through the import bridge into a fresh drawing: an R2000 file (the
// read into the database and its conversion) beside the R12 file of the same drawing (the R12
// reader), in MB/s of file and elements made. The files are CORVEX_DXF_R2000_FILE and
// CORVEX_DXF_R12_FILE; compare_ezdxf.py writes them with ezdxf and runs this.

#include "exchange/bridge/dwg_placement.h"
#include "exchange/bridge/exchange_bridge.h"

#include "bench/support/bench_drawing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void RunRoad(benchmark::State& state, const char* variable) {
    const char* named = std::getenv(variable);
    std::error_code error;
    const auto size = named != nullptr ? std::filesystem::file_size(named, error) : 0;
    if (named == nullptr || error) {
        state.SkipWithError((std::string(variable) + " names no file").c_str());
        return;
    }
    exchange::ImportRequest request;
    request.path = named;
    request.typeId = exchange::FileTypeDxfImport;
    request.placementMode = exchange::ShiftExactExtents;
    int32_t elements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<bench_support::BenchDrawing>();
        state.ResumeTiming();
        if (exchange::ImportExchangeFile(request) != exchange::ExchangeDone) {
            state.SkipWithError((std::string("the import of ") + named + " failed").c_str());
            break;
        }
        state.PauseTiming();
        elements = drawing->Records();
        drawing.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.counters["elements"] = elements;
}

void BM_DxfR2000Road(benchmark::State& state) {
    RunRoad(state, "CORVEX_DXF_R2000_FILE");
}
BENCHMARK(BM_DxfR2000Road)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DxfR12Road(benchmark::State& state) {
    RunRoad(state, "CORVEX_DXF_R12_FILE");
}
BENCHMARK(BM_DxfR12Road)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
