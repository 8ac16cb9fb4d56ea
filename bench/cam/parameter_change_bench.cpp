// The machining values of large paths: the rows of the parameter list (texts, standard depths in
// rotation and shading) for a million path elements, in nanoseconds per row; and the write-back
// of 100,000 changed path elements as one editing step, in elements per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/support/bench_drawing.h"
#include "cam/parameter_change_commands.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/parameter_list_model.h"
#include "engine/model/element_list_context.h"

namespace {

// A cut, a connecting move and a cut with a depth of its own, over and over.
model::ElementRecord PathElement(int i) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    const double x = (i % 1000) * 0.4;
    const double y = (i / 1000 % 700) * 0.4;
    r.pen = i % 3 == 1 ? 7 : (i % 3 == 2 ? 2 : 1);
    r.line = {x, y, x + 0.3, y, 0, 0, i % 3 == 2 ? -1.5 : HUGE_VAL, 0, 0};
    r.cutOrder = i;
    r.cutSequence = i % 3 == 1 ? 0 : i;
    return r;
}

void BM_ParameterListRows(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<model::ElementRecord> copies;
    copies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        copies.push_back(PathElement(i));
    }
    std::vector<model::ElementRecord*> pointers;
    for (model::ElementRecord& r : copies) {
        pointers.push_back(&r);
    }
    const commands::StandardValues standards{10, 5, 7.5, {2, 3, 0, 0, 4}};
    for (auto _ : state) {
        commands::ParameterListModel list(pointers, standards);
        benchmark::DoNotOptimize(list.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Seconds per row, printed with its prefix ("n" for nanoseconds).
    state.counters["per_row"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParameterListRows)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_WriteParameterChanges(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    model::KeepNumbersScope keep;
    const bench_support::BenchDrawing drawing(count, PathElement);
    for (auto _ : state) {
        state.PauseTiming();
        cam::CToolPath path;
        cam::GatherPathElements(*model::GlobalDrawingState().currentElementList, path);
        for (int i = 0; i < path.GetCount(); ++i) {
            model::ElementRecord& e = *path.GetElementAt(i);
            e.line.cutSpeed = 20;
            e.state = cam::ActionChanged;
        }
        state.ResumeTiming();
        cam::WriteParameterChanges(path);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteParameterChanges)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
