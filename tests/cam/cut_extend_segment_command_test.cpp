/*
 * Checks cutting a part out of a line or arc and extending one, at two levels. The geometry
 * functions are called directly on a SegmentEditBlock, and the commands are run by clicks on a
 * drawn path. A row of a table serves both: its pieces are compared in small row units, while its
 * elements, clicks and expected path are moved to sheet coordinates by Placed. After a command the
 * path has to be joined by connecting lines and renumbered, and one undo has to restore it.
 */
#include "cam/cut_extend_segment_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cam/segment_edit.h"
#include "tests/cam/parameter_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using test_support::ArcRecord;
using test_support::LineRecord;

// The rows are drawn ten times larger, away from the sheet's corner, so that the pick window of
// a few pixels finds only the element meant.
constexpr double Scale = 10;
// Together with the scale this puts the row point (3, 0) at (130, 100) on the sheet.
constexpr double Origin = 100;

PathPoint Placed(PathPoint p) {
    return {Origin + Scale * p.x, Origin + Scale * p.y};
}

// The pen is passed through as it is, since it tells cuts from connecting lines and has nothing to
// do with position.
PathEntry Placed(PathEntry e) {
    return {Origin + Scale * e.x1, Origin + Scale * e.y1, Origin + Scale * e.x2,
            Origin + Scale * e.y2, e.pen};
}

ElementRecord Placed(ElementRecord r) {
    if (r.type == model::ElementType::Line) {
        // The last two values are set to 0 and not taken over, so a test that needs its own
        // machining values has to set them after placing the line.
        r.line = {Origin + Scale * r.line.x1,
                  Origin + Scale * r.line.y1,
                  Origin + Scale * r.line.x2,
                  Origin + Scale * r.line.y2,
                  r.line.pitch,
                  r.line.direction,
                  r.line.depth,
                  0,
                  0};
    } else {
        // Scaling is the same in both directions and nothing is turned, so the centre and the
        // radii change while the start and sweep angles stay valid.
        r.arc.cx = Origin + Scale * r.arc.cx;
        r.arc.cy = Origin + Scale * r.arc.cy;
        r.arc.ra *= Scale;
        r.arc.rb *= Scale;
    }
    return r;
}

// The point of the radius-5 arcs of the rows at an angle (degrees), at a distance from the
// centre.
PathPoint AtAngle(double degrees, double radius = 5) {
    // The cosine and sine take radians. For 30 degrees and radius 5 the point is about (4.33,
    // 2.5).
    const double a = degrees * std::numbers::pi / 180;
    return {radius * std::cos(a), radius * std::sin(a)};
}

PathEntry Connecting(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2, ConnectingLinePen};
}

PathEntry CutEntry(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2, 1};
}

// The entry of an arc of the rows (centre 0, radius 5) from one angle to another.
PathEntry ArcEntry(double from, double to) {
    // An entry holds only the two end points, so the direction shows in their order: a clockwise
    // piece from 90 down to 60 is written as ArcEntry(90, 60).
    const PathPoint a = AtAngle(from);
    const PathPoint b = AtAngle(to);
    return {a.x, a.y, b.x, b.y, 1};
}

void ExpectPathNear(const std::vector<PathEntry>& actual, const std::vector<PathEntry>& expected) {
    // This check has to stop the function, because the loop indexes the actual path by the
    // expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-6);
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-6);
        EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-6);
        EXPECT_NEAR(actual[i].y2, expected[i].y2, 1e-6);
        EXPECT_EQ(actual[i].pen, expected[i].pen);
    }
}

class CutExtendSegmentTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        BindCutExtendSegmentCommands(m_tables, {m_windows, m_pick});
    }

    // Picks at the point and clicks the cut points (or the extension point), as the row says.
    void Run(bool cut, PathPoint pick, std::vector<PathPoint> points) {
        // A cut needs two points after the pick. An extension needs one, because for an arc the
        // pick itself already says which end is meant.
        Start(cut ? CutSegmentCommandId : ExtendSegmentCommandId);
        const PathPoint at = Placed(pick);
        Click(at.x, at.y);
        for (const PathPoint& p : points) {
            const PathPoint placed = Placed(p);
            Click(placed.x, placed.y);
        }
    }

    // Cut order from 0 over the path, cut sequence from 1 over its cutting elements.
    void ExpectRenumbered() {
        CToolPath path;
        GatherPathElements(List(), path);
        // Connecting lines take a place in the cut order but no sequence number. For a cut, a
        // connecting line and a cut, the orders are 0, 1, 2 and the two cuts are numbered 1 and 2.
        int32_t sequence = 1;
        for (int i = 0; i < path.GetCount(); ++i) {
            const ElementRecord& r = *path.GetElementAt(i);
            EXPECT_EQ(r.cutOrder, i);
            if (r.pen <= 4) {
                EXPECT_EQ(r.cutSequence, sequence++);
            }
        }
    }

    // Runs the row's command on the drawn elements and checks the path after it and after undo.
    void RunAndCheck(const std::vector<ElementRecord>& drawn, bool cut, PathPoint pick,
                     const std::vector<PathPoint>& points, std::vector<PathEntry> path) {
        std::vector<ElementRecord> placed;
        for (const ElementRecord& r : drawn) {
            placed.push_back(Placed(r));
        }
        Draw(placed);
        const std::vector<PathEntry> before = Path();
        const int32_t records = List().recordCount;
        Run(cut, pick, points);
        // Whether or not the edit changed anything, the command must be back at its first step,
        // asking for the next element, with no rubber band and no marks left.
        EXPECT_EQ(Running().step, 1);
        EXPECT_EQ(m_windows.panes.prompt, 22008);
        EXPECT_EQ(RubberBand(), input::NoRubberBand);
        EXPECT_TRUE(State().selectionMarks.count == 0);
        // An empty expected path stands for an edit that is refused. The record count is compared
        // as well, since a deleted or hidden record would not show in the path.
        if (path.empty()) {
            EXPECT_EQ(Path(), before);
            EXPECT_EQ(List().recordCount, records);
            return;
        }
        for (PathEntry& e : path) {
            e = Placed(e);
        }
        ExpectPathNear(Path(), path);
        ExpectRenumbered();
        // The step is closed first so that the undo takes back the whole edit. The old path is
        // then compared exactly, without a tolerance, because undo restores the earlier records
        // and computes nothing.
        model::CommitStep(List());
        Undo();
        EXPECT_EQ(Path(), before);
    }
};

// ---- Lines ---------------------------------------------------------------------------------

struct LineRow {
    std::string name;
    ElementRecord line;
    bool cut;
    std::vector<PathPoint> points;
    std::vector<PathEntry> pieces; // of the geometry, in row units
    std::vector<PathEntry> path;   // after execution, the follower included; empty: unchanged
};

// GoogleTest calls this to show a failing row by its name instead of dumping its bytes.
void PrintTo(const LineRow& row, std::ostream* out) {
    *out << row.name;
}

// The follower of the horizontal rows starts where their line ends.
const ElementRecord Horizontal = Cut(0, 0, 10, 0);
// It starts exactly where Horizontal ends, so the drawn path needs no connecting line at first.
// One that appears afterwards was made by the edit.
const ElementRecord Follower = Cut(10, 0, 10, 10);
const PathEntry FollowerEntry = CutEntry(10, 0, 10, 10);

// A click need not lie on the line. A line wider than high keeps the click's x, a steeper one its
// y: on the line to (2, 10) a click at y 3 gives x 3 * 2 / 10 = 0.6, and on the line to (10, 2) a
// click at x 15 gives y 3.
std::vector<LineRow> LineRows() {
    // The order of the two cut points does not matter. A cut reaching past one end leaves one
    // piece: at the start of the path nothing has to be connected, but past the end a connecting
    // line leads on to the follower. With both points outside the line, nothing changes.
    return {
        {"CutBothInside",
         Horizontal,
         true,
         {{3, 0}, {7, 0}},
         {CutEntry(0, 0, 3, 0), CutEntry(7, 0, 10, 0)},
         {CutEntry(0, 0, 3, 0), Connecting(3, 0, 7, 0), CutEntry(7, 0, 10, 0), FollowerEntry}},
        {"CutBothInsideSecondNearerTheStart",
         Horizontal,
         true,
         {{7, 1}, {3, -2}},
         {CutEntry(0, 0, 3, 0), CutEntry(7, 0, 10, 0)},
         {CutEntry(0, 0, 3, 0), Connecting(3, 0, 7, 0), CutEntry(7, 0, 10, 0), FollowerEntry}},
        {"CutOneBeyondTheStart",
         Horizontal,
         true,
         {{-2, 0}, {4, 0}},
         {CutEntry(4, 0, 10, 0)},
         {CutEntry(4, 0, 10, 0), FollowerEntry}},
        {"CutOneBeyondTheEnd",
         Horizontal,
         true,
         {{6, 0}, {12, 3}},
         {CutEntry(0, 0, 6, 0)},
         {CutEntry(0, 0, 6, 0), Connecting(6, 0, 10, 0), FollowerEntry}},
        {"CutFromExactlyOnTheStart",
         Horizontal,
         true,
         {{0, 0}, {4, 0}},
         {CutEntry(4, 0, 10, 0)},
         {CutEntry(4, 0, 10, 0), FollowerEntry}},
        {"CutBothOutside", Horizontal, true, {{-2, 0}, {12, 0}}, {}, {}},
        {"CutSteepLineKeepsThePointsY",
         Cut(0, 0, 2, 10),
         true,
         {{5, 3}, {-5, 7}},
         {CutEntry(0, 0, 0.6, 3), CutEntry(1.4, 7, 2, 10)},
         {CutEntry(0, 0, 0.6, 3), Connecting(0.6, 3, 1.4, 7), CutEntry(1.4, 7, 2, 10),
          Connecting(2, 10, 10, 0), FollowerEntry}},
        {"CutShallowLineKeepsThePointsX",
         Cut(0, 0, 10, 2),
         true,
         {{2.5, 9}, {7.5, -9}},
         {CutEntry(0, 0, 2.5, 0.5), CutEntry(7.5, 1.5, 10, 2)},
         {CutEntry(0, 0, 2.5, 0.5), Connecting(2.5, 0.5, 7.5, 1.5), CutEntry(7.5, 1.5, 10, 2),
          Connecting(10, 2, 10, 0), FollowerEntry}},
        {"ExtendBeyondTheEnd",
         Horizontal,
         false,
         {{15, 3}},
         {CutEntry(0, 0, 15, 0)},
         {CutEntry(0, 0, 15, 0), Connecting(15, 0, 10, 0), FollowerEntry}},
        {"ExtendBeyondTheStart",
         Horizontal,
         false,
         {{-5, 0}},
         {CutEntry(-5, 0, 10, 0)},
         {CutEntry(-5, 0, 10, 0), FollowerEntry}},
        {"ExtendShallowLineAlongItself",
         Cut(0, 0, 10, 2),
         false,
         {{15, 0}},
         {CutEntry(0, 0, 15, 3)},
         {CutEntry(0, 0, 15, 3), Connecting(15, 3, 10, 0), FollowerEntry}},
        {"ExtendInsideTheLine", Horizontal, false, {{5, 1}}, {}, {}},
    };
}

class LineSegmentTest : public CutExtendSegmentTest,
                        public ::testing::WithParamInterface<LineRow> {};

TEST_P(LineSegmentTest, LeavesThePiecesAndRepairsThePath) {
    const LineRow& row = GetParam();
    SegmentEditBlock block;
    block.record = row.line;
    block.point1 = row.points[0];
    // A row for an extension has only one point, so both points of the block are then the same.
    block.point2 = row.points.back();
    row.cut ? CutLine(block) : ExtendLine(block);
    // The count must match before the loop, which uses the same index for the block's pieces and
    // the row's.
    ASSERT_EQ(block.pieceCount, static_cast<int16_t>(row.pieces.size()));
    for (int i = 0; i < block.pieceCount; ++i) {
        const model::LineTail& l = block.pieces[static_cast<size_t>(i)].line;
        const PathEntry& e = row.pieces[static_cast<size_t>(i)];
        EXPECT_NEAR(l.x1, e.x1, 1e-12) << i;
        EXPECT_NEAR(l.y1, e.y1, 1e-12) << i;
        EXPECT_NEAR(l.x2, e.x2, 1e-12) << i;
        EXPECT_NEAR(l.y2, e.y2, 1e-12) << i;
    }
    // The pick lies a quarter of the way along the line, for Horizontal at (2.5, 0). That keeps it
    // clear of the end, where the follower would also be within reach.
    const PathPoint pick = {(row.line.line.x1 * 3 + row.line.line.x2) / 4,
                            (row.line.line.y1 * 3 + row.line.line.y2) / 4};
    RunAndCheck({row.line, Follower}, row.cut, pick, row.points, row.path);
}

INSTANTIATE_TEST_SUITE_P(Rows, LineSegmentTest, ::testing::ValuesIn(LineRows()),
                         [](const auto& info) { return info.param.name; });

// ---- Arcs ----------------------------------------------------------------------------------

struct ArcRow {
    std::string name;
    ElementRecord arc;
    bool cut;
    // In a cut the pick only selects the arc. In an extension its angle also decides which end
    // moves.
    double pick;                                   // angle of the pick (point 1 of an extension)
    std::vector<double> angles;                    // of the clicked points
    std::vector<std::pair<double, double>> pieces; // start and sweep
    std::vector<PathEntry> path;
};

void PrintTo(const ArcRow& row, std::ostream* out) {
    *out << row.name;
}

const ElementRecord Ccw = ArcRecord(0, 0, 5, 5, 0, 90);
// Covers the same quarter as the arc above but runs the other way, from (0, 5) to (5, 0). Its high
// end at 90 degrees is therefore its start.
const ElementRecord Cw = ArcRecord(0, 0, 5, 5, 90, -90);
const ElementRecord Circle = ArcRecord(0, 0, 5, 5, 0, 360);
// Followers from the end of the counter-clockwise arc, of the clockwise one and of the circle.
const ElementRecord CcwFollower = Cut(0, 5, -5, 5);
// It also serves the full circle, which ends where it starts, at (5, 0).
const ElementRecord CwFollower = Cut(5, 0, 5, -5);

// A pick near 80 degrees moves the high end and one near 10 the low end. Moving the low end of the
// counter-clockwise arc to 330 gives start 330 and sweep 30 + 90 = 120. The clockwise arc keeps
// its start at 90 then, and its sweep grows from -90 to -120.
std::vector<ArcRow> ArcRows() {
    const PathEntry ccwNext = CutEntry(0, 5, -5, 5);
    const PathEntry cwNext = CutEntry(5, 0, 5, -5);
    const PathPoint p120 = AtAngle(120);
    const PathPoint p30 = AtAngle(30);
    const PathPoint p60 = AtAngle(60);
    // The pieces are listed from the low angle up, even for a clockwise arc, while the path
    // follows the running direction: 90 to 60 first, then 30 to 0. A full circle cut at 10 and 40
    // leaves one piece, from 40 over 360 to 370, so its sweep is 330. Cut twice at 45 it falls
    // into two pieces with no gap between them.
    return {
        {"ExtendCounterClockwiseAtTheHighEnd",
         Ccw,
         false,
         80,
         {120},
         {{0, 120}},
         {ArcEntry(0, 120), Connecting(p120.x, p120.y, 0, 5), ccwNext}},
        {"ExtendCounterClockwiseAtTheLowEnd",
         Ccw,
         false,
         10,
         {330},
         {{330, 120}},
         {ArcEntry(330, 90), ccwNext}},
        {"ExtendClockwiseAtTheHighEnd",
         Cw,
         false,
         80,
         {120},
         {{120, -120}},
         {ArcEntry(120, 0), cwNext}},
        {"ExtendClockwiseAtTheLowEnd",
         Cw,
         false,
         10,
         {330},
         {{90, -120}},
         {ArcEntry(90, 330), Connecting(AtAngle(330).x, AtAngle(330).y, 5, 0), cwNext}},
        {"ExtendToTheEndItselfChangesNothing", Ccw, false, 10, {0}, {}, {}},
        {"ExtendAFullCircleChangesNothing", Circle, false, 45, {120}, {}, {}},
        {"CutCounterClockwiseInside",
         Ccw,
         true,
         45,
         {30, 60},
         {{0, 30}, {60, 30}},
         {ArcEntry(0, 30), Connecting(p30.x, p30.y, p60.x, p60.y), ArcEntry(60, 90), ccwNext}},
        {"CutClockwiseRunsThePiecesItsWay",
         Cw,
         true,
         45,
         {30, 60},
         {{30, -30}, {90, -30}},
         {ArcEntry(90, 60), Connecting(p60.x, p60.y, p30.x, p30.y), ArcEntry(30, 0), cwNext}},
        {"CutWithTheSecondPointBeyondTheHighEnd",
         Ccw,
         true,
         45,
         {60, 120},
         {{0, 60}},
         {ArcEntry(0, 60), Connecting(p60.x, p60.y, 0, 5), ccwNext}},
        {"CutFromTheHighEnd",
         Ccw,
         true,
         45,
         {90, 30},
         {{0, 30}},
         {ArcEntry(0, 30), Connecting(p30.x, p30.y, 0, 5), ccwNext}},
        {"CutFullCircleAtOneAngle",
         Circle,
         true,
         45,
         {45, 45},
         {{0, 45}, {45, 315}},
         {ArcEntry(0, 45), ArcEntry(45, 360), CutEntry(5, 0, 5, -5)}},
        {"CutFullCircleAtTwoAngles",
         Circle,
         true,
         45,
         {10, 40},
         {{40, 330}},
         {ArcEntry(40, 370), Connecting(AtAngle(10).x, AtAngle(10).y, 5, 0),
          CutEntry(5, 0, 5, -5)}},
    };
}

class ArcSegmentTest : public CutExtendSegmentTest, public ::testing::WithParamInterface<ArcRow> {};

TEST_P(ArcSegmentTest, LeavesThePiecesAndRepairsThePath) {
    const ArcRow& row = GetParam();
    SegmentEditBlock block;
    block.record = row.arc;
    // The points lie at distance 7 from the centre of an arc of radius 5, so only their angle can
    // lead to the right result.
    block.point1 = AtAngle(row.cut ? row.angles[0] : row.pick, 7);
    block.point2 = AtAngle(row.angles.back(), 7);
    row.cut ? CutArc(block) : ExtendArc(block);
    ASSERT_EQ(block.pieceCount, static_cast<int16_t>(row.pieces.size()));
    for (int i = 0; i < block.pieceCount; ++i) {
        const model::ArcTail& a = block.pieces[static_cast<size_t>(i)].arc;
        EXPECT_NEAR(a.start, row.pieces[static_cast<size_t>(i)].first, 1e-9) << i;
        EXPECT_NEAR(a.sweep, row.pieces[static_cast<size_t>(i)].second, 1e-9) << i;
    }
    // An arc with a negative sweep and the full circle both end at (5, 0), the other arcs at (0,
    // 5). The follower is chosen so that it starts at that end.
    const ElementRecord& follower =
        row.arc.arc.sweep < 0 || row.arc.arc.sweep >= 360 ? CwFollower : CcwFollower;
    std::vector<PathPoint> points;
    for (const double angle : row.angles) {
        // The clicks too are a little off the curve, at 5.5 instead of 5, so the command has to
        // bring them onto the arc by their angle.
        points.push_back(AtAngle(angle, 5.5));
    }
    RunAndCheck({row.arc, follower}, row.cut, AtAngle(row.pick), points, row.path);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArcSegmentTest, ::testing::ValuesIn(ArcRows()),
                         [](const auto& info) { return info.param.name; });

TEST(ArcSpanAngleOfPoint, PointsOutsideTheSpanAndAtTheCentreAreOutside) {
    const ElementRecord arc = ArcRecord(0, 0, 5, 5, 0, 90);
    EXPECT_FALSE(ArcSpanAngleOfPoint(arc, AtAngle(45, 9)).outside);
    EXPECT_NEAR(ArcSpanAngleOfPoint(arc, AtAngle(45, 9)).angle, 45, 1e-9);
    EXPECT_TRUE(ArcSpanAngleOfPoint(arc, AtAngle(200)).outside);
    // The centre has no direction, so no angle can be given for it, and it counts as outside.
    EXPECT_TRUE(ArcSpanAngleOfPoint(arc, {0, 0}).outside);
    // A stored start far from the first turn is brought into it in one step.
    ElementRecord far = ArcRecord(0, 0, 5, 5, 360.0 * 1e12, 90);
    EXPECT_FALSE(ArcSpanAngleOfPoint(far, AtAngle(45)).outside);
    // A start that is not a number must not pass as a valid angle: the point counts as outside,
    // and the cut made with this arc below leaves no piece.
    far.arc.start = std::nan("");
    EXPECT_TRUE(ArcSpanAngleOfPoint(far, AtAngle(45)).outside);
    SegmentEditBlock block;
    block.record = far;
    block.point1 = AtAngle(45);
    block.point2 = AtAngle(60);
    CutArc(block);
    EXPECT_EQ(block.pieceCount, 0);
}

TEST(ArcSpanAngleOfPoint, FollowsTheTurnedEllipse) {
    // An ellipse turned by 90 degrees: its first axis points up.
    const ElementRecord arc = ArcRecord(0, 0, 10, 5, 0, 180, 90);
    const ArcPointAngle up = ArcSpanAngleOfPoint(arc, {0, 20});
    // Angles are measured from the ellipse's own first axis. The point straight up is at 0 degrees
    // and not 90, and the point to the left is at 90 and not 180.
    EXPECT_FALSE(up.outside);
    EXPECT_NEAR(up.angle, 0, 1e-9);
    const ArcPointAngle left = ArcSpanAngleOfPoint(arc, {-20, 0});
    EXPECT_NEAR(left.angle, 90, 1e-9);
}

// ---- Steps ---------------------------------------------------------------------------------

TEST_F(CutExtendSegmentTest, CutStepsPromptAndStepBack) {
    Draw({Placed(Ccw)});
    EXPECT_EQ(Start(CutSegmentCommandId), 1);
    EXPECT_EQ(m_windows.panes, (test_support::PromptPanes{1067, 5091, 22008}));
    EXPECT_EQ(m_windows.selectionModes.back(), input::NoSelectionModes);
    const PathPoint on = Placed(AtAngle(45));
    EXPECT_EQ(Click(on.x, on.y), 2);
    EXPECT_EQ(m_windows.panes.prompt, FirstCutPointPrompt);
    EXPECT_EQ(State().selectionMarks.count, 1);
    // A first point outside the arc's span is ignored.
    const PathPoint off = Placed(AtAngle(200));
    EXPECT_EQ(Click(off.x, off.y), 2);
    const PathPoint p30 = Placed(AtAngle(30));
    EXPECT_EQ(Click(p30.x, p30.y), 3);
    EXPECT_EQ(m_windows.panes.prompt, SecondCutPointPrompt);
    EXPECT_EQ(RubberBand(), input::RubberLine);
    // The click was exactly on the arc, so the rubber line starts at the very point clicked.
    EXPECT_EQ(Anchor().x, p30.x);
    // Stepping back from the second cut point keeps the picked arc. The next step back gives up
    // the pick and its mark, and at the first step a further one changes nothing.
    EXPECT_EQ(StepBack(), 2);
    EXPECT_EQ(m_windows.panes.prompt, FirstCutPointPrompt);
    EXPECT_EQ(RubberBand(), input::NoRubberBand);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22008);
    EXPECT_EQ(State().selectionMarks.count, 0);
    EXPECT_EQ(StepBack(), 1);
    Click(on.x, on.y);
    // Ending the command with an element picked but not yet cut must take its mark off as well.
    End();
    EXPECT_EQ(State().selectionMarks.count, 0);
}

TEST_F(CutExtendSegmentTest, ExtendStepsOfLinesAndArcs) {
    Draw({Placed(Horizontal), Placed(CcwFollower)});
    // This arc is centred at (250, 250) on the sheet, well away from the line and the follower, so
    // each pick finds a single element.
    Append(Placed(ArcRecord(15, 15, 5, 5, 0, 90)));
    EXPECT_EQ(Start(ExtendSegmentCommandId), 1);
    EXPECT_EQ(m_windows.panes, (test_support::PromptPanes{1067, 5092, 22008}));
    const PathPoint line = Placed(PathPoint{5, 0});
    EXPECT_EQ(Click(line.x, line.y), 2);
    EXPECT_EQ(m_windows.panes.prompt, ExtensionPointPrompt);
    EXPECT_EQ(RubberBand(), input::RubberLine);
    EXPECT_EQ(StepBack(), 1);
    // The arc's pick is its first point: the next click is the second.
    const PathPoint arc = Placed(PathPoint{15 + AtAngle(80).x, 15 + AtAngle(80).y});
    EXPECT_EQ(Click(arc.x, arc.y), 3);
    EXPECT_EQ(m_windows.panes.prompt, ExtensionPointPrompt);
    // An arc went straight from step 1 to step 3, so stepping back skips step 2 and returns to the
    // pick. A line gets to its extension point by way of step 2.
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22008);
    EXPECT_EQ(State().selectionMarks.count, 0);
}

TEST_F(CutExtendSegmentTest, PassesOverConnectingLinesAndOtherLayers) {
    // This line and the next one lie in the same place, so the click finds both: the first is
    // refused for its pen and the second for its layer.
    Append(LineRecord(100, 100, 200, 100, {.pen = 7}));
    Append(LineRecord(100, 100, 200, 100, {.pen = 1, .layer = 3}));
    Start(CutSegmentCommandId);
    EXPECT_EQ(Click(150, 100), 1);
    EXPECT_EQ(State().selectionMarks.count, 0);
    // Beneath them, the first acceptable element is taken.
    const int32_t cut = List().recordCount;
    Append(Cut(100, 100, 200, 100));
    EXPECT_EQ(Click(150, 100), 2);
    ASSERT_EQ(State().selectionMarks.count, 1);
    EXPECT_EQ(State().selectionMarks.elements[0], cut);
}

TEST_F(CutExtendSegmentTest, PiecesKeepTheMachiningValuesOfThePickedElement) {
    // The machining values and the pen are set after placing because Placed builds the line's
    // values anew.
    ElementRecord line = Placed(Horizontal);
    line.line.depth = -1.5;
    line.line.cutSpeed = 30;
    line.line.plungeSpeed = 10;
    line.pen = 2;
    Draw({line});
    Run(true, {5, 0}, {{3, 0}, {7, 0}});
    int pieces = 0;
    for (const ElementRecord& r : Live()) {
        // Pen 2 picks out the two cut pieces, from 0 to 3 and from 7 to 10; the connecting line
        // across the gap has its own pen and is passed over.
        if (r.pen == 2) {
            ++pieces;
            EXPECT_EQ(r.line.depth, -1.5);
            EXPECT_EQ(r.line.cutSpeed, 30);
            EXPECT_EQ(r.line.plungeSpeed, 10);
        }
    }
    EXPECT_EQ(pieces, 2);
}

TEST_F(CutExtendSegmentTest, APieceTheStoreWouldRefuseLeavesThePickedElement) {
    // A steep line extended so far out that the new end is no longer a finite number.
    Draw({Cut(100, 100, 120, 130)});
    const std::vector<PathEntry> before = Path();
    const int32_t records = List().recordCount;
    Start(ExtendSegmentCommandId);
    EXPECT_EQ(Click(110, 115), 2);
    // The line is steeper than wide, so it keeps the click's y. That value is near the largest
    // double, about 1.8e308, and working out the matching x goes beyond it.
    EXPECT_EQ(Click(110, 1.7e308), 1);
    EXPECT_EQ(Path(), before);
    // The new piece is refused before anything is stored or deleted, so even the number of records
    // is the same.
    EXPECT_EQ(List().recordCount, records);
}

} // namespace
} // namespace cam
