// The element walk over a drawing of a million short lines and small arcs, shown whole (the
// paper fitted into the view) in a 1920 x 1080 backing image: the time of one full repaint. The
// aim: 100 ms.

#include <benchmark/benchmark.h>

#include "bench/support/million_element_drawing.h"

namespace {

void BM_RepaintMillionElementsAtFitToPaper(benchmark::State& state) {
    bench_support::MillionElementDrawing drawing;
    bench_support::ScreenRepaint screen;
    for (auto _ : state) {
        screen.Run(drawing.List());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bench_support::MillionElements);
}
BENCHMARK(BM_RepaintMillionElementsAtFitToPaper)->Unit(benchmark::kMillisecond);

} // namespace
