/*
 * Drives the bend and join commands through simulated clicks and compares the live records and the
 * machining path afterwards. Bending takes two clicks: the first picks a line and takes it off the
 * path, the second sets the new point and puts two legs in its place. Joining takes one click, on
 * a point that two lines share or on an arc, and leaves one straight line.
 */
#include "cam/polyline_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/cam/parameter_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using test_support::ArcRecord;
using test_support::CircleRecord;
using test_support::LineRecord;

class PolylineCommandsTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        // The fixture prepares the tables and windows that the commands are bound to, so it has to
        // run first.
        ParameterCommandFixture::SetUp();
        BindPolylineCommands(m_tables, {m_windows, m_pick});
    }

    // The live line of the machining layer that runs between the points, in either direction.
    std::optional<ElementRecord> LiveLine(double x1, double y1, double x2, double y2) const {
        for (const ElementRecord& r : Live()) {
            if (r.type != model::ElementType::Line || r.layer != model::MainLayer) {
                continue;
            }
            const model::LineTail& l = r.line;
            if ((l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2)) {
                return r;
            }
        }
        return std::nullopt;
    }
};

// Works on its own copy, so it can wrap a record builder directly inside a list of cases.
ElementRecord Machined(ElementRecord line, double depth, int32_t cutSpeed, int32_t plungeSpeed) {
    line.line.depth = depth;
    line.line.cutSpeed = cutSpeed;
    line.line.plungeSpeed = plungeSpeed;
    return line;
}

TEST_F(PolylineCommandsTest, BendingALineKeepsItsMachiningValuesAndItsPlaceInThePath) {
    Draw({Cut(10, 20, 20, 20), Machined(Cut(20, 20, 40, 20), 1.5, 30, 10), Cut(40, 20, 50, 20)});
    const std::vector<PathEntry> before = Path();
    EXPECT_EQ(Start(ToPolylineCommandId), 1);
    EXPECT_EQ(m_windows.panes, (test_support::PromptPanes{5499, 5556, 22008}));
    // Click returns the step reached: 3 waits for the new point, 1 for a line to pick.
    EXPECT_EQ(Click(30, 20), 3);
    EXPECT_EQ(RubberBand(), RubberBendLegs);
    EXPECT_EQ(m_windows.panes.prompt, NewPointPrompt);
    EXPECT_EQ(State().feedbackPlacement.count, 2);

    // The line from (20, 20) to (40, 20) becomes two legs meeting at (30, 26), and they take its
    // place between the neighbours.
    EXPECT_EQ(Click(30, 26), 1);
    EXPECT_EQ(RubberBand(), input::NoRubberBand);
    const std::vector<PathEntry> expected = {
        {10, 20, 20, 20, 1}, {20, 20, 30, 26, 1}, {30, 26, 40, 20, 1}, {40, 20, 50, 20, 1}};
    EXPECT_EQ(Path(), expected);
    for (const std::optional<ElementRecord>& leg :
         {LiveLine(20, 20, 30, 26), LiveLine(30, 26, 40, 20)}) {
        ASSERT_TRUE(leg.has_value());
        EXPECT_EQ(leg->line.depth, 1.5);
        EXPECT_EQ(leg->line.cutSpeed, 30);
        EXPECT_EQ(leg->line.plungeSpeed, 10);
    }
    // The step is closed first so that the undo takes back the finished bend as a whole.
    model::CommitStep(List());
    Undo();
    EXPECT_EQ(Path(), before);
}

TEST_F(PolylineCommandsTest, StepBackOrEndBeforeTheNewPointBringsTheLineBack) {
    Draw({Cut(10, 20, 40, 20)});
    const std::vector<PathEntry> before = Path();
    Start(ToPolylineCommandId);
    // The picked line leaves the path at once, so stepping back and ending must both restore it
    // when no new point was set.
    Click(25, 20);
    EXPECT_TRUE(Path().empty());
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(Path(), before);
    Click(25, 20);
    End();
    EXPECT_EQ(Path(), before);
    Start(ToPolylineCommandId);
    EXPECT_EQ(Click(100, 100), 1); // nothing there
    EXPECT_EQ(Path(), before);
}

TEST_F(PolylineCommandsTest, BendTakesOnlyLinesOfTheMachiningLayer) {
    // The clicks below hit this line on layer 3 and the top of an arc; the command stays at step 1
    // for both.
    Append(LineRecord(10, 50, 40, 50, {.pen = 1, .layer = 3}));
    Draw({ArcRecord(60, 50, 10, 10, 0, 180)});
    Start(ToPolylineCommandId);
    EXPECT_EQ(Click(25, 50), 1);
    EXPECT_EQ(Click(60, 60), 1);
    EXPECT_EQ(RubberBand(), input::NoRubberBand);
}

TEST_F(PolylineCommandsTest, JoinDropsTheSharedPointWhicheverEndsMeet) {
    struct Case {
        ElementRecord a;
        ElementRecord b;
        PathEntry joined;
    };
    const Case cases[] = {
        {Cut(0, 0, 5, 3), Cut(5, 3, 10, 0), {0, 0, 10, 0, 1}}, // end meets start
        {Cut(5, 3, 0, 0), Cut(5, 3, 10, 0), {0, 0, 10, 0, 1}}, // shared starts
        {Cut(0, 0, 5, 3), Cut(10, 0, 5, 3), {0, 0, 10, 0, 1}}, // shared ends
        {Cut(5, 3, 10, 0), Cut(0, 0, 5, 3), {0, 0, 10, 0, 1}}, // start meets end
    };
    // Cases are 30 apart so that a click finds the lines of its own case and not an earlier
    // result.
    double y = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(y);
        ElementRecord a = c.a;
        ElementRecord b = c.b;
        for (ElementRecord* r : {&a, &b}) {
            r->line.y1 += y;
            r->line.y2 += y;
            r->line.x1 += 20;
            r->line.x2 += 20;
        }
        // Appended without cut order, so that no connecting line lies between them.
        Append(a);
        Append(b);
        Start(JoinPolylineCommandId);
        // This is the shared point (5, 3) after the shift by (20, y).
        Click(25, y + 3);
        const PathEntry& j = c.joined;
        EXPECT_TRUE(LiveLine(j.x1 + 20, j.y1 + y, j.x2 + 20, j.y2 + y).has_value());
        EXPECT_FALSE(LiveLine(a.line.x1, a.line.y1, a.line.x2, a.line.y2).has_value());
        EXPECT_FALSE(LiveLine(b.line.x1, b.line.y1, b.line.x2, b.line.y2).has_value());
        y += 30;
    }
}

TEST_F(PolylineCommandsTest, JoinKeepsCommonValuesAndFallsBackToDefaultsWhereTheyDiffer) {
    struct Case {
        ElementRecord a;
        ElementRecord b;
        double depth;
        int32_t cutSpeed;
        uint8_t pen;
    };
    // Depths 1.0 and 2.0 differ, so the joined line gets HUGE_VAL; cut speeds 20 and 30 give 0,
    // while equal values carry over. The expected pen is 1 where both lines have zero speeds and 2
    // in the cases where they carry speeds.
    const Case cases[] = {
        {Machined(Cut(0, 0, 5, 3), 1.0, 20, 5), Machined(Cut(5, 3, 10, 0), 2.0, 20, 5), HUGE_VAL,
         20, 2},
        {Machined(Cut(0, 0, 5, 3), 1.0, 0, 0), Machined(Cut(5, 3, 10, 0), 2.0, 0, 0), HUGE_VAL, 0,
         1},
        {Machined(Cut(0, 0, 5, 3), 1.5, 20, 5), Machined(Cut(5, 3, 10, 0), 1.5, 30, 5), 1.5, 0, 2},
    };
    double y = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(y);
        ElementRecord a = c.a;
        ElementRecord b = c.b;
        for (ElementRecord* r : {&a, &b}) {
            r->line.y1 += y;
            r->line.y2 += y;
        }
        Draw({a, b});
        Start(JoinPolylineCommandId);
        Click(5, y + 3);
        const std::optional<ElementRecord> joined = LiveLine(0, y, 10, y);
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(joined->line.depth, c.depth);
        EXPECT_EQ(joined->line.cutSpeed, c.cutSpeed);
        EXPECT_EQ(joined->pen, c.pen);
        y += 30;
    }
}

TEST_F(PolylineCommandsTest, ConnectingLinesJoinIntoAConnectingLine) {
    // The cuts on either side leave the two pen 7 lines as the connection between them; the joined
    // line keeps pen 7 and does not become a cut.
    Append(Cut(-10, 20, 0, 20));
    Append(LineRecord(0, 20, 5, 23, {.pen = 7}));
    Append(LineRecord(5, 23, 10, 20, {.pen = 7}));
    Append(Cut(10, 20, 20, 20));
    Start(JoinPolylineCommandId);
    Click(5, 23);
    const std::optional<ElementRecord> joined = LiveLine(0, 20, 10, 20);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->pen, 7);
}

TEST_F(PolylineCommandsTest, JoinRefusesMixedPensOtherLayersAndFullCircles) {
    Append(LineRecord(0, 20, 5, 23, {.pen = 1}));
    Append(LineRecord(5, 23, 10, 20, {.pen = 7}));
    Append(LineRecord(0, 60, 5, 63, {.pen = 1}));
    Append(LineRecord(5, 63, 10, 60, {.pen = 1, .layer = 3}));
    Append(CircleRecord(50, 50, 5));
    const std::vector<ElementRecord> before = Live();
    Start(JoinPolylineCommandId);
    // The clicks fall on a joint of pens 1 and 7, a joint of two layers, and the circle's point at
    // angle 0. A join would replace two lines by one, so the live count reveals it.
    for (const auto& [x, y] : {std::pair{5.0, 23.0}, {5.0, 63.0}, {55.0, 50.0}}) {
        Click(x, y);
        EXPECT_EQ(Live().size(), before.size()) << x << "," << y;
    }
}

TEST_F(PolylineCommandsTest, JoinReplacesACircularArcByItsChordAndUndoBringsItBack) {
    // The arc runs clockwise from (10, 20) over its top (15, 25) to (20, 20), so its chord fills
    // the gap between the two cuts.
    Draw({Cut(0, 20, 10, 20), ArcRecord(15, 20, 5, 5, 180, -180), Cut(20, 20, 30, 20)});
    const std::vector<PathEntry> before = Path();
    Start(JoinPolylineCommandId);
    Click(15, 25);
    const std::vector<PathEntry> expected = {
        {0, 20, 10, 20, 1}, {10, 20, 20, 20, 1}, {20, 20, 30, 20, 1}};
    const std::vector<PathEntry> after = Path();
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The chord's ends are computed from the arc's angles, so they are compared within 1e-9.
        EXPECT_NEAR(after[i].x1, expected[i].x1, 1e-9) << i;
        EXPECT_NEAR(after[i].y1, expected[i].y1, 1e-9) << i;
        EXPECT_NEAR(after[i].x2, expected[i].x2, 1e-9) << i;
        EXPECT_NEAR(after[i].y2, expected[i].y2, 1e-9) << i;
    }
    model::CommitStep(List());
    Undo();
    EXPECT_EQ(Path(), before);
}

} // namespace
} // namespace cam
