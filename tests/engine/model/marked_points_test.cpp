/*
 * Checks how intersections are collected in a table of marks and how a line or arc is then cut at
 * those marks into pieces. MarkIntersectionPoints adds to what the table already holds, skips
 * points it has, and returns 0, or 1 when it cannot store a point. The split functions order the
 * marks along the element and append the pieces to an element list. The fixture installs a context
 * before creating that list, and destroys the list before withdrawing the context.
 */
#include "engine/model/marked_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"
#include "tests/support/element_records.h"

namespace model {
namespace {

using test_support::ArcRecord;
using test_support::CircleRecord;
using test_support::LineRecord;

constexpr double Rad = std::numbers::pi / 180.0;

// Appends without checking for room, so the count must be below MarkedPointCapacity. The mark's
// type is left as it was.
void AddMark(MarkedPointTable& table, double x, double y) {
    table.x[static_cast<size_t>(table.count)] = x;
    table.y[static_cast<size_t>(table.count)] = y;
    ++table.count;
}

TEST(MarkIntersectionPoints, AppendsPointsOnBothElementsOnce) {
    MarkedPointTable table;
    // Preset to show that storing a point in slot 0 does not overwrite the type kept there.
    table.types[0] = 7;
    // The circle crosses the line at (+-6, 8); only (6, 8) lies on the segment.
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(0, 8, 20, 8), CircleRecord(0, 0, 10), table), 0);
    ASSERT_EQ(table.count, 1);
    EXPECT_NEAR(table.x[0], 6, 1e-12);
    EXPECT_EQ(table.y[0], 8);
    EXPECT_EQ(table.types[0], 7);

    // Marking the same pair again adds nothing.
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(0, 8, 20, 8), CircleRecord(0, 0, 10), table), 0);
    EXPECT_EQ(table.count, 1);

    // Outside the arc's sweep: nothing.
    EXPECT_EQ(
        MarkIntersectionPoints(LineRecord(-20, 8, 20, 8), ArcRecord(0, 0, 10, 10, 180, 180), table),
        0);
    EXPECT_EQ(table.count, 1);

    // Parallel lines: nothing.
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(0, 0, 1, 0), LineRecord(0, 1, 1, 1), table), 0);
    EXPECT_EQ(table.count, 1);
}

TEST(MarkIntersectionPoints, StopsWhenTheTableIsFull) {
    MarkedPointTable table;
    // The fillers start at (1000, 1000), far from the circle, so neither crossing at (10, 0) and
    // (-10, 0) is mistaken for a duplicate and both need a slot.
    for (int i = 0; i < MarkedPointCapacity - 1; ++i) {
        AddMark(table, 1000 + i, 1000);
    }
    // Two new points, but only one slot.
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(-20, 0, 20, 0), CircleRecord(0, 0, 10), table), 1);
    EXPECT_EQ(table.count, MarkedPointCapacity);
    // A full table is never written past its end.
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(-20, 5, 20, 5), CircleRecord(0, 0, 10), table), 1);
    EXPECT_EQ(table.count, MarkedPointCapacity);
    MarkedPointTable corrupt;
    // A negative count would index in front of the arrays; it is refused like a full table and
    // left unchanged.
    corrupt.count = -3;
    EXPECT_EQ(MarkIntersectionPoints(LineRecord(-20, 5, 20, 5), CircleRecord(0, 0, 10), corrupt),
              1);
    EXPECT_EQ(corrupt.count, -3);
}

class SplitAtMarkedPoints : public ::testing::Test {
protected:
    void SetUp() override {
        InstallElementListContext(&m_context);
        ASSERT_EQ(CreateElementList(m_list), &m_list);
        m_context.SetCurrentElementList(&m_list);
    }
    void TearDown() override {
        DestroyElementList(m_list);
        // The context is a member of the fixture, so the installed pointer has to be withdrawn
        // before the fixture is destroyed.
        InstallElementListContext(nullptr);
    }

    // Reads back the whole list in stored order, including pieces appended by earlier splits in
    // the same test.
    std::vector<ElementRecord> Pieces() const {
        std::vector<ElementRecord> pieces;
        for (int32_t i = 0; i < m_list.recordCount; ++i) {
            ElementRecord r;
            EXPECT_EQ(ReadElement(m_list, i, r), ListDone);
            pieces.push_back(r);
        }
        return pieces;
    }

    DefaultElementListContext m_context;
    ElementList m_list;
    MarkedPointTable m_table;
};

TEST_F(SplitAtMarkedPoints, LinePiecesRunFromTheStartWhateverTheTableOrder) {
    // The marks are entered from far to near. Cutting in table order would run 0-7, 7-3, 3-10;
    // ordered from the line's start the pieces are 0-3, 3-7 and 7-10, each with the pen of the
    // source line.
    AddMark(m_table, 7, 0);
    AddMark(m_table, 3, 0);
    m_table.types[0] = 1;
    m_table.types[1] = 2;
    ElementRecord line = LineRecord(0, 0, 10, 0);
    line.pen = 3;
    SplitLineAtMarkedPoints(line, m_table, m_list);
    const std::vector<ElementRecord> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    const double ends[][2] = {{0, 3}, {3, 7}, {7, 10}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].line.x1, ends[i][0]);
        EXPECT_EQ(pieces[i].line.x2, ends[i][1]);
        EXPECT_EQ(pieces[i].pen, 3);
    }
    // The table's points were sorted; their types stayed in place.
    EXPECT_EQ(m_table.x[0], 3);
    EXPECT_EQ(m_table.types[0], 1);
}

TEST_F(SplitAtMarkedPoints, LineSkipsPiecesOfNoLength) {
    // A mark on the start point would produce a piece from (0, 0) to (0, 0), so two pieces are
    // expected and not three.
    AddMark(m_table, 0, 0);
    AddMark(m_table, 5, 5);
    SplitLineAtMarkedPoints(LineRecord(0, 0, 10, 10), m_table, m_list);
    ASSERT_EQ(m_list.recordCount, 2);
    EXPECT_EQ(Pieces()[0].line.x2, 5);
}

TEST_F(SplitAtMarkedPoints, LineWithoutMarksIsAppendedWhole) {
    SplitLineAtMarkedPoints(LineRecord(1, 2, 3, 4), m_table, m_list);
    ASSERT_EQ(m_list.recordCount, 1);
    EXPECT_EQ(Pieces()[0].line.y2, 4);
}

TEST_F(SplitAtMarkedPoints, ArcPiecesFollowTheSweep) {
    struct Case {
        const char* name;
        double start;
        double sweep;
        std::vector<double> marks; // angles
        std::vector<std::pair<double, double>> pieces;
    };
    // Pieces are pairs of start and signed sweep. From 10 over 100 degrees with marks at 40 and 80
    // the sweeps are 30, 40 and 30. Across zero, the mark at 10 is 40 degrees after 330, which
    // leaves 20. A full circle is also cut at its own start, so two marks give three pieces.
    const Case cases[] = {
        {"counter-clockwise", 10, 100, {80, 40}, {{10, 30}, {40, 40}, {80, 30}}},
        {"clockwise", 110, -100, {40, 80}, {{110, -30}, {80, -40}, {40, -30}}},
        {"across zero", 330, 60, {10}, {{330, 40}, {10, 20}}},
        {"mark at an end", 10, 100, {10, 60}, {{10, 50}, {60, 50}}},
        // A mark off the arc would make a piece the arc never covered.
        {"mark outside the sweep", 10, 100, {200, 60}, {{10, 50}, {60, 50}}},
        {"full circle", 0, 360, {90, 270}, {{0, 90}, {90, 180}, {270, 90}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedPointTable table;
        for (double a : c.marks) {
            AddMark(table, 2 + 5 * std::cos(a * Rad), 3 + 5 * std::sin(a * Rad));
        }
        // The list is shared by all rows and keeps growing, so each row looks only at the records
        // added after this count.
        const int32_t before = m_list.recordCount;
        SplitArcAtMarkedPoints(ArcRecord(2, 3, 5, 5, c.start, c.sweep), table, m_list);
        const std::vector<ElementRecord> all = Pieces();
        // Has to stop the test on a mismatch, because the loop below indexes the new records by
        // the expected count.
        ASSERT_EQ(all.size() - static_cast<size_t>(before), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const ArcTail& piece = all[static_cast<size_t>(before) + i].arc;
            // The list stores start angles brought into [0, 360).
            EXPECT_NEAR(piece.start, NormalizeDegrees(c.pieces[i].first), 1e-9) << i;
            EXPECT_NEAR(piece.sweep, c.pieces[i].second, 1e-9) << i;
        }
    }
}

} // namespace
} // namespace model
