#pragma once
// Orders and orients the cutting elements of a path so that the pen-up travel between them is
// short. An order is a list of signed 1-based segment numbers: +k runs segment k from its start
// to its end, -k runs it reversed. The cost of an order is the sum of the straight moves from the
// exit of each segment to the entry of the next; the approach from the start point is not part
// of it.
//
// Below 14 segments the search is exact: a depth-first search over every order and orientation
// that begins with the segment nearest the start point, pruned by a lower bound of the links
// still to come. Its answer is the order that the unpruned search returns, signs included, since
// a branch is cut only when none of its orders could be strictly cheaper than the best one. From
// 14 segments on, or when the exact search runs out of its work budget, the greedy order is
// improved: first by reversing runs between pen-up moves (2-opt) where a move would then end
// near one of the few nearest segment ends, then by relocation and flip passes and the removal of
// crossing pen-up moves. Only an order the exact search proved is called the shortest.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace cam {

class CToolPath;

// Asked now and then during a long search; false stops it (the caller then keeps its drawing).
using OptimizerPoll = std::function<bool()>;

enum class SearchMode {
    Bounded, // the exact search with its lower bound
    Plain,   // every branch that is not dearer than the best so far (for comparisons)
};

struct OptimizerLimits {
    // Expanded nodes of the exact search before it gives up (about 2 s of work).
    int64_t searchNodes = 40'000'000;
    // Link costs and crossing tests of the improvement passes before they stop.
    int64_t heuristicWork = 400'000'000;
    SearchMode mode = SearchMode::Bounded;
};

enum class OptimizeOutcome {
    Shortest, // no order is shorter (or there was nothing to search)
    Good,     // a good order, not proven the shortest: the search ran out of its budget
    Cancelled,
};

class CCutOrderOptimizer {
public:
    explicit CCutOrderOptimizer(OptimizerLimits limits = {}, OptimizerPoll poll = {});

    // Appends a segment; the arrays grow by 500 segments at a time. Always 0.
    int AddSegment(double startX, double startY, double endX, double endY, int32_t id);
    // Fills the result order, starting with the segment end nearest (x, y).
    OptimizeOutcome Solve(double x, double y);
    // Nearest-neighbour order from the first segment into the result order, evaluated.
    void GreedyOrder();
    // The exact search from the working order's position depth with the cost so far.
    void BranchAndBound(int depth, double cost);
    // 1 when the result order is cheaper than the best cost, which it then becomes.
    int EvaluateOrder();
    // From the exit of signed segment a to the entry of signed segment b.
    double LinkCost(int32_t a, int32_t b) const;

    int Count() const { return m_count; }
    // The result of Solve, one signed entry per segment.
    std::span<const int32_t> ResultOrder() const { return m_result; }
    // The caller's id of 1-based segment k.
    int32_t SegmentId(int32_t k) const { return m_ids[static_cast<size_t>(k - 1)]; }
    double BestCost() const { return m_bestCost; }
    // The cost of any order of all segments.
    double OrderCost(std::span<const int32_t> order) const;
    int64_t ExpandedNodes() const { return m_expanded; }

private:
    struct Point {
        double x = 0;
        double y = 0;
    };

    Point Entry(int32_t s) const;
    Point Exit(int32_t s) const;
    bool IsOpen(size_t segment) const;
    int32_t FirstSegment(double x, double y) const;
    double IdentityCost() const;
    void BuildLinkTable();
    double TableLink(int32_t a, int32_t b) const;
    double RestLowerBound() const;
    // Counts work and asks the poll now and then; false when the search must stop.
    bool Spend(int64_t units, int64_t budget);
    void Improve();
    // 2-opt passes over each segment end's nearest ends until none improves.
    void NeighbourTwoOpt();
    bool NeighbourTwoOptPass(const std::vector<int32_t>& nearest, std::vector<int32_t>& position,
                             double& cost);
    bool TryTwoOpt(size_t a, size_t b, std::vector<int32_t>& position, double& cost);
    bool RelocationPass(double& cost);
    bool FlipPass(double& cost);
    void RemoveCrossings();
    bool RemoveOneCrossing();

    OptimizerLimits m_limits;
    OptimizerPoll m_poll;
    std::vector<double> m_startX;
    std::vector<double> m_startY;
    std::vector<double> m_endX;
    std::vector<double> m_endY;
    std::vector<int32_t> m_ids;
    std::vector<int32_t> m_used;
    int32_t m_capacity = 500;
    int32_t m_count = 0;
    int64_t m_calls = 0;
    int64_t m_expanded = 0;
    double m_bestCost = 0;
    std::vector<int32_t> m_work;
    std::vector<int32_t> m_result;
    // The exact search's links, by (2 (|a| - 1) + (a < 0)) * 2n + the same of b, and each
    // segment's cheapest incoming link from another segment.
    std::vector<double> m_links;
    std::vector<double> m_cheapestIn;
    int64_t m_spent = 0;
    int64_t m_nextPoll = 0;
    bool m_stopped = false;
    bool m_cancelled = false;
};

struct OptimizeOptions {
    OptimizerLimits limits;
    OptimizerPoll poll;
};

// True for the elements OptimizeChain orders: cutting lines and arcs (pen 4 or less) whose
// values are all finite. Others keep their place in the drawing.
bool IsOptimizable(const CToolPath& path, int index);

// Copies the cutting elements of in into out (raw, with their tags) in the optimised order, each
// run from the end that the order gives, starting near (x, y). Connecting elements are left out;
// nothing is added when the search was cancelled.
OptimizeOutcome OptimizeChain(const CToolPath& in, CToolPath& out, double x, double y,
                              const OptimizeOptions& options = {});

} // namespace cam
