// Intersections of random line/arc pairs and linearisation of random arcs, reported as
// nanoseconds per operation (the counter ns_per_op).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/model/arc_segmenter.h"
#include "engine/model/element_record.h"
#include "engine/model/intersections.h"

namespace {

// Measures two geometry kernels on generated shapes: IntersectElements on pairs of elements, and
// CArcSegmenter on single arcs or on one large batch. Each benchmark draws its shapes before the
// timed loop, so generating them costs no measured time and every pass works on the same input.
// SecondsPer turns the time of a pass into time per pair or arc, and the point counters show how
// much output the work produced.
constexpr int Pairs = 10'000;
constexpr int Arcs = 100'000;

// The seed is fixed, so each new object repeats the same sequence. All shapes draw on that one
// sequence: adding, dropping or reordering a draw changes the shapes after it, and timings from
// before are no longer comparable.
struct RandomShapes {
    std::mt19937 random{20240601};
    std::uniform_real_distribution<double> coordinate{-100.0, 100.0};
    std::uniform_real_distribution<double> radius{1.0, 150.0};
    std::uniform_real_distribution<double> angle{0.0, 360.0};
    std::uniform_real_distribution<double> sweep{-360.0, 360.0};

    model::ElementRecord Line() {
        model::ElementRecord r;
        r.type = model::ElementType::Line;
        r.line.x1 = coordinate(random);
        r.line.y1 = coordinate(random);
        r.line.x2 = coordinate(random);
        r.line.y2 = coordinate(random);
        return r;
    }

    // Every other arc is circular.
    model::ElementRecord Arc(bool circular) {
        model::ElementRecord r;
        r.type = model::ElementType::Arc;
        r.arc.cx = coordinate(random);
        r.arc.cy = coordinate(random);
        r.arc.ra = radius(random);
        // A circle reuses ra and takes rotation 0 without drawing, so it uses five random values
        // where an ellipse uses seven.
        r.arc.rb = circular ? r.arc.ra : radius(random);
        r.arc.start = angle(random);
        r.arc.sweep = sweep(random);
        r.arc.rotation = circular ? 0.0 : angle(random);
        return r;
    }
};

// Seconds per operation, printed with an SI prefix ("79.7n" is 79.7 ns).
benchmark::Counter SecondsPer(int operations) {
    // The rate is operations times passes divided by time, and kInvert takes its reciprocal. With
    // 10,000 operations, 100 passes in 0.08 s are 12.5 million a second, shown as 80n.
    return benchmark::Counter(operations, benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
}

void IntersectLineArcPairs(benchmark::State& state) {
    RandomShapes shapes;
    std::vector<model::ElementRecord> lines, arcs;
    for (int i = 0; i < Pairs; ++i) {
        lines.push_back(shapes.Line());
        arcs.push_back(shapes.Arc(i % 2 == 0));
    }
    int64_t points = 0;
    for (auto _ : state) {
        for (int i = 0; i < Pairs; ++i) {
            model::IntersectionPoints result;
            points += model::IntersectElements(lines[static_cast<size_t>(i)],
                                               arcs[static_cast<size_t>(i)], result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["per_op"] = SecondsPer(Pairs);
    // Every pass meets the same pairs, so this average does not depend on the number of passes. If
    // it moves while the shapes are the same, the intersections found have changed and not just
    // the speed.
    state.counters["points_per_pair"] =
        static_cast<double>(points) / (static_cast<double>(state.iterations()) * Pairs);
}
BENCHMARK(IntersectLineArcPairs)->Unit(benchmark::kMillisecond);

// Ellipse pairs take the quartic road, the kernel's slowest.
void IntersectEllipsePairs(benchmark::State& state) {
    RandomShapes shapes;
    std::vector<model::ElementRecord> first, second;
    for (int i = 0; i < Pairs; ++i) {
        // With false, both arcs get separately drawn radii and a rotation, so neither is built as
        // a circle.
        first.push_back(shapes.Arc(false));
        second.push_back(shapes.Arc(false));
    }
    for (auto _ : state) {
        for (int i = 0; i < Pairs; ++i) {
            model::IntersectionPoints result;
            model::IntersectElements(first[static_cast<size_t>(i)], second[static_cast<size_t>(i)],
                                     result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["per_op"] = SecondsPer(Pairs);
}
BENCHMARK(IntersectEllipsePairs)->Unit(benchmark::kMillisecond);

// Even indices give circular arcs, half of the 100,000. A new RandomShapes on each call hands both
// linearisation benchmarks identical arcs, so their per_op figures can be compared.
std::vector<model::ArcTail> RandomArcs() {
    RandomShapes shapes;
    std::vector<model::ArcTail> arcs;
    for (int i = 0; i < Arcs; ++i) {
        arcs.push_back(shapes.Arc(i % 2 == 0).arc);
    }
    return arcs;
}

// The machine output's way: one segmenter per arc.
void LinearizeArcsOneEach(benchmark::State& state) {
    const std::vector<model::ArcTail> arcs = RandomArcs();
    int64_t points = 0;
    for (auto _ : state) {
        for (const model::ArcTail& a : arcs) {
            // Building and destroying the segmenter belongs to the timed work here, unlike in
            // LinearizeArcsInOneRun.
            model::CArcSegmenter segmenter;
            segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
            segmenter.Segment(0);
            points += segmenter.GetCount();
            // Using the last point keeps the compiler from dropping the work; the index needs a
            // count of at least one.
            benchmark::DoNotOptimize(segmenter.GetX(segmenter.GetCount() - 1));
        }
    }
    state.counters["per_op"] = SecondsPer(Arcs);
    state.counters["points_per_arc"] =
        static_cast<double>(points) / (static_cast<double>(state.iterations()) * Arcs);
}
BENCHMARK(LinearizeArcsOneEach)->Unit(benchmark::kMillisecond);

// All arcs in one segmenter, segmented again and again into the same arrays.
void LinearizeArcsInOneRun(benchmark::State& state) {
    model::CArcSegmenter segmenter;
    for (const model::ArcTail& a : RandomArcs()) {
        segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
    }
    // This untimed first run lets the arrays reach their size, so the timed runs measure
    // segmenting rather than growth.
    segmenter.Segment(0);
    for (auto _ : state) {
        segmenter.Segment(0);
        benchmark::DoNotOptimize(segmenter.GetX(segmenter.GetCount() - 1));
    }
    // One Segment call covers all the arcs added, so a pass still counts as Arcs operations.
    state.counters["per_op"] = SecondsPer(Arcs);
}
BENCHMARK(LinearizeArcsInOneRun)->Unit(benchmark::kMillisecond);

} // namespace
