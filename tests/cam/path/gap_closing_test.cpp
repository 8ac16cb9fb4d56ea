/*
 * Tests CToolPath::CloseGaps, which turns a chain of cutting and connecting elements into one
 * continuous, numbered path. Fill loads records into a path and tags each with its input position.
 * After the call the tests read states, numbers, tags and end points back from the same path.
 * Removed elements stay in place with state ActionRemoved, so indexes and counts still include
 * them, and loops over the result have to skip them. Fixed chains cover the single rules, and a
 * random run checks continuity and numbering over many chains.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/tool_path.h"
#include "engine/model/element_list_context.h"
#include "engine/model/layer_display_table.h"
#include "tests/cam/path/path_test_records.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using testing::Arc;
using testing::Line;

constexpr uint8_t Cut = 1;
constexpr uint8_t PenUp = 7;

// State 0 stands for an element whose numbers were already right, 1 for one that was added or
// changed, and 3 for a removed one.
struct Expected {
    uint16_t state;
    int32_t cutOrder;
    int32_t cutSequence;
};

void Fill(CToolPath& path, const std::vector<ElementRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        // The tag is the index in the input. It lets a test find the source of an element even
        // after inserted lines have shifted the positions.
        path.Add(records[i], 0, static_cast<int32_t>(i), 1);
    }
}

void ExpectNumbers(const CToolPath& path, const std::vector<Expected>& expected) {
    // A wrong count ends this helper before the loop can index past the expected values. The
    // calling test itself goes on.
    ASSERT_EQ(path.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < path.GetCount(); ++i) {
        const ElementRecord& e = *path.GetElementAt(i);
        const Expected& x = expected[static_cast<size_t>(i)];
        EXPECT_EQ(e.state, x.state) << "element " << i;
        // The numbers of a removed element carry no meaning, so those in the expected list are
        // ignored.
        if (x.state != ActionRemoved) {
            EXPECT_EQ(e.cutOrder, x.cutOrder) << "element " << i;
            EXPECT_EQ(e.cutSequence, x.cutSequence) << "element " << i;
        }
    }
}

TEST(CloseGaps, JoinsCuttingElementsWithAConnectingLine) {
    ElementRecord first = Line(0, 0, 10, 0, Cut);
    // These are the numbers a first cut gets anyway, so the element comes back with state 0. The
    // second one has yet to be numbered and comes back with 1.
    first.cutOrder = 0;
    first.cutSequence = 1;
    CToolPath path;
    Fill(path, {first, Line(20, 5, 30, 5, Cut)});
    EXPECT_EQ(path.CloseGaps(0), 3);
    ExpectNumbers(path, {{0, 0, 1}, {1, 1, 0}, {1, 2, 2}});
    const ElementRecord& line = *path.GetElementAt(1);
    // The made line has no input position and carries a tag of its own. The second cut moves to
    // index 2 but keeps tag 1.
    EXPECT_EQ(path.GetTagAt(1), ChainMadeTag);
    EXPECT_EQ(line.type, ElementType::Line);
    EXPECT_EQ(line.pen, ConnectingLinePen);
    EXPECT_EQ(line.lineType, ConnectingLineType);
    EXPECT_EQ(line.line.pitch, ConnectingLinePitch);
    EXPECT_EQ(line.line.depth, HUGE_VAL);
    EXPECT_EQ(line.line.x1, 10);
    EXPECT_EQ(line.line.y1, 0);
    EXPECT_EQ(line.line.x2, 20);
    EXPECT_EQ(line.line.y2, 5);
    EXPECT_EQ(path.GetTagAt(2), 1);
}

TEST(CloseGaps, TheConnectingLineLiesOnTheMachiningLayerWhateverTheCurrentLayer) {
    model::DefaultElementListContext context;
    model::CurrentAttributes head;
    head.layer = 127;
    context.SetAttributes(head);
    // The context is installed for the whole process, and its current layer 127 is what the made
    // line must not pick up.
    model::InstallElementListContext(&context);
    CToolPath path;
    Fill(path, {Line(0, 0, 10, 0, Cut), Line(20, 5, 30, 5, Cut)});
    path.CloseGaps(0);
    // Taken out before the first assertion, because a failing ASSERT leaves the test at once and
    // would leave the installed pointer aimed at a local object that is gone.
    model::InstallElementListContext(nullptr);
    ASSERT_EQ(path.GetCount(), 3);
    EXPECT_EQ(path.GetElementAt(1)->pen, ConnectingLinePen);
    EXPECT_EQ(path.GetElementAt(1)->layer, model::MainLayer);
}

// One input chain with the state expected for each of its elements. The ends are a flat list of x,
// y pairs.
struct GapCase {
    const char* name;
    std::vector<ElementRecord> chain;
    std::vector<uint16_t> states;
    // The ends of the elements that stay, in order.
    std::vector<double> ends;
};

// Connecting runs that come back are removed, connecting ends are moved onto the cut, and
// connecting moves at either end of the path are removed.
TEST(CloseGaps, RemovesOrMovesConnectingRuns) {
    // The offsets of 0.0005 stand for points that differ but count as meeting. In the last case
    // the first connecting line is stretched from (15, 0) to (20, 0), which bridges the gap up to
    // 16 and makes the second one superfluous. That is why the states read 1, 1, 3, 1.
    const GapCase cases[] = {
        {"run leading away and back to the cut's end",
         {Line(0, 0, 10, 0, Cut), Line(20, 0, 20, 10, PenUp), Line(20, 10, 10, 0.0005, PenUp),
          Line(10, 0, 10, 10, Cut)},
         {1, 3, 3, 1},
         {10, 0, 10, 10}},
        {"run that left from where the next cut starts",
         {Line(0, 0, 10, 0, Cut), Line(10, 0, 20, 20, PenUp), Line(20, 20, 30, 30, PenUp),
          Line(10.0005, 0, 10, 10, Cut)},
         {1, 3, 3, 1},
         {10, 0, 10, 10}},
        {"connecting line that starts off the cut",
         {Line(0, 0, 10, 0, Cut), Line(12, 0, 20, 0, PenUp), Line(20, 0, 20, 10, Cut)},
         {1, 1, 1},
         {10, 0, 20, 0, 20, 10}},
        {"connecting line that ends off the next cut",
         {Line(0, 0, 10, 0, Cut), Line(10, 0, 20, 2, PenUp), Line(20, 0, 20, 10, Cut)},
         {1, 1, 1},
         {10, 0, 20, 0, 20, 10}},
        {"connecting moves at both ends",
         {Line(-5, -5, -1, -1, PenUp), Line(0, 0, 10, 0, Cut), Line(10, 0, 20, 0, PenUp)},
         {3, 1, 3},
         {10, 0}},
        {"two connecting lines with a gap",
         {Line(0, 0, 10, 0, Cut), Line(10, 0, 15, 0, PenUp), Line(16, 0, 20, 0, PenUp),
          Line(20, 0, 30, 0, Cut)},
         {1, 1, 3, 1},
         {10, 0, 20, 0, 30, 0}},
    };
    for (const GapCase& c : cases) {
        CToolPath path;
        Fill(path, c.chain);
        // The count equals the input size, because removed elements are still counted and none of
        // these chains needs a new line.
        EXPECT_EQ(path.CloseGaps(0), static_cast<int>(c.chain.size())) << c.name;
        std::vector<double> ends;
        for (int i = 0; i < path.GetCount(); ++i) {
            EXPECT_EQ(path.GetElementAt(i)->state, c.states[static_cast<size_t>(i)])
                << c.name << " element " << i;
            if (path.GetElementAt(i)->state != ActionRemoved) {
                double x = 0;
                double y = 0;
                path.GetEndPointAt(i, x, y);
                ends.push_back(x);
                ends.push_back(y);
            }
        }
        EXPECT_EQ(ends, c.ends) << c.name;
    }
}

TEST(CloseGaps, TurnsAMovedConnectingArcIntoALine) {
    CToolPath path;
    Fill(path, {Line(0, 0, 10, 0, Cut), Arc(15, 0, 5, 180, -180, PenUp), Line(20, 0, 30, 0, Cut)});
    // The arc runs from (10, 0) to (20, 0) and met the cut until this change. With the cut ending
    // at 9 its start has to move, and an arc is not bent to fit but replaced by a line.
    path.GetElementAt(0)->line.x2 = 9;
    path.CloseGaps(0);
    const ElementRecord& moved = *path.GetElementAt(1);
    ASSERT_EQ(moved.type, ElementType::Line);
    EXPECT_EQ(moved.line.x1, 9);
    // The end is computed from the arc's angles, so it may be off by rounding, while the new start
    // is the exact end of the cut.
    EXPECT_NEAR(moved.line.x2, 20, 1e-12);
    EXPECT_NEAR(moved.line.y2, 0, 1e-12);
}

TEST(CloseGaps, KeepsStatesAndSkipsRemovedElementsWhenAsked) {
    CToolPath path;
    Fill(path, {Line(0, 0, 10, 0, Cut), Line(50, 50, 60, 60, Cut), Line(10, 0, 20, 0, Cut)});
    path.GetElementAt(1)->state = ActionRemoved;
    path.GetElementAt(1)->cutOrder = 7;
    path.GetElementAt(0)->cutOrder = 0;
    path.GetElementAt(0)->cutSequence = 1;
    // With 1 the element removed beforehand is passed over: the first cut ends at (10, 0), where
    // the third starts, so no line is made. The third then follows directly with cutOrder 1 and
    // cutSequence 2.
    EXPECT_EQ(path.CloseGaps(1), 3);
    ExpectNumbers(path, {{0, 0, 1}, {3, 7, 0}, {1, 1, 2}});
}

// Random chains of cutting and connecting lines and arcs with gaps, removed elements and
// connecting ends: afterwards the live elements form one continuous path, numbered in order.
TEST(CloseGaps, LeavesOneContinuousNumberedPath) {
    // The fixed seed makes a failing round come back with the same chain.
    std::mt19937 random(1214);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    std::uniform_int_distribution<int> kind(0, 9);
    const uint8_t pens[] = {0, 1, 2, 4, 5, 6, 7, 9};
    for (int round = 0; round < 300; ++round) {
        std::vector<ElementRecord> chain;
        double x = 0;
        double y = 0;
        for (int i = 0; i < 30; ++i) {
            const uint8_t pen = pens[random() % std::size(pens)];
            const int k = kind(random);
            if (k < 3) {
                // Three of the ten kinds shift the start by up to 5 on each axis. The other kinds,
                // apart from the jump back below, continue where the last element ended.
                x += coordinate(random) / 10; // a gap before this element
                y += coordinate(random) / 10;
            } else if (k == 3 && !chain.empty()) {
                // back to where an earlier element started
                const ElementRecord& earlier = chain[random() % chain.size()];
                // Going back to an earlier start makes it likely that a connecting run returns to
                // a point already on the path, the case in which runs are removed.
                CToolPath::GetStartPoint(earlier, x, y);
            }
            if (k == 4) {
                // The radius lies between 1 and 6 and the sweep between -150 and 150 degrees. With
                // the centre at x - r and a start angle of 0, the arc begins at (x, y): for x = 7
                // and r = 2 the centre is at 5 and the start at 7.
                const double r = 1 + std::fabs(coordinate(random)) / 10;
                ElementRecord arc = Arc(x - r, y, r, 0, coordinate(random) * 3, pen);
                chain.push_back(arc);
                // The next element continues from the arc's computed end, so the chain has no gap
                // here unless one is drawn on purpose.
                CToolPath::GetEndPoint(arc, x, y);
            } else {
                const double ex = x + coordinate(random);
                const double ey = y + coordinate(random);
                chain.push_back(Line(x, y, ex, ey, pen));
                x = ex;
                y = ey;
            }
        }
        CToolPath path;
        Fill(path, chain);
        for (int i = 0; i < path.GetCount(); ++i) {
            // About one element in 15 is marked removed before the call, which opens gaps in
            // places where the chain was continuous.
            if (random() % 15 == 0) {
                path.GetElementAt(i)->state = ActionRemoved;
            }
        }
        // Even rounds pass 0 and odd rounds 1, so both settings must lead to a continuous path.
        const int count = path.CloseGaps(static_cast<int16_t>(round % 2));
        ASSERT_EQ(count, path.GetCount());
        int32_t order = 0;
        int32_t sequence = 1;
        // Index of the last live element, or -1 until one is found. Neighbours in the path need
        // not be neighbours by index, since removed ones may lie between them.
        int previous = -1;
        for (int i = 0; i < count; ++i) {
            const ElementRecord& e = *path.GetElementAt(i);
            if (e.state == ActionRemoved) {
                continue;
            }
            // The order grows by one with each live element, connecting or not, whereas the
            // sequence below moves on with cutting pens alone.
            EXPECT_EQ(e.cutOrder, order++) << "round " << round;
            if (IsCuttingPen(e.pen)) {
                EXPECT_EQ(e.cutSequence, sequence++) << "round " << round;
            }
            if (previous >= 0) {
                double ex = 0;
                double ey = 0;
                double sx = 0;
                double sy = 0;
                path.GetEndPointAt(previous, ex, ey);
                path.GetStartPointAt(i, sx, sy);
                // The tolerance of 0.001 applies to each axis separately.
                EXPECT_TRUE(std::fabs(ex - sx) < 0.001 && std::fabs(ey - sy) < 0.001)
                    << "round " << round << " gap before element " << i;
            } else {
                // The first live element has nothing to connect from, so a connecting move there
                // would be left over.
                EXPECT_FALSE(IsConnectingPen(e.pen)) << "round " << round;
            }
            previous = i;
        }
        // Nothing may be left alive in a round, and then there is no last element to look at.
        if (previous >= 0) {
            EXPECT_FALSE(IsConnectingPen(path.GetElementAt(previous)->pen)) << "round " << round;
        }
        for (int i = 0; i < count; ++i) {
            const int32_t tag = path.GetTagAt(i);
            if (tag != ChainMadeTag) {
                // For an element taken from the input the tag leads back to its source record.
                // Moving or renumbering it must leave its pen as it was.
                EXPECT_EQ(path.GetElementAt(i)->pen, chain[static_cast<size_t>(tag)].pen);
            }
        }
    }
}

} // namespace
} // namespace cam
