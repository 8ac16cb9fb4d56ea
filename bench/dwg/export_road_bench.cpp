// The DXF 2000 export of drawings whose texts or dashed lines each need a record of their own:
// 128,000 texts of distinct sizes and 128,000 dashed lines of distinct pitches, beside 128,000
// texts of one size, which share one record. Each distinct look makes its STYLE or LTYPE record,
// so the export's time shows how the records are found again.
// The DXF R13 export of 10,000 and 40,000 polylines of three lines each, which R13 writes as
// POLYLINE, VERTEX and SEQEND records: the time should grow with the number of polylines.

#include "exchange/bridge/drawing_export.h"

#include "bench/support/bench_drawing.h"

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <string>

namespace {

constexpr int ElementCount = 128'000;

model::ElementRecord SizedText(int i, bool distinct) {
    model::ElementRecord r;
    r.type = model::ElementType::Text;
    r.pen = 1;
    r.text.x = (i / 400) * 20.0;
    r.text.y = (i % 400) * 10.0;
    r.text.height = distinct ? 1.0 + i * 1e-4 : 3.0;
    r.text.width = r.text.height;
    r.text.string = "T" + std::to_string(i % 1000);
    return r;
}

model::ElementRecord PitchedLine(int i) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.pen = 1;
    r.lineType = 1;
    const double y = i * 0.5;
    r.line = {0.0, y, 100.0, y, 2.0 + i * 1e-4};
    return r;
}

// Line i of the polylines of three lines, three sides of a unit square each, the squares two
// apart: a polyline's lines meet end to start, and the next polyline starts elsewhere.
model::ElementRecord PolylineLine(int i) {
    constexpr std::array<std::array<double, 2>, 4> Corners = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const double x = (i / 3 % 200) * 2.0;
    const double y = (i / 600) * 2.0;
    const auto& from = Corners[static_cast<size_t>(i % 3)];
    const auto& to = Corners[static_cast<size_t>(i % 3 + 1)];
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.pen = 1;
    r.line = {x + from[0], y + from[1], x + to[0], y + to[1], 0.0};
    return r;
}

void RunExport(benchmark::State& state, const std::function<model::ElementRecord(int)>& make,
               int elements = ElementCount, int typeId = exchange::FileTypeDxf2000Export) {
    const bench_support::BenchDrawing drawing(elements, make);
    bench_support::RunFileWriter(state, "records.dxf", [typeId](const std::string& path) {
        exchange::ExportRequest request;
        request.typeId = typeId;
        request.path = path;
        return exchange::ExportDatabaseFile(request) == exchange::ExchangeDone;
    });
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_ExportDistinctTextSizes(benchmark::State& state) {
    RunExport(state, [](int i) { return SizedText(i, true); });
}
BENCHMARK(BM_ExportDistinctTextSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportOneTextSize(benchmark::State& state) {
    RunExport(state, [](int i) { return SizedText(i, false); });
}
BENCHMARK(BM_ExportOneTextSize)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportDistinctDashPitches(benchmark::State& state) {
    RunExport(state, PitchedLine);
}
BENCHMARK(BM_ExportDistinctDashPitches)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportR13Polylines(benchmark::State& state) {
    RunExport(state, PolylineLine, static_cast<int>(state.range(0)) * 3,
              exchange::FileTypeDxfR13Export);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportR13Polylines)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
