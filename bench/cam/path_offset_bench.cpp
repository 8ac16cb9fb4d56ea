// Offsetting a closed outline of lines and arcs, and closing the gaps of a long machining path,
// each at two sizes a factor of ten apart: milliseconds per run. Ten times the elements should
// take at most fifteen times as long.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "cam/path/tool_path.h"

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr double OutlineRadius = 1000;

ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen) {
    ElementRecord r;
    r.type = ElementType::Line;
    r.pen = pen;
    r.line = {x1, y1, x2, y2, 0, 0, HUGE_VAL, 0, 0};
    return r;
}

ElementRecord Arc(double r, double start, double sweep) {
    ElementRecord a;
    a.type = ElementType::Arc;
    a.arc.ra = r;
    a.arc.rb = r;
    a.arc.start = start;
    a.arc.sweep = sweep;
    a.arc.depth = HUGE_VAL;
    return a;
}

// A counter-clockwise outline round the origin: chords and arcs of the circle by turns.
void FillOutline(cam::CToolPath& path, int elements) {
    const double step = 360.0 / elements;
    const double toRadians = std::numbers::pi / 180;
    for (int i = 0; i < elements; ++i) {
        const double a = i * step;
        if (i % 2 == 0) {
            path.Add(Line(OutlineRadius * std::cos(a * toRadians),
                          OutlineRadius * std::sin(a * toRadians),
                          OutlineRadius * std::cos((a + step) * toRadians),
                          OutlineRadius * std::sin((a + step) * toRadians), 1),
                     0, i, 0);
        } else {
            path.Add(Arc(OutlineRadius, a, step), 0, i, 0);
        }
    }
}

// Groups of four: a cut, a connecting line that starts off its end, a cut from there, and a cut
// that leaves a gap behind it.
void FillGappedPath(cam::CToolPath& path, int elements) {
    double x = 0;
    for (int i = 0; i + 4 <= elements; i += 4) {
        path.Add(Line(x, 0, x + 1, 0, 1), 0, i, 1);
        path.Add(Line(x + 1.5, 0, x + 2, 1, 7), 0, i + 1, 1);
        path.Add(Line(x + 2, 1, x + 3, 1, 2), 0, i + 2, 1);
        path.Add(Line(x + 4, 1, x + 5, 0, 1), 0, i + 3, 1);
        x += 6;
    }
}

void OffsetOutline(benchmark::State& state) {
    const auto elements = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        cam::CToolPath path;
        FillOutline(path, elements);
        state.ResumeTiming();
        path.OffsetPath(0.5, 2);
        benchmark::DoNotOptimize(path.GetCount());
        state.PauseTiming();
        path.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(OffsetOutline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void CloseGapsOfPath(benchmark::State& state) {
    const auto elements = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        cam::CToolPath path;
        FillGappedPath(path, elements);
        state.ResumeTiming();
        benchmark::DoNotOptimize(path.CloseGaps(0));
        state.PauseTiming();
        path.RemoveAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * elements);
}
BENCHMARK(CloseGapsOfPath)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
