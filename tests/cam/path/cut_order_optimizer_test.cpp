/*
 * Checks the cut order optimizer on two levels: the solver fed with bare segments, and
 * OptimizeChain, which reads one CToolPath and fills another. MakeSegments produces repeatable
 * inputs, SolveSegments carries them through adding, solving and reading back, and the tests judge
 * the order, its travel cost, the outcome and the node count. Segments have to be added before
 * Solve, and the order is read after it. Expected values come from a plain search, from the greedy
 * order or from small layouts worked out by hand.
 */
#include "cam/path/cut_order_optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "cam/path/tool_path.h"

namespace cam {
namespace {

struct Segment {
    double sx;
    double sy;
    double ex;
    double ey;
};

enum class Shape { Random, Identical, Grid, Collinear, Closed };

// The engine is seeded inside the function, so the same shape, count and seed give the same
// segments again. Two solver runs can therefore be compared on equal input.
std::vector<Segment> MakeSegments(Shape shape, int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::uniform_int_distribution<int> coin(0, 1);
    std::vector<Segment> segments;
    for (int i = 0; i < n; ++i) {
        switch (shape) {
        case Shape::Random:
            segments.push_back(
                {coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
            break;
        case Shape::Identical:
            segments.push_back({0, 0, 10, 0});
            break;
        case Shape::Grid: {
            // Unit cuts on a grid, every other one upright: many orders cost the same.
            const double x = i % 4;
            const double y = i / 4;
            segments.push_back(i % 2 == 0 ? Segment{x, y, x + 1, y} : Segment{x, y, x, y + 1});
            break;
        }
        case Shape::Collinear: {
            // Touching pieces of one line, shuffled below and some of them reversed.
            const double x = i * 1.5;
            segments.push_back(coin(random) == 0 ? Segment{x, 0, x + 1, 0}
                                                 : Segment{x + 1, 0, x, 0});
            break;
        }
        case Shape::Closed: {
            const double x = coordinate(random);
            const double y = coordinate(random);
            // Closed elements among open ones.
            segments.push_back(i % 3 == 0 ? Segment{x, y, x + 5, y + 2} : Segment{x, y, x, y});
            break;
        }
        }
    }
    // Without the shuffle the input order would already be the cheapest one, and the search would
    // have nothing to find.
    if (shape == Shape::Collinear) {
        std::shuffle(segments.begin(), segments.end(), random);
    }
    return segments;
}

struct Solved {
    // Entries are 1-based and signed, so that a direction fits into the sign: 3 is the third
    // segment as added, -3 the same segment cut from its end to its start. 0 is no valid entry.
    std::vector<int32_t> order;
    double cost = 0;
    OptimizeOutcome outcome = OptimizeOutcome::Shortest;
    int64_t nodes = 0;
};

// Ids are the 0-based positions, while the order returned counts from 1. The cost is worked out
// anew from the order by OrderCost, so it can be compared with what GreedyCost returns.
Solved SolveSegments(const std::vector<Segment>& segments, double x, double y,
                     OptimizerLimits limits = {}) {
    CCutOrderOptimizer optimizer(limits);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        optimizer.AddSegment(s.sx, s.sy, s.ex, s.ey, static_cast<int32_t>(i));
    }
    Solved solved;
    solved.outcome = optimizer.Solve(x, y);
    // The entries are copied because the optimizer is gone when this function returns.
    solved.order.assign(optimizer.ResultOrder().begin(), optimizer.ResultOrder().end());
    solved.cost = optimizer.OrderCost(solved.order);
    solved.nodes = optimizer.ExpandedNodes();
    return solved;
}

// The cost of the greedy order alone: the exact search and the passes are what the budget of 0
// nodes leaves out.
double GreedyCost(const std::vector<Segment>& segments, double x, double y) {
    CCutOrderOptimizer optimizer({.searchNodes = 1, .heuristicWork = 1});
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        optimizer.AddSegment(s.sx, s.sy, s.ex, s.ey, static_cast<int32_t>(i));
    }
    // The outcome is ignored here, since the callers need just the cost of the order that was
    // found.
    optimizer.Solve(x, y);
    return optimizer.OrderCost(optimizer.ResultOrder());
}

TEST(CutOrderOptimizer, BoundedSearchReturnsThePlainSearchOrderEntryForEntry) {
    struct Case {
        Shape shape;
        int maxCount; // the plain search grows factorially
    };
    const Case cases[] = {{Shape::Random, 11},
                          {Shape::Identical, 9},
                          {Shape::Grid, 11},
                          {Shape::Collinear, 10},
                          {Shape::Closed, 10}};
    // With INT64_MAX nodes neither search can run out of budget, so a difference between the two
    // can only come from the mode.
    const OptimizerLimits plain{.searchNodes = INT64_MAX, .mode = SearchMode::Plain};
    const OptimizerLimits bounded{.searchNodes = INT64_MAX};
    for (const Case& c : cases) {
        for (int n = 2; n <= c.maxCount; ++n) {
            for (unsigned seed : {1u, 7u, 23u}) {
                const std::vector<Segment> segments = MakeSegments(c.shape, n, seed);
                const double x = seed * 3.0;
                const double y = seed * 2.0;
                const Solved expected = SolveSegments(segments, x, y, plain);
                const Solved found = SolveSegments(segments, x, y, bounded);
                // Comparing entries is stricter than comparing costs. Identical and grid segments
                // have many orders of equal cost, and the bounded search must settle such ties
                // just as the plain one does.
                EXPECT_EQ(found.order, expected.order)
                    << "shape " << static_cast<int>(c.shape) << " n " << n << " seed " << seed;
                EXPECT_EQ(found.outcome, OptimizeOutcome::Shortest);
                // Bounding may cut branches away but must not cost extra nodes.
                EXPECT_LE(found.nodes, expected.nodes);
            }
        }
    }
}

TEST(CutOrderOptimizer, ExactSearchStartsAtTheNearestEndAndFindsTheCheapestOrder) {
    // Four cuts on a line, shuffled and reversed; the start point lies at the far right end.
    const std::vector<Segment> segments = {{2, 0, 3, 0}, {7, 0, 6, 0}, {0, 0, 1, 0}, {5, 0, 4, 0}};
    const Solved solved = SolveSegments(segments, 8, 0);
    // The cuts run 7 to 6, 5 to 4, 3 to 2 and 1 to 0, the last two reversed. That leaves three
    // gaps of 1, hence the cost of 3. The way from the start point at 8 to the first cut at 7 is
    // not part of the cost.
    EXPECT_EQ(solved.order, (std::vector<int32_t>{2, 4, -1, -3}));
    EXPECT_DOUBLE_EQ(solved.cost, 3.0);
}

TEST(CutOrderOptimizer, GreedyOrderStaysWhenTheIdentityOrderCostsTheSame) {
    // Greedy 1, -2, 3 and the identity order both cost 1, and nothing is cheaper.
    const std::vector<Segment> segments = {{3, 0, 1, 0}, {2, 0, 1, 0}, {1, 0, 3, 0}};
    const Solved solved = SolveSegments(segments, 3, 0);
    // Segment 1 ends at x = 1, where segment 2 reversed begins at no cost. It ends at 2, and
    // segment 3 starts at 1, which costs 1. In the identity order the same 1 is paid between
    // segments 1 and 2 instead.
    EXPECT_EQ(solved.order, (std::vector<int32_t>{1, -2, 3}));
    EXPECT_DOUBLE_EQ(solved.cost, 1.0);
}

TEST(CutOrderOptimizer, FromFourteenSegmentsTheHeuristicsRunAndNeverLoseToGreedy) {
    for (const Shape shape : {Shape::Random, Shape::Grid, Shape::Closed, Shape::Identical}) {
        // 13 and 14 lie on the two sides of the limit for the exact search, and 60 is well past
        // it.
        for (const int n : {13, 14, 60}) {
            const std::vector<Segment> segments = MakeSegments(shape, n, 5);
            const Solved solved = SolveSegments(segments, 0, 0);
            // Only the exact search proves an order the shortest.
            EXPECT_EQ(solved.outcome, n < 14 ? OptimizeOutcome::Shortest : OptimizeOutcome::Good);
            if (n >= 14) {
                EXPECT_EQ(solved.nodes, 0) << "the exact search runs below 14 segments only";
            }
            // The small allowance absorbs rounding, because equal orders summed in a different
            // sequence may differ in the last digits.
            EXPECT_LE(solved.cost, GreedyCost(segments, 0, 0) + 1e-9) << n;
            std::vector<bool> seen(static_cast<size_t>(n));
            for (const int32_t entry : solved.order) {
                // This has to stop the test, as an entry of 0 would turn into index -1 in the
                // lines below.
                ASSERT_NE(entry, 0);
                EXPECT_FALSE(seen[static_cast<size_t>(std::abs(entry) - 1)]);
                seen[static_cast<size_t>(std::abs(entry) - 1)] = true;
            }
        }
    }
}

TEST(CutOrderOptimizer, ExhaustedSearchFallsBackToTheHeuristicsAndSaysSo) {
    const std::vector<Segment> segments = MakeSegments(Shape::Random, 13, 99);
    // 13 segments are few enough for the exact search, but 1000 nodes do not let it finish. The
    // count then stands exactly at the budget, and the outcome no longer claims the shortest
    // order.
    const Solved solved = SolveSegments(segments, 50, 50, {.searchNodes = 1000});
    EXPECT_EQ(solved.outcome, OptimizeOutcome::Good);
    EXPECT_EQ(solved.nodes, 1000);
    EXPECT_LE(solved.cost, GreedyCost(segments, 50, 50));
}

TEST(CutOrderOptimizer, CancelStopsTheSearch) {
    const std::vector<Segment> segments = MakeSegments(Shape::Random, 13, 3);
    // A poll that returns false asks the solver to stop.
    CCutOrderOptimizer optimizer({}, [] { return false; });
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        optimizer.AddSegment(s.sx, s.sy, s.ex, s.ey, static_cast<int32_t>(i));
    }
    EXPECT_EQ(optimizer.Solve(0, 0), OptimizeOutcome::Cancelled);
}

TEST(CutOrderOptimizer, ArraysGrowBeyondTheirFirstCapacity) {
    CCutOrderOptimizer optimizer;
    for (int i = 0; i < 1201; ++i) {
        EXPECT_EQ(optimizer.AddSegment(i, 0, i + 0.5, 0, 1000 + i), 0);
    }
    EXPECT_EQ(optimizer.Count(), 1201);
    // SegmentId takes the 1-based position, so 1201 is the segment added with i = 1200 and id 1000
    // + 1200.
    EXPECT_EQ(optimizer.SegmentId(1201), 2200);
    // Past the exact search no order is proved the shortest, even where it is.
    EXPECT_EQ(optimizer.Solve(0, 0), OptimizeOutcome::Good);
    // Each segment ends at i + 0.5 and the next starts at i + 1, which makes 1200 gaps of 0.5
    // between 1201 segments.
    EXPECT_DOUBLE_EQ(optimizer.BestCost(), 1200 * 0.5);
}

// The 2-opt over nearest ends takes a good share off the greedy order's travel on random
// segments, and the order handed back holds every segment once.
TEST(CutOrderOptimizer, ImprovementCutsTheGreedyTravelOnRandomSegments) {
    constexpr int Count = 2000;
    const auto solve = [](int64_t work, double& cost) {
        CCutOrderOptimizer optimizer({.heuristicWork = work});
        // Seeding anew on each call gives the greedy run and the improved run the same 2000
        // segments.
        std::mt19937 random(3);
        std::uniform_real_distribution<double> coordinate(0.0, 500.0);
        for (int i = 0; i < Count; ++i) {
            optimizer.AddSegment(coordinate(random), coordinate(random), coordinate(random),
                                 coordinate(random), i);
        }
        EXPECT_EQ(optimizer.Solve(0, 0), OptimizeOutcome::Good);
        cost = optimizer.BestCost();
        std::vector<int32_t> seen;
        for (const int32_t entry : optimizer.ResultOrder()) {
            seen.push_back(std::abs(entry));
        }
        // Once sorted, the absolute entries must read 1 to 2000, which exposes a segment left out
        // as well as one taken twice.
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < Count; ++i) {
            EXPECT_EQ(seen[static_cast<size_t>(i)], i + 1);
        }
        // BestCost is the optimizer's own figure. Recomputing it from the order shows that the two
        // have not drifted apart.
        EXPECT_NEAR(optimizer.OrderCost(optimizer.ResultOrder()), cost, 1e-6 * cost);
    };
    double greedy = 0;
    double improved = 0;
    solve(0, greedy);
    solve(OptimizerLimits{}.heuristicWork, improved);
    // At least 15 percent has to be saved: a greedy travel of 10000 must drop below 8500.
    EXPECT_LT(improved, 0.85 * greedy) << improved << " against " << greedy;
}

model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    r.pen = pen;
    r.line = {.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2};
    return r;
}

model::ElementRecord Circle(double cx, double cy, double radius) {
    model::ElementRecord r;
    r.type = model::ElementType::Arc;
    r.arc.cx = cx;
    r.arc.cy = cy;
    r.arc.ra = radius;
    r.arc.rb = radius;
    // A full turn makes the start and end points coincide, which is what makes the element closed.
    r.arc.sweep = 360;
    return r;
}

struct ChainEnds {
    double sx = 0;
    double sy = 0;
    double ex = 0;
    double ey = 0;
};

ChainEnds EndsAt(const CToolPath& path, int i) {
    ChainEnds ends;
    path.GetStartPointAt(i, ends.sx, ends.sy);
    path.GetEndPointAt(i, ends.ex, ends.ey);
    return ends;
}

TEST(OptimizeChain, OneElementRunsFromTheEndNearerTheStartPointUnlessItIsClosed) {
    struct Case {
        model::ElementRecord element;
        double x;
        bool reversed;
    };
    const Case cases[] = {
        {Line(0, 0, 10, 0), 9, true},
        {Line(0, 0, 10, 0), 1, false},
        {Line(0, 0, 10, 0), 5, false}, // as near to both ends
        {Circle(0, 0, 5), 100, false},
    };
    for (const Case& c : cases) {
        CToolPath in;
        in.Add(c.element, 0, 42, 1);
        CToolPath out;
        EXPECT_EQ(OptimizeChain(in, out, c.x, 0), OptimizeOutcome::Shortest);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out.GetTagAt(0), 42);
        const ChainEnds before = EndsAt(in, 0);
        const ChainEnds after = EndsAt(out, 0);
        // The start's x is enough to tell the direction of these lines. From x = 9 the end at 10
        // is nearer than the start at 0, so the line comes out reversed. A tie keeps the direction
        // as drawn.
        EXPECT_DOUBLE_EQ(after.sx, c.reversed ? before.ex : before.sx) << c.x;
    }
}

TEST(OptimizeChain, FarSecondSegmentComesFirstReversedAndConnectingElementsStayOut) {
    CToolPath in;
    in.Add(Line(0, 0, 10, 0), 0, 5, 1);
    in.Add(Line(10, 0, 100, 0, 7), 0, 6, 1); // a connecting line
    in.Add(Line(100, 0, 110, 0), 0, 7, 1);
    model::ElementRecord broken = Line(200, 0, 210, 0);
    // An end that is not a number keeps the element out of the result without spoiling the outcome
    // for the rest.
    broken.line.x2 = NAN;
    in.Add(broken, 0, 8, 1);
    CToolPath out;
    EXPECT_EQ(OptimizeChain(in, out, 111, 0), OptimizeOutcome::Shortest);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out.GetTagAt(0), 7);
    EXPECT_EQ(out.GetTagAt(1), 5);
    // From 111 the nearest end is 110, so the third line runs 110 to 100. The first then starts at
    // 10, its end nearer to 100. The tags show which input each output came from.
    EXPECT_DOUBLE_EQ(EndsAt(out, 0).sx, 110);
    EXPECT_DOUBLE_EQ(EndsAt(out, 1).sx, 10);
}

TEST(OptimizeChain, CancelledSearchAddsNothing) {
    CToolPath in;
    for (int i = 0; i < 12; ++i) {
        // The remainders scatter the lines without a random engine: i = 3 gives the line from (10,
        // 3) to (4, 4).
        in.Add(Line(i * 7 % 11, i, i * 3 % 5, i + 1), 0, i, 1);
    }
    CToolPath out;
    OptimizeOptions options;
    options.poll = [] { return false; };
    EXPECT_EQ(OptimizeChain(in, out, 0, 0, options), OptimizeOutcome::Cancelled);
    // The output path must stay empty, so that a caller never gets part of an order.
    EXPECT_EQ(out.GetCount(), 0);
}

} // namespace
} // namespace cam
