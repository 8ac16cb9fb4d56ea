/*
 * Turns the cutting elements of a tool path into signed segments, searches for an order with short
 * pen-up travel and copies the elements out in that order. OptimizeChain drives it: AddSegment
 * stores end points under the element's index, Solve finds the order, and each signed entry leads
 * back to an element. Solve fixes position 0, takes a greedy order as first answer, then runs the
 * exact search, the improvement passes, or both. The steps share m_result, the order found so far,
 * and m_bestCost, its cost; the exact search builds its candidates in m_work. Spend counts the
 * work and raises the stop flags.
 */
#include "cam/path/cut_order_optimizer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "cam/path/nearest_ends.h"
#include "cam/path/tool_path.h"
#include "engine/model/intersections.h"

namespace cam {
namespace {

// Must agree with the initial m_capacity of 500: the constructor sizes the arrays by this step,
// and AddSegment grows them only once m_count reaches m_capacity.
constexpr int32_t CapacityStep = 500;
// Below this many segments the search is exact.
constexpr int ExactSearchLimit = 14;
// The improvement iterations start while their counter (from 1) is below this.
constexpr int IterationLimit = 100;
// Two ends of a segment are one point when both coordinates differ by less than this.
constexpr double SamePointTolerance = 1e-7;
// The greedy scan stops at a distance below this.
constexpr double ZeroDistance = 1e-16;
// The lower bound prunes only when it exceeds the best cost by this much, so that rounding in
// the bound never cuts a branch whose order the unpruned search would have taken.
constexpr double BoundSlack = 1e-9;
// The poll is asked every this many units of work.
constexpr int64_t PollInterval = 1 << 18;
// Work units of one crossing test beside a link cost.
constexpr int64_t CrossingTestWork = 10;
// The 2-opt passes try the moves that would end at one of this many nearest segment ends.
constexpr int NeighbourCount = 8;
// A 2-opt move is made only when it saves more than this share of the links it replaces, so that
// rounding cannot make two moves undo each other for ever.
constexpr double TwoOptGainShare = 1e-12;

// Swapping the two points gives exactly the same value, since the differences only change sign
// before they are squared.
double Distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// Drops the direction: +3 and -3 both give 2. An entry of 0 names no segment and must not get
// here, as it would wrap to a huge subscript.
size_t Index(int32_t s) {
    return static_cast<size_t>(std::abs(s) - 1);
}

// Wraps a move as a line element so that the intersection functions of the model can test it.
model::ElementRecord MoveLine(double x1, double y1, double x2, double y2) {
    model::ElementRecord line;
    line.type = model::ElementType::Line;
    line.line.x1 = x1;
    line.line.y1 = y1;
    line.line.x2 = x2;
    line.line.y2 = y2;
    return line;
}

// The two pen-up moves meet: the intersection of their lines lies on both.
bool MovesCross(const model::ElementRecord& first, const model::ElementRecord& second) {
    // The intersection may lie beyond the ends of a move, so a hit counts only if it survives the
    // trim against both.
    model::IntersectionPoints points;
    if (model::IntersectElements(first, second, points) == 0) {
        return false;
    }
    model::KeepPointsOnLine(first, points);
    model::KeepPointsOnLine(second, points);
    return points.count > 0;
}

// The boxes of the two moves, widened by the end slack of KeepPointsOnLine, overlap: without
// that no point can lie on both.
bool BoxesMeet(const model::LineTail& a, const model::LineTail& b) {
    constexpr double Slack = 0.002;
    return std::max(a.x1, a.x2) + Slack >= std::min(b.x1, b.x2) &&
           std::max(b.x1, b.x2) + Slack >= std::min(a.x1, a.x2) &&
           std::max(a.y1, a.y2) + Slack >= std::min(b.y1, b.y2) &&
           std::max(b.y1, b.y2) + Slack >= std::min(a.y1, a.y2);
}

} // namespace

CCutOrderOptimizer::CCutOrderOptimizer(OptimizerLimits limits, OptimizerPoll poll)
    : m_limits(limits), m_poll(std::move(poll)) {
    for (auto* values : {&m_startX, &m_startY, &m_endX, &m_endY}) {
        values->resize(CapacityStep);
    }
    m_ids.resize(CapacityStep);
}

int CCutOrderOptimizer::AddSegment(double startX, double startY, double endX, double endY,
                                   int32_t id) {
    // All five arrays grow together, because one subscript addresses a segment in each of them.
    if (m_count >= m_capacity) {
        m_capacity += CapacityStep;
        for (auto* values : {&m_startX, &m_startY, &m_endX, &m_endY}) {
            values->resize(static_cast<size_t>(m_capacity));
        }
        m_ids.resize(static_cast<size_t>(m_capacity));
    }
    // The segment stored at subscript k is number k + 1 in an order, which leaves the sign free
    // for the direction.
    const auto k = static_cast<size_t>(m_count);
    m_startX[k] = startX;
    m_startY[k] = startY;
    m_endX[k] = endX;
    m_endY[k] = endY;
    m_ids[k] = id;
    ++m_count;
    return 0;
}

// For s = -3 this is the stored end of the third segment, since a reversed run begins there.
CCutOrderOptimizer::Point CCutOrderOptimizer::Entry(int32_t s) const {
    const size_t k = Index(s);
    return s > 0 ? Point{m_startX[k], m_startY[k]} : Point{m_endX[k], m_endY[k]};
}

// The mirror of Entry: Exit(s) is the same point as Entry(-s).
CCutOrderOptimizer::Point CCutOrderOptimizer::Exit(int32_t s) const {
    const size_t k = Index(s);
    return s > 0 ? Point{m_endX[k], m_endY[k]} : Point{m_startX[k], m_startY[k]};
}

// A difference in one coordinate is enough. For a closed segment both directions enter and leave
// at practically the same point.
bool CCutOrderOptimizer::IsOpen(size_t k) const {
    return std::fabs(m_startX[k] - m_endX[k]) >= SamePointTolerance ||
           std::fabs(m_startY[k] - m_endY[k]) >= SamePointTolerance;
}

// With segment 1 from (0, 0) to (10, 0) and segment 2 from (13, 4) to (20, 4), LinkCost(1, 2) is 5
// and LinkCost(1, -2) about 10.77. LinkCost(a, b) equals LinkCost(-b, -a), on which the run
// reversals rely.
double CCutOrderOptimizer::LinkCost(int32_t a, int32_t b) const {
    const Point from = Exit(a);
    const Point to = Entry(b);
    return Distance(from.x, from.y, to.x, to.y);
}

double CCutOrderOptimizer::OrderCost(std::span<const int32_t> order) const {
    double cost = 0.0;
    // Written as i + 1 < size so that an empty order does not wrap around; orders of none or one
    // segment cost 0.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        cost += LinkCost(order[i], order[i + 1]);
    }
    return cost;
}

int CCutOrderOptimizer::EvaluateOrder() {
    ++m_calls;
    const double cost = OrderCost(m_result);
    // Strictly cheaper: on a tie the best cost stays, and m_result is left as it is in either
    // case.
    if (cost < m_bestCost) {
        m_bestCost = cost;
        return 1;
    }
    return 0;
}

// Checks both ends of each segment with a strict comparison, so on equal distances the lower
// number wins, and the start wins over the end of the same segment.
int32_t CCutOrderOptimizer::FirstSegment(double x, double y) const {
    int32_t first = 1;
    double nearest = HUGE_VAL;
    for (size_t k = 0; k < static_cast<size_t>(m_count); ++k) {
        const double toStart = Distance(x, y, m_startX[k], m_startY[k]);
        if (toStart < nearest) {
            nearest = toStart;
            first = static_cast<int32_t>(k + 1);
        }
        const double toEnd = Distance(x, y, m_endX[k], m_endY[k]);
        if (toEnd < nearest) {
            nearest = toEnd;
            first = -static_cast<int32_t>(k + 1);
        }
    }
    return first;
}

// The cost of running the segments as they were added, all forward: 1, 2, 3 and so on.
double CCutOrderOptimizer::IdentityCost() const {
    double cost = 0.0;
    for (int32_t k = 2; k <= m_count; ++k) {
        cost += LinkCost(k - 1, k);
    }
    return cost;
}

// The segment placed first here keeps its position and direction through all later steps, because
// the approach from (x, y) is not in the cost and no later step could weigh a change of it.
OptimizeOutcome CCutOrderOptimizer::Solve(double x, double y) {
    const auto n = static_cast<size_t>(m_count);
    m_used.assign(n, 0);
    m_work.assign(n, 0);
    m_result.assign(n, 0);
    if (n == 0) {
        return OptimizeOutcome::Shortest;
    }
    const int32_t first = FirstSegment(x, y);
    m_used[Index(first)] = 1;
    m_work[0] = first;
    const double identityCost = IdentityCost();
    m_bestCost = HUGE_VAL;
    m_calls = 0;
    m_expanded = 0;
    GreedyOrder();
    // The order as added begins with +1, so it may compete only when that is also the chosen first
    // entry. EvaluateOrder then sums the same links as IdentityCost and lowers the best cost to
    // it.
    if (first == 1 && m_bestCost > identityCost) {
        for (size_t k = 0; k < n; ++k) {
            m_result[k] = static_cast<int32_t>(k + 1);
        }
        EvaluateOrder();
    }
    m_spent = 0;
    // A threshold of 0 makes the very first node ask the poll, so a cancel that is already pending
    // ends the search at once.
    m_nextPoll = 0;
    if (m_count < ExactSearchLimit) {
        // The table has to exist before the search, which reads its links and lower bounds from
        // there.
        BuildLinkTable();
        BranchAndBound(0, 0.0);
        // Only a search that ran to its end proves its order. One stopped by the budget falls
        // through, and the passes below start from the best order it had found, at worst the
        // greedy one.
        if (!m_stopped || m_cancelled) {
            return m_cancelled ? OptimizeOutcome::Cancelled : OptimizeOutcome::Shortest;
        }
    }
    Improve();
    if (m_cancelled) {
        return OptimizeOutcome::Cancelled;
    }
    // The improvement passes find a good order, never a proof.
    return OptimizeOutcome::Good;
}

// Extends the order by the unused segment end nearest to the last exit, trying the start before
// the end, so ties go to the lower number and to the forward direction.
void CCutOrderOptimizer::GreedyOrder() {
    const auto n = static_cast<size_t>(m_count);
    m_result[0] = m_work[0];
    for (size_t position = 1; position < n; ++position) {
        const Point from = Exit(m_result[position - 1]);
        int32_t next = 0;
        double nearest = HUGE_VAL;
        // Nothing can beat a distance of practically zero, so the scan ends early there; this is
        // the usual case for segments that join end to end.
        for (size_t k = 0; k < n && nearest >= ZeroDistance; ++k) {
            if (m_used[k] != 0) {
                continue;
            }
            const double toStart = Distance(from.x, from.y, m_startX[k], m_startY[k]);
            if (toStart < nearest) {
                nearest = toStart;
                next = static_cast<int32_t>(k + 1);
            }
            // A closed segment is tried forward only, so rounding between its two ends cannot turn
            // it around for no gain.
            if (IsOpen(k)) {
                const double toEnd = Distance(from.x, from.y, m_endX[k], m_endY[k]);
                if (toEnd < nearest) {
                    nearest = toEnd;
                    next = -static_cast<int32_t>(k + 1);
                }
            }
        }
        m_result[position] = next;
        m_used[Index(next)] = 1;
    }
    // The reset makes EvaluateOrder accept this order as the first best cost.
    m_bestCost = HUGE_VAL;
    EvaluateOrder();
    // The scan has marked every segment as used. The exact search needs all of them free again
    // except the fixed first one.
    std::fill(m_used.begin(), m_used.end(), 0);
    m_used[Index(m_work[0])] = 1;
}

// Costs every pair of directed segments once, so that the search looks links up instead of
// computing square roots. With 13 segments this is 26 by 26, or 676 entries.
void CCutOrderOptimizer::BuildLinkTable() {
    const auto n = static_cast<size_t>(m_count);
    const size_t ends = 2 * n;
    m_links.assign(ends * ends, 0.0);
    m_cheapestIn.assign(n, HUGE_VAL);
    for (size_t a = 0; a < ends; ++a) {
        // Even rows are forward and odd rows reversed: row 4 is +3 and row 5 is -3. TableLink does
        // the inverse mapping.
        const int32_t from = static_cast<int32_t>(a / 2 + 1) * (a % 2 == 0 ? 1 : -1);
        for (size_t b = 0; b < ends; ++b) {
            const int32_t to = static_cast<int32_t>(b / 2 + 1) * (b % 2 == 0 ? 1 : -1);
            const double cost = LinkCost(from, to);
            m_links[a * ends + b] = cost;
            // Links of a segment to itself never occur in an order. Counting them would pull the
            // minimum down, to 0 for every segment, and make the bound useless.
            if (a / 2 != b / 2) {
                m_cheapestIn[b / 2] = std::min(m_cheapestIn[b / 2], cost);
            }
        }
    }
}

double CCutOrderOptimizer::TableLink(int32_t a, int32_t b) const {
    const size_t ends = 2 * static_cast<size_t>(m_count);
    const size_t from = 2 * Index(a) + (a < 0 ? 1 : 0);
    const size_t to = 2 * Index(b) + (b < 0 ? 1 : 0);
    return m_links[from * ends + to];
}

// Each segment not yet placed must still be entered exactly once, and no entry can cost less than
// its cheapest one, so this sum never exceeds the true cost of the rest.
double CCutOrderOptimizer::RestLowerBound() const {
    double bound = 0.0;
    for (size_t k = 0; k < m_used.size(); ++k) {
        if (m_used[k] == 0) {
            bound += m_cheapestIn[k];
        }
    }
    return bound;
}

bool CCutOrderOptimizer::Spend(int64_t units, int64_t budget) {
    m_spent += units;
    // The threshold moves on by one interval per call, so after a large charge the next calls poll
    // again until it has caught up. An empty poll is skipped and never cancels.
    if (m_spent >= m_nextPoll) {
        m_nextPoll += PollInterval;
        if (m_poll && !m_poll()) {
            m_cancelled = true;
            m_stopped = true;
        }
    }
    // Reaching the budget stops the work as well, but without the cancel flag, which lets Solve
    // and Improve carry on with the order they have.
    if (m_spent >= budget) {
        m_stopped = true;
    }
    return !m_stopped;
}

// m_work holds the entries 0 to depth, m_used marks exactly those segments, and cost is the sum of
// their links. Each call restores the marks it sets, so its caller can go on with the next
// segment.
void CCutOrderOptimizer::BranchAndBound(int depth, double cost) {
    if (m_stopped) {
        return;
    }
    ++m_calls;
    if (cost > m_bestCost) {
        return;
    }
    const int last = m_count - 1;
    if (m_limits.mode == SearchMode::Bounded) {
        // Costs only grow along a branch, and a leaf sums its links in the order that built the
        // cost so far: a branch that is already as dear as the best cannot win.
        if (cost >= m_bestCost) {
            return;
        }
        // At the last position nothing remains to be bounded, so the test is left out there.
        if (depth < last && cost + RestLowerBound() > m_bestCost + m_bestCost * BoundSlack) {
            return;
        }
    }
    ++m_expanded;
    if (!Spend(1, m_limits.searchNodes)) {
        return;
    }
    const auto position = static_cast<size_t>(depth);
    if (depth == last) {
        double full = 0.0;
        for (size_t i = 0; i < position; ++i) {
            full += TableLink(m_work[i], m_work[i + 1]);
        }
        // The strict comparison keeps the first of equally cheap orders, so the sequence in which
        // branches are tried, by rising number and forward first, decides ties.
        if (full < m_bestCost) {
            m_result = m_work;
            m_bestCost = full;
        }
        return;
    }
    const int32_t previous = m_work[position];
    for (size_t k = 0; k < m_used.size() && !m_stopped; ++k) {
        if (m_used[k] != 0) {
            continue;
        }
        m_used[k] = 1;
        for (const int32_t next : {static_cast<int32_t>(k + 1), -static_cast<int32_t>(k + 1)}) {
            m_work[position + 1] = next;
            BranchAndBound(depth + 1, cost + TableLink(previous, next));
        }
        m_used[k] = 0;
    }
    m_work[position + 1] = 0;
}

// Works on m_result in place and keeps a copy of the starting order to fall back on.
void CCutOrderOptimizer::Improve() {
    const std::vector<int32_t> start = m_result;
    const double startCost = OrderCost(start);
    // Clears a stop caused by the exact search's budget but keeps a cancellation, which then makes
    // every loop below end at once.
    m_stopped = m_cancelled;
    m_spent = 0;
    m_nextPoll = PollInterval;
    NeighbourTwoOpt();
    for (int iteration = 1; iteration < IterationLimit && !m_stopped; ++iteration) {
        // Summing afresh in each round keeps the rounding of the incremental changes from piling
        // up.
        double cost = OrderCost(m_result);
        bool improved = RelocationPass(cost);
        // Flips are tried only when relocation finds nothing; a round in which neither helps ends
        // the loop.
        if (!improved && !m_stopped) {
            improved = FlipPass(cost);
        }
        if (!improved) {
            break;
        }
    }
    // Crossing removal gets a budget of its own, so it still runs when the passes above have used
    // theirs up.
    m_stopped = m_cancelled;
    m_spent = 0;
    m_nextPoll = PollInterval;
    RemoveCrossings();
    m_bestCost = OrderCost(m_result);
    // Incremental costs may round either way: the order handed back is never dearer than the
    // order the passes started from.
    if (m_bestCost > startCost) {
        m_result = start;
        m_bestCost = startCost;
    }
}

void CCutOrderOptimizer::NeighbourTwoOpt() {
    const auto n = static_cast<size_t>(m_count);
    // End 2k is the start of segment k + 1, end 2k + 1 its end.
    std::vector<PlanePoint> ends(2 * n);
    for (size_t k = 0; k < n; ++k) {
        ends[2 * k] = {m_startX[k], m_startY[k]};
        ends[2 * k + 1] = {m_endX[k], m_endY[k]};
    }
    // Charges the neighbour search in advance: 2n ends times 8 neighbours times 4, which is 64,000
    // units for 1,000 segments.
    if (!Spend(static_cast<int64_t>(ends.size()) * NeighbourCount * 4, m_limits.heuristicWork)) {
        return;
    }
    const std::vector<int32_t> nearest = NearestPoints(ends, NeighbourCount, true);
    // The inverse of m_result: for each segment, where it stands in the order. TryTwoOpt must keep
    // it in step with every reversal.
    std::vector<int32_t> position(n);
    for (size_t i = 0; i < n; ++i) {
        position[Index(m_result[i])] = static_cast<int32_t>(i);
    }
    double cost = OrderCost(m_result);
    while (!m_stopped && NeighbourTwoOptPass(nearest, position, cost)) {
    }
    m_bestCost = cost;
}

// For each pen-up move, the moves that would let it end at one of the nearest ends of its start.
bool CCutOrderOptimizer::NeighbourTwoOptPass(const std::vector<int32_t>& nearest,
                                             std::vector<int32_t>& position, double& cost) {
    const auto n = static_cast<size_t>(m_count);
    bool improved = false;
    for (size_t i = 0; i + 1 < n && !m_stopped; ++i) {
        const int32_t s = m_result[i];
        // The end at which s is left: +3 leaves at end 5, its stored end, and -3 at end 4, its
        // stored start.
        const size_t exitEnd = 2 * Index(s) + (s > 0 ? 1 : 0);
        for (int m = 0; m < NeighbourCount && !m_stopped; ++m) {
            const int32_t end = nearest[exitEnd * NeighbourCount + static_cast<size_t>(m)];
            // A negative entry closes a list that has fewer neighbours than slots.
            if (end < 0) {
                break;
            }
            const auto p = static_cast<size_t>(position[static_cast<size_t>(end) / 2]);
            // The move after the neighbour's segment, and the one before it.
            for (const size_t j : {p, p - 1}) {
                // For p = 0 no move leads into the segment, and p - 1 has wrapped around to the
                // largest value.
                if (p == 0 && j == p - 1) {
                    continue;
                }
                // The smaller index goes first, as TryTwoOpt expects a < b. The run it reverses
                // starts at a + 1, so position 0 is never touched.
                if (j != i && TryTwoOpt(std::min(i, j), std::max(i, j), position, cost)) {
                    improved = true;
                    break;
                }
            }
        }
    }
    return improved;
}

// Reverses the run after move a up to and including the segment before move b (b = n - 1: up
// to the last segment) when that shortens the path; the moves inside the run keep their lengths.
bool CCutOrderOptimizer::TryTwoOpt(size_t a, size_t b, std::vector<int32_t>& position,
                                   double& cost) {
    const auto n = static_cast<size_t>(m_count);
    std::vector<int32_t>& v = m_result;
    if (!Spend(4, m_limits.heuristicWork)) {
        return false;
    }
    // When the run reaches the last segment, only the link into it changes, as no move follows.
    const bool tail = b + 1 < n;
    const double before = LinkCost(v[a], v[a + 1]) + (tail ? LinkCost(v[b], v[b + 1]) : 0.0);
    const double after = LinkCost(v[a], -v[b]) + (tail ? LinkCost(-v[a + 1], v[b + 1]) : 0.0);
    // The negated form also turns the move down when a cost is not a number.
    if (!(after < before - before * TwoOptGainShare)) {
        return false;
    }
    const auto first = v.begin() + static_cast<ptrdiff_t>(a + 1);
    const auto last = v.begin() + static_cast<ptrdiff_t>(b + 1);
    // Reversing the run takes both steps, turning the sequence round and negating each entry: with
    // a = 0 and b = 2, the order 1 2 3 4 becomes 1 -3 -2 4.
    std::reverse(first, last);
    for (size_t k = a + 1; k <= b; ++k) {
        v[k] = -v[k];
        position[Index(v[k])] = static_cast<int32_t>(k);
    }
    // Charges the length of the run after the fact; the reversal is complete, so a stop raised
    // here takes effect at the next check.
    Spend(static_cast<int64_t>(b - a), m_limits.heuristicWork);
    cost += after - before;
    return true;
}

// Tries to move the entry at j to just after the entry at k, directions unchanged, and takes each
// gain at once. The loops go on over the changed order, so later trials see it.
bool CCutOrderOptimizer::RelocationPass(double& cost) {
    const auto n = static_cast<size_t>(m_count);
    std::vector<int32_t>& v = m_result;
    bool improved = false;
    for (size_t k = 0; k + 1 < n; ++k) {
        for (size_t j = n - 1; j >= 1; --j) {
            if (j == k || (k == 0 && j == 1)) {
                // Moving the entry after position 0 to just after position 0 changes nothing.
                continue;
            }
            if (!Spend(6, m_limits.heuristicWork)) {
                return improved;
            }
            const bool hasNext = j + 1 < n;
            if (j == k + 1 || k == j + 1) {
                // For neighbours the general formula would count their shared link twice, so the
                // pair is swapped instead. The smaller index i is at least 1 here, because the
                // pair 0 and 1 was skipped above, and so v[i - 1] exists.
                const size_t i = std::min(j, k);
                const bool tail = i + 2 < n;
                const double before = LinkCost(v[i - 1], v[i]) + LinkCost(v[i], v[i + 1]) +
                                      (tail ? LinkCost(v[i + 1], v[i + 2]) : 0.0);
                const double after = LinkCost(v[i - 1], v[i + 1]) + LinkCost(v[i + 1], v[i]) +
                                     (tail ? LinkCost(v[i], v[i + 2]) : 0.0);
                if (after < before) {
                    std::swap(v[i], v[i + 1]);
                    cost += after - before;
                    improved = true;
                }
                continue;
            }
            // Three links go and three come: the gap after k opens to take the entry, and the gap
            // it leaves closes. At the end of the order there is nothing behind it to join up.
            const double before = LinkCost(v[k], v[k + 1]) + LinkCost(v[j - 1], v[j]) +
                                  (hasNext ? LinkCost(v[j], v[j + 1]) : 0.0);
            const double after = LinkCost(v[k], v[j]) + LinkCost(v[j], v[k + 1]) +
                                 (hasNext ? LinkCost(v[j - 1], v[j + 1]) : 0.0);
            if (after < before) {
                const auto at = [&v](size_t i) { return v.begin() + static_cast<ptrdiff_t>(i); };
                // The rotation shifts everything between the two places by one. From 1 2 3 4 5, k
                // = 0 and j = 3 give 1 4 2 3 5, while k = 3 and j = 1 give 1 3 4 2 5.
                if (j > k) {
                    std::rotate(at(k + 1), at(j), at(j + 1));
                } else {
                    std::rotate(at(j), at(j + 1), at(k + 1));
                }
                cost += after - before;
                improved = true;
            }
        }
    }
    m_bestCost = cost;
    return improved;
}

bool CCutOrderOptimizer::FlipPass(double& cost) {
    const auto n = static_cast<size_t>(m_count);
    std::vector<int32_t>& v = m_result;
    bool improved = false;
    // Starts at 1, since the direction of the first segment is fixed by the start point.
    for (size_t k = 1; k < n; ++k) {
        if (!Spend(4, m_limits.heuristicWork)) {
            break;
        }
        // Turning a segment round changes only the links on its two sides; the last segment has
        // just the one before it.
        double delta = LinkCost(v[k - 1], -v[k]) - LinkCost(v[k - 1], v[k]);
        if (k + 1 < n) {
            delta += LinkCost(-v[k], v[k + 1]) - LinkCost(v[k], v[k + 1]);
        }
        if (delta < 0) {
            v[k] = -v[k];
            cost += delta;
            improved = true;
        }
    }
    m_bestCost = cost;
    return improved;
}

void CCutOrderOptimizer::RemoveCrossings() {
    // Each pass removes at most one crossing and the next scans from the beginning again, because
    // a reversal changes the moves in its run. The number of passes is limited to the number of
    // segments.
    for (int pass = 0; pass < m_count && !m_stopped; ++pass) {
        if (!RemoveOneCrossing()) {
            break;
        }
    }
}

bool CCutOrderOptimizer::RemoveOneCrossing() {
    const auto n = static_cast<size_t>(m_count);
    std::vector<int32_t>& v = m_result;
    for (size_t j = 0; j + 1 < n; ++j) {
        const Point a = Exit(v[j]);
        const Point b = Entry(v[j + 1]);
        // A move of no length cannot gain from a reversal: the way from c to d by any third point
        // is never shorter than the direct one.
        if (a.x == b.x && a.y == b.y) {
            continue;
        }
        const model::ElementRecord move = MoveLine(a.x, a.y, b.x, b.y);
        for (size_t k = j + 1; k + 1 < n; ++k) {
            if (!Spend(1, m_limits.heuristicWork)) {
                return false;
            }
            const Point c = Exit(v[k]);
            const Point d = Entry(v[k + 1]);
            const model::ElementRecord other = MoveLine(c.x, c.y, d.x, d.y);
            if ((c.x == d.x && c.y == d.y) || !BoxesMeet(move.line, other.line)) {
                continue;
            }
            // The box test has been passed, so the higher charge for an intersection test is due
            // from here on.
            if (!Spend(CrossingTestWork, m_limits.heuristicWork)) {
                return false;
            }
            // Reversing the run between the moves joins a to c and b to d; only a reversal that
            // shortens the path is made, so that touching moves cannot restart the passes
            // without end.
            const double before = Distance(a.x, a.y, b.x, b.y) + Distance(c.x, c.y, d.x, d.y);
            const double after = Distance(a.x, a.y, c.x, c.y) + Distance(b.x, b.y, d.x, d.y);
            // Compares the lengths first, as that is far cheaper than the intersection test.
            if (after < before && MovesCross(move, other)) {
                const auto first = v.begin() + static_cast<ptrdiff_t>(j + 1);
                const auto end = v.begin() + static_cast<ptrdiff_t>(k + 1);
                std::reverse(first, end);
                // The segments in the run are now met from the other side, so each one also has to
                // change direction.
                std::for_each(first, end, [](int32_t& s) { s = -s; });
                return true;
            }
        }
    }
    return false;
}

// The values must be finite because a distance that is not a number never compares as nearer: the
// greedy scan could then find no next segment and be left with entry 0.
bool IsOptimizable(const CToolPath& path, int index) {
    const ToolPathElement* element = path.GetElementAt(index);
    if (element == nullptr || element->pen > 4) {
        return false;
    }
    double sx = 0;
    double sy = 0;
    double ex = 0;
    double ey = 0;
    path.GetStartPointAt(index, sx, sy);
    path.GetEndPointAt(index, ex, ey);
    return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(ex) && std::isfinite(ey);
}

OptimizeOutcome OptimizeChain(const CToolPath& in, CToolPath& out, double x, double y,
                              const OptimizeOptions& options) {
    CCutOrderOptimizer optimizer(options.limits, options.poll);
    for (int i = 0; i < in.GetCount(); ++i) {
        if (!IsOptimizable(in, i)) {
            continue;
        }
        double sx = 0;
        double sy = 0;
        double ex = 0;
        double ey = 0;
        in.GetStartPointAt(i, sx, sy);
        in.GetEndPointAt(i, ex, ey);
        // The id is the element's index in the input path, which leads from a segment number back
        // to the element even when others were skipped.
        optimizer.AddSegment(sx, sy, ex, ey, i);
    }
    // Reverses a copy, so the input path stays as it was. The element pointer needs no test, since
    // only indices that passed IsOptimizable are stored as ids.
    auto append = [&in, &out](int32_t index, bool reversed) {
        ToolPathElement copy = *in.GetElementAt(index);
        if (reversed) {
            CToolPath::ReverseElement(copy);
        }
        out.Add(copy, 0, in.GetTagAt(index), 1);
    };
    // A single element has no links to shorten, so only the approach decides: it is reversed when
    // its end is strictly nearer to (x, y). A closed one keeps its direction.
    if (optimizer.Count() == 1) {
        const int32_t index = optimizer.SegmentId(1);
        double sx = 0;
        double sy = 0;
        double ex = 0;
        double ey = 0;
        in.GetStartPointAt(index, sx, sy);
        in.GetEndPointAt(index, ex, ey);
        const bool open =
            std::fabs(sx - ex) >= SamePointTolerance || std::fabs(sy - ey) >= SamePointTolerance;
        append(index, open && Distance(x, y, ex, ey) < Distance(x, y, sx, sy));
        return OptimizeOutcome::Shortest;
    }
    const OptimizeOutcome outcome = optimizer.Solve(x, y);
    // Returns before the first append, so a cancelled run leaves the output path untouched.
    if (outcome == OptimizeOutcome::Cancelled) {
        return outcome;
    }
    for (const int32_t entry : optimizer.ResultOrder()) {
        append(optimizer.SegmentId(std::abs(entry)), entry < 0);
    }
    return outcome;
}

} // namespace cam
