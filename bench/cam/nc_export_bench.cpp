// The NC export of a drawing of a million lines and arcs (separate lines, runs of joined lines,
// circles, arcs both ways and a few elliptic arcs), beside the DXF R12 writer on the same drawing
// in the same run: megabytes of file per second each. The NC export aims to be at least as fast.
// Both times include flushing the file to the disk.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_drawing.h"
#include "cam/nc_export.h"
#include "engine/model/layer_display_table.h"
#include "exchange/dxf12/dxf_r12_writer.h"

namespace {

constexpr int Elements = 1'000'000;

model::ElementRecord LineOrArc(int i) {
    model::ElementRecord r;
    const double x = (i % 400) + 0.25;
    const double y = (i % 277) + 0.5;
    r.pen = static_cast<uint8_t>(1 + i % 4);
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
        // A run of three joined lines: each starts where the one before ended.
        r.type = model::ElementType::Line;
        r.line.x1 = (i - i % 10) % 400 + 0.25 + i % 10;
        r.line.y1 = (i - i % 10) % 277 + 0.5 + 0.375 * (i % 10);
        r.line.x2 = r.line.x1 + 1;
        r.line.y2 = r.line.y1 + 0.375;
        break;
    case 3:
    case 4:
    case 5:
        r.type = model::ElementType::Line;
        r.line = {x, y, x + 5.125, y + 3.75, 0, 0, 0, 0, 0};
        break;
    case 6:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 5, 5, 0, 360, 0, 0, 0, 0, 0, 0, 0};
        break;
    case 7:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 7.5, 7.5, 30, 120, 0, 0, 0, 0, 0, 0, 0};
        break;
    case 8:
        r.type = model::ElementType::Arc;
        r.arc = {x, y, 2.25, 2.25, 300, -210, 0, 0, 0, 0, 0, 0, 0};
        break;
    default:
        // One in a hundred elements an elliptic arc, the others a short arc.
        r.type = model::ElementType::Arc;
        r.arc = i % 100 == 9 ? model::ArcTail{x, y, 6, 3, 15, 30, 20, 0, 0, 0, 0, 0, 0}
                             : model::ArcTail{x, y, 4, 4, 90, 45, 0, 0, 0, 0, 0, 0, 0};
        break;
    }
    return r;
}

void BM_ExportNcFile(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, LineOrArc);
    bench_support::RunFileWriter(state, "corvex_nc_export_bench.nc", [](const std::string& path) {
        return cam::ExportNcFile(path, {}) == cam::NcExportDone;
    });
}
BENCHMARK(BM_ExportNcFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_WriteDxfR12SameDrawing(benchmark::State& state) {
    bench_support::BenchDrawing drawing(Elements, LineOrArc);
    bench_support::RunFileWriter(state, "corvex_nc_export_bench.dxf", [](const std::string& path) {
        return exchange::WriteDxfR12(path, model::LayerThirdFlag, false,
                                     exchange::DxfTextOption::AsDrawn,
                                     {}) == exchange::DxfWriteDone;
    });
}
BENCHMARK(BM_WriteDxfR12SameDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
