// Writing a drawing of a million mixed elements (lines, runs of joined lines, circles, arcs,
// elliptic arcs, texts and auxiliary lines on a few layers and line types) as a DXF R12 file, in
// megabytes of file per second. The time includes flushing the file to the disk. Beside it, the
// same drawing exported as DXF 2000 through the drawing database (build, write and the read-back
// check of the export road), the same drawing exported as DWG 2000 with LibreDWG's read time of
// the file written (node and build/npm from the folder the benchmark runs in, the source tree;
// -1 when it could not run), and the limit: the same number of bytes written in 256 KB pieces
// through the same file replacement. The aim: either export within 2 times the R12 writer's time
// for the same drawing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bench_drawing.h"
#include "engine/model/drawing_state.h"
#include "exchange/bridge/exchange_bridge.h"
#include "exchange/dxf12/dxf_r12_writer.h"
#include "platform/file_replacement.h"

namespace {

constexpr int Elements = 1'000'000;

model::ElementRecord MixedElement(int i) {
    model::ElementRecord r;
    double x = (i % 400) + 0.25;
    double y = (i % 277) + 0.5;
    r.pen = static_cast<uint8_t>(1 + i % 7);
    r.layer = static_cast<uint16_t>(i % 4);
    switch (i % 20) {
    case 0:
    case 1:
    case 2: {
        // A run of three joined lines, begun by the step boundary the filler puts before it.
        int first = i - i % 20;
        double runX = (first % 400) + 0.25 + i % 20;
        double runY = (first % 277) + 0.5;
        r.type = model::ElementType::Line;
        r.pen = 1;
        r.line = {runX, runY, runX + 1, runY, 0, 0, 0, 0, 0};
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        r.type = model::ElementType::Line;
        r.lineType = static_cast<uint8_t>(i % 3);
        r.line = {x, y, x + 5.125, y + 3.75, r.lineType == 0 ? 0 : 5.0, 0, 0, 0, 0};
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 5, 5, 30, i % 40 == 8 ? 360.0 : 120.0, 0, 0, 0, 0, 0, 0, 0};
        break;
    case 12:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 6, 3, 15, 30, 20, 0, 0, 0, 0, 0, 0};
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        r.type = model::ElementType::Text;
        r.text = {x, y, 3, 3, 0.3, 0, 0, 0, 0, "Label " + std::to_string(i % 1000)};
        break;
    default:
        r.type = model::ElementType::Auxiliary;
        r.pen = 13;
        r.line = {x, y, x + 10, y, 0, 0, 0, 0, 0};
        break;
    }
    return r;
}

bool ExportDrawing(const std::string& path, int typeId) {
    exchange::ExportRequest request;
    request.path = path;
    request.typeId = typeId;
    request.layerMask = model::LayerThirdFlag;
    return exchange::ExportDrawingFile(request) == exchange::ExchangeDone;
}

void BM_WriteDxfR12File(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, MixedElement, 20);
    bench_support::RunFileWriter(
        state, "corvex_dxf_r12_writer_bench.dxf", [](const std::string& path) {
            return exchange::WriteDxfR12(path, model::LayerThirdFlag, false,
                                         exchange::DxfTextOption::AsDrawn,
                                         {}) == exchange::DxfWriteDone;
        });
    state.counters["records"] = model::GlobalDrawingState().currentElementList->recordCount;
}
BENCHMARK(BM_WriteDxfR12File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ExportDxf2000File(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, MixedElement, 20);
    bench_support::RunFileWriter(state, "corvex_dxf_2000_export_bench.dxf",
                                 [](const std::string& path) {
                                     return ExportDrawing(path, exchange::FileTypeDxf2000Export);
                                 });
    state.counters["records"] = model::GlobalDrawingState().currentElementList->recordCount;
}
BENCHMARK(BM_ExportDxf2000File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// LibreDWG's best time of one read of the file, in seconds; -1 when the reader did not run.
double LibreDwgReadSeconds(const std::string& path) {
    const std::string command =
        "node tests/tools/dwg_peer.mjs build/npm/node_modules '" + path + "' --time 1 2>/dev/null";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double seconds = -1.0;
    if (pipe == nullptr || std::fscanf(pipe.get(), "%lf", &seconds) != 1) {
        return -1.0;
    }
    return seconds;
}

void BM_ExportDwg2000File(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, MixedElement, 20);
    bench_support::RunFileWriter(state, "corvex_dwg_2000_export_bench.dwg",
                                 [](const std::string& path) {
                                     return ExportDrawing(path, exchange::FileTypeDwg2000Export);
                                 });
    state.counters["records"] = model::GlobalDrawingState().currentElementList->recordCount;
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / "corvex_dwg_2000_export_peer.dwg";
    state.counters["libredwg_read_s"] =
        ExportDrawing(kept.string(), exchange::FileTypeDwg2000Export)
            ? LibreDwgReadSeconds(kept.string())
            : -1.0;
    std::filesystem::remove(kept);
}
BENCHMARK(BM_ExportDwg2000File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_WriteSameBytes(benchmark::State& state) {
    constexpr size_t FileBytes = 160'000'000;
    constexpr size_t PieceBytes = 256 * 1024;
    const std::string piece(PieceBytes, 'x');
    bench_support::RunFileWriter(
        state, "corvex_dxf_r12_same_bytes.dxf", [&](const std::string& path) {
            platform::FileReplacement file(path, platform::FileAccess::Shared);
            for (size_t written = 0; written < FileBytes; written += PieceBytes) {
                file.Write(piece);
            }
            return file.Commit();
        });
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
