// The cut-order optimiser. The exact search against the plain search it replaces, on random,
// identical and grid inputs of 8 to 13 segments, in the same run: milliseconds of each, the ratio
// and whether the plain search hit its cap of nodes (it needs about a minute for 13 identical
// segments). Then the improvement passes on 1,000 and 10,000 random segments: seconds, and the
// travel against the greedy nearest-neighbour order they start from ("to_greedy").

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "cam/path/cut_order_optimizer.h"

namespace {

// The plain search stops after this many nodes; the counter "plain_capped" says when it did.
constexpr int64_t PlainNodeCap = 300'000'000;

enum Shape { Random = 0, Identical = 1, Grid = 2 };

struct Run {
    double milliseconds = 0;
    cam::OptimizeOutcome outcome = cam::OptimizeOutcome::Shortest;
    double cost = 0;
};

Run Solve(int shape, int n, cam::OptimizerLimits limits) {
    cam::CCutOrderOptimizer optimizer(limits);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 200.0);
    for (int i = 0; i < n; ++i) {
        switch (shape) {
        case Random:
            optimizer.AddSegment(coordinate(random), coordinate(random), coordinate(random),
                                 coordinate(random), i);
            break;
        case Identical:
            optimizer.AddSegment(0, 0, 10, 0, i);
            break;
        default:
            optimizer.AddSegment(i % 4, i / 4, i % 4 + 1, i / 4, i);
            break;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    Run run;
    run.outcome = optimizer.Solve(0, 0);
    run.cost = optimizer.BestCost();
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return run;
}

void ExactAgainstPlain(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    Run plain;
    Run bounded;
    for (auto _ : state) {
        plain = Solve(shape, n, {.searchNodes = PlainNodeCap, .mode = cam::SearchMode::Plain});
        bounded = Solve(shape, n, {});
    }
    state.counters["plain_ms"] = plain.milliseconds;
    state.counters["bounded_ms"] = bounded.milliseconds;
    state.counters["ratio"] = plain.milliseconds / std::max(bounded.milliseconds, 1e-6);
    state.counters["plain_capped"] = plain.outcome == cam::OptimizeOutcome::Good ? 1 : 0;
    state.counters["bounded_exact"] = bounded.outcome == cam::OptimizeOutcome::Shortest ? 1 : 0;
}
BENCHMARK(ExactAgainstPlain)
    ->ArgsProduct({{Random, Identical, Grid}, {8, 9, 10, 11, 12, 13}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Heuristics(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Run run;
    for (auto _ : state) {
        run = Solve(Random, n, {});
    }
    state.counters["seconds"] = run.milliseconds / 1000;
    // Without work for the passes the greedy order stands.
    const Run greedy = Solve(Random, n, {.heuristicWork = 0});
    state.counters["to_greedy"] = run.cost / greedy.cost;
}
BENCHMARK(Heuristics)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
