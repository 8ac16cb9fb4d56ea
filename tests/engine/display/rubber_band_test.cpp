/*
 * Checks the outlines that follow the cursor: which segments or chords each mode draws, which
 * modes merely store a point, and that a second drawing removes the first. The input lies in the
 * drawing state's rubber band points, called P0, P1 and so on here, plus the cursor and mode
 * passed to DrawFeedback. Straight outlines reach the recording device as MoveTo and LineTo,
 * circles and arcs as polylines, and the helpers turn both back to y-up pixels. The last test uses
 * a raster device, because erasing by exclusive-or shows only in real pixels.
 */
#include "engine/display/rubber_band.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/display/feedback_drawing.h"
#include "platform/raster_device.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using model::DrawingPoint;
using platform::DrawCallKind;

// A segment in drawing-window pixels, y up.
struct Segment {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool operator==(const Segment&) const = default;
};

// Lets a failed comparison print the segments in readable form.
std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ")";
}

// The drawing window shows 300 x 200 mm at one pixel per millimetre, so drawing units and pixels
// agree.
class RubberBandTest : public test_support::RendererFixture {
protected:
    // Fills the table from P0 on and leaves the points after the given ones as they were; a test
    // that needs them zero has to clear the table itself.
    void SetPoints(std::initializer_list<DrawingPoint> points) {
        int k = 0;
        for (const DrawingPoint& point : points) {
            State().document.rubberBandPoints[k++] = point;
        }
    }

    // Builds a new rubber band for each call, so whatever one drawing hands to the next has to lie
    // in the shared state.
    void Draw(double x, double y, int16_t mode) { CRubberBand(State()).DrawFeedback(x, y, mode); }

    // Every MoveTo-LineTo pair the device saw, y flipped back up.
    std::vector<Segment> Segments() const {
        std::vector<Segment> segments;
        platform::DevicePoint from;
        for (const platform::DrawCall& call : m_device.Calls()) {
            if (call.kind == DrawCallKind::MoveTo) {
                from = call.points[0];
            } else if (call.kind == DrawCallKind::LineTo) {
                const int height = m_view.pixelHeight;
                segments.push_back(
                    {from.x, height - from.y, call.points[0].x, height - call.points[0].y});
                // The end becomes the next start, so a chain of LineTo calls after one MoveTo
                // yields joined segments.
                from = call.points[0];
            }
        }
        return segments;
    }

    // Looks at both kinds of output, since a circle would leave Segments empty.
    bool DrewNothing() const {
        return Segments().empty() && m_device.CallsOf(DrawCallKind::Polyline).empty();
    }
};

// One mode with its points from P0 on. The expected segments are compared in drawing order and
// direction, not as a set.
struct OutlineCase {
    std::string name;
    int16_t mode;
    std::vector<DrawingPoint> points;
    DrawingPoint cursor;
    std::vector<Segment> expected;
};

// Several modes use a point as plain numbers. In 10, P0 is the box size: (20, 10) at cursor (10,
// 10) reaches (30, 20). In 15, P1 is line count and spacing, and P2 shifts the starts and ends:
// with (3, 5) the second line runs from 10 + 3 to 60 + 5. A count of 2.5 gives three lines. In 16
// and 17, P1 is the length on the two sides; the cursor's side grows when the cursor is farther
// out, so 30 becomes 50, while the other side stays at 30.
TEST_F(RubberBandTest, OutlineModesDrawTheirSegments) {
    // In mode 67 a cursor outside both ranges picks the direction where it is farther out: (70,
    // 100) is 20 aside and 50 above, so the path runs along y 100, with a tail to the cursor. Mode
    // 73 lengthens the diagonals at both ends: box sides 40 and 30 give a diagonal of 50, so 5
    // more is a step of (4, 3), from (10, 10) to (6, 7). Mode 66 finds its fourth corner as cursor
    // + P1 - P0 = (50, 30). Three collinear points have no circle, so a straight line stands in.
    const std::vector<OutlineCase> cases = {
        {"rubber line", 1, {{10, 10}}, {50, 40}, {{10, 10, 50, 40}}},
        {"line along the rotated grid", 6, {{10, 10}}, {50, 40}, {{10, 10, 50, 40}}},
        {"rectangle",
         2,
         {{10, 10}},
         {50, 40},
         {{10, 10, 10, 40}, {50, 40, 10, 40}, {50, 40, 50, 10}, {50, 10, 10, 10}}},
        {"orthogonal tie goes vertical", 4, {{10, 10}}, {40, 40}, {{10, 10, 10, 40}}},
        {"orthogonal horizontal", 4, {{10, 10}}, {50, 20}, {{10, 10, 50, 10}}},
        {"circle through collinear points", 8, {{10, 10}, {20, 20}}, {40, 40}, {{10, 10, 40, 40}}},
        {"arc through collinear points", 9, {{10, 10}, {20, 20}}, {40, 40}, {{10, 10, 40, 40}}},
        {"arc to P1 through collinear cursor",
         11,
         {{10, 10}, {40, 40}},
         {20, 20},
         {{10, 10, 40, 40}}},
        {"short arc of no sweep",
         19,
         {{100, 100}, {110, 100}, {130, 100}},
         {150, 100},
         {{110, 100, 111, 100}}},
        {"box of given size with diagonals",
         10,
         {{20, 10}},
         {10, 10},
         {{10, 10, 10, 20},
          {30, 20, 10, 20},
          {30, 20, 30, 10},
          {30, 10, 10, 10},
          {10, 10, 30, 20},
          {10, 20, 30, 10}}},
        {"line toward the cursor", 14, {{100, 100}, {10, 10}}, {100, 150}, {{100, 150, 100, 110}}},
        {"array of no lines", 15, {{10, 10}, {0, 20}}, {10, 50}, {}},
        {"array of two and a half",
         15,
         {{10, 10}, {2.5, 20}, {0, 0}},
         {10, 50},
         {{10, 10, 10, 50}, {30, 10, 30, 50}, {50, 10, 50, 50}}},
        {"array shifted and stepped",
         15,
         {{10, 10}, {2, 20}, {3, 5}},
         {60, 15},
         {{10, 10, 60, 10}, {13, 30, 65, 30}}},
        {"both sides beyond the length",
         16,
         {{100, 100}, {30, 30}},
         {100, 150},
         {{100, 70, 100, 150}}},
        {"both sides within the length",
         16,
         {{100, 100}, {30, 30}},
         {100, 110},
         {{100, 70, 100, 130}}},
        {"forward side within the length",
         17,
         {{100, 100}, {30, 30}},
         {100, 110},
         {{100, 100, 100, 130}}},
        {"forward side beyond the length",
         17,
         {{100, 100}, {30, 30}},
         {100, 150},
         {{100, 100, 100, 150}}},
        {"divided lines at P0", 16, {{100, 100}, {30, 30}}, {100, 100}, {}},
        {"one pixel on the circle",
         18,
         {{100, 100}, {110, 100}},
         {100, 150},
         {{100, 110, 101, 110}}},
        {"two lines", 25, {{10, 10}, {20, 30}}, {50, 30}, {{10, 10, 20, 30}, {20, 30, 50, 30}}},
        {"three lines",
         26,
         {{10, 10}, {20, 30}, {40, 30}},
         {50, 10},
         {{10, 10, 20, 30}, {20, 30, 40, 30}, {40, 30, 50, 10}}},
        {"parallelogram",
         66,
         {{10, 10}, {40, 10}},
         {20, 30},
         {{10, 10, 20, 30}, {20, 30, 50, 30}, {50, 30, 40, 10}}},
        {"connection with the cursor between the heights",
         67,
         {{10, 10}, {50, 50}},
         {30, 30},
         {{10, 10, 30, 10}, {30, 10, 30, 50}, {30, 50, 50, 50}}},
        {"connection with the cursor between the sides",
         67,
         {{10, 10}, {50, 50}},
         {30, 70},
         {{10, 10, 10, 70}, {10, 70, 50, 70}, {50, 70, 50, 50}}},
        {"connection with the cursor farther above",
         67,
         {{10, 10}, {50, 50}},
         {70, 100},
         {{10, 10, 10, 100}, {10, 100, 50, 100}, {50, 100, 50, 50}, {50, 100, 70, 100}}},
        {"connection with the cursor farther aside",
         67,
         {{10, 10}, {50, 50}},
         {100, 60},
         {{10, 10, 100, 10}, {100, 10, 100, 50}, {100, 50, 50, 50}, {100, 50, 100, 60}}},
        {"mirror about P0", 69, {{100, 50}}, {80, 70}, {{80, 50, 120, 50}}},
        {"two mirrors",
         70,
         {{100, 100}, {60, 0}},
         {0, 130},
         {{60, 100, 140, 100}, {100, 130, 100, 70}}},
        {"segments carried by the cursor",
         71,
         {{0, 0}, {10, 0}, {0, 5}, {0, 15}},
         {50, 50},
         {{50, 50, 60, 50}, {50, 55, 50, 65}}},
        {"centre cross of the box",
         72,
         {{10, 10}, {5, 5}},
         {50, 30},
         {{5, 20, 55, 20}, {30, 5, 30, 35}}},
        {"extended diagonals", 73, {{10, 10}, {5, 0}}, {50, 40}, {{6, 7, 54, 43}, {6, 43, 54, 7}}},
        {"circle of no radius", 7, {{100, 100}}, {100, 100}, {}},
        {"arc of no radius", 13, {{100, 100}, {100, 100}}, {150, 150}, {}},
        {"ellipse of no width", 12, {{100, 100}}, {100, 150}, {}},
        {"square circle on the horizontal", 77, {{100, 100}}, {150, 100}, {}},
        {"unknown mode", 42, {{10, 10}}, {50, 40}, {}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed so that a case with few points does not pick up those of the case before it.
        State().document.rubberBandPoints = {};
        int k = 0;
        for (const DrawingPoint& point : c.points) {
            State().document.rubberBandPoints[k++] = point;
        }
        m_device.ClearCalls();
        Draw(c.cursor.x, c.cursor.y, c.mode);
        EXPECT_EQ(Segments(), c.expected);
        EXPECT_TRUE(m_device.CallsOf(DrawCallKind::Polyline).empty());
        // Holds for modes that draw nothing as well: the pen mode has to be back to normal after
        // every call.
        EXPECT_EQ(Layer().penMode, PenModeNormal);
    }
}

TEST_F(RubberBandTest, OutlinesAreDrawnInExclusiveOrWithTheFeedbackColour) {
    SetPoints({{10, 10}});
    Draw(50, 40, RubberLineMode);
    const std::vector<platform::DrawCall> lines = m_device.CallsOf(DrawCallKind::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rop, platform::RopXorPen);
    EXPECT_EQ(lines[0].pen.color, Layer().xorPens[1].color);
}

TEST_F(RubberBandTest, StoringModesKeepTheCursorAndDrawNothing) {
    SetPoints({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}});
    Draw(20, 30, StorePointMode);
    // The hundreds choose the point: 300 writes P3 and 700 writes P7.
    Draw(40, 50, 300);
    Draw(60, 70, 700);
    Draw(99, 99, 1200);
    const RubberBandPoints& p = State().document.rubberBandPoints;
    EXPECT_EQ(p[0].x, 20);
    EXPECT_EQ(p[0].y, 30);
    EXPECT_EQ(p[3].x, 40);
    EXPECT_EQ(p[7].y, 70);
    EXPECT_EQ(p[1].x, 3);
    // The grid origin now holds P2, (5, 6), and not the cursor (99, 99) of the last call.
    EXPECT_EQ(State().rotatedGridOrigin.x, 5);
    EXPECT_EQ(State().rotatedGridOrigin.y, 6);
    // The cursor is ignored again: the origin takes P0, which the first call set to (20, 30).
    Draw(0, 0, StoreGridOriginMode);
    EXPECT_EQ(State().rotatedGridOrigin.x, 20);
    EXPECT_TRUE(DrewNothing());
}

TEST_F(RubberBandTest, MarkedPointLinesStopAtTheTableSize) {
    model::MarkedPointTable& marks = State().document.markedPoints;
    marks.count = 2;
    marks.x[0] = 10;
    marks.y[0] = 10;
    marks.x[1] = 20;
    marks.y[1] = 30;
    // The number of lines comes from the placement's count, not from the table's own; below, 5000
    // is cut to the table's capacity although marks.count is still 2.
    State().feedbackPlacement.count = 2;
    Draw(50, 50, 3);
    EXPECT_EQ(Segments(), (std::vector<Segment>{{10, 10, 50, 50}, {20, 30, 50, 50}}));
    m_device.ClearCalls();
    State().feedbackPlacement.count = 5000;
    Draw(50, 50, 3);
    EXPECT_EQ(Segments().size(), static_cast<size_t>(model::MarkedPointCapacity));
}

TEST_F(RubberBandTest, CirclesAndArcsAreChordsOnTheirRadius) {
    // The first and last points fix where a chain starts and which way round it runs; a closed
    // circle has the same point for both.
    struct Case {
        std::string name;
        int16_t mode;
        std::vector<DrawingPoint> points;
        DrawingPoint cursor;
        DrawingPoint centre;
        double radius;
        DrawingPoint first;
        DrawingPoint last;
    };
    // The radius of the first circle is the distance (30, 40), which is 50. Mode 13 takes radius
    // 40 from P1 and stops in the cursor's direction, straight down at (100, 60). Mode 19 joins
    // the directions 270 and 0 degrees by the 90 degrees between them, not the 270 the other way.
    // Mode 77 uses the smaller of the distances 30 and 60, so a cursor level with the centre gives
    // radius 0 and no circle.
    const std::vector<Case> cases = {
        {"circle about P0", 7, {{100, 100}}, {130, 140}, {100, 100}, 50, {150, 100}, {150, 100}},
        {"circle through three points",
         8,
         {{50, 100}, {100, 150}},
         {150, 100},
         {100, 100},
         50,
         {150, 100},
         {150, 100}},
        {"arc through three points",
         9,
         {{50, 100}, {100, 150}},
         {150, 100},
         {100, 100},
         50,
         {50, 100},
         {150, 100}},
        {"arc from P1 counter-clockwise",
         13,
         {{100, 100}, {140, 100}},
         {100, 10},
         {100, 100},
         40,
         {140, 100},
         {100, 60}},
        {"shorter arc",
         19,
         {{100, 100}, {140, 100}, {100, 10}},
         {200, 100},
         {100, 100},
         40,
         {100, 60},
         {140, 100}},
        {"circle of the smaller distance",
         77,
         {{100, 100}},
         {130, 160},
         {100, 100},
         30,
         {130, 100},
         {130, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State().document.rubberBandPoints = {};
        int k = 0;
        for (const DrawingPoint& point : c.points) {
            State().document.rubberBandPoints[k++] = point;
        }
        m_device.ClearCalls();
        Draw(c.cursor.x, c.cursor.y, c.mode);
        const auto lines = Polylines();
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<platform::DevicePoint>& chain = lines[0];
        ASSERT_GT(chain.size(), 4u);
        EXPECT_NEAR(chain.front().x, c.first.x, 1);
        EXPECT_NEAR(chain.front().y, c.first.y, 1);
        EXPECT_NEAR(chain.back().x, c.last.x, 1);
        EXPECT_NEAR(chain.back().y, c.last.y, 1);
        for (const platform::DevicePoint& point : chain) {
            // The points are whole pixels, so they can lie off the true circle in x and y at once;
            // hence the wider tolerance.
            EXPECT_NEAR(std::hypot(point.x - c.centre.x, point.y - c.centre.y), c.radius, 1.5);
        }
    }
}

TEST_F(RubberBandTest, ChordStepFollowsTheArcsSizeOnScreen) {
    // The step is the arc cosine of (r - 1) / r, but radius 3 gets the value for 5, or 36.87
    // degrees. Large radii stop at 1.5 degrees, where the formula would give about 0.26 for
    // 100000, so the number of chords stays bounded.
    EXPECT_NEAR(FeedbackArcStep(3), std::acos(4.0 / 5.0) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(FeedbackArcStep(20), std::acos(19.0 / 20.0) * 180 / M_PI, 1e-9);
    EXPECT_EQ(FeedbackArcStep(100000), 1.5);
    // A circle of 3 pixels: nine chords of 36.87 degrees and the last one to the start.
    SetPoints({{100, 100}});
    Draw(103, 100, 7);
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    // Ten chords join eleven points.
    EXPECT_EQ(lines[0].size(), 11u);
}

TEST_F(RubberBandTest, ValuesThatAreNotFiniteDrawNothing) {
    const double nan = std::nan("");
    const double huge = HUGE_VAL;
    SetPoints({{nan, 10}, {20, 20}});
    Draw(50, 40, RubberLineMode);
    Draw(50, 40, 7);
    // The infinite value is the line count of mode 15; a loop bounded by it alone would not end.
    SetPoints({{10, 10}, {huge, 2}});
    Draw(50, 40, 15);
    EXPECT_TRUE(DrewNothing());
    model::ArcTail arc;
    arc.cx = 100;
    arc.cy = 100;
    arc.ra = arc.rb = 20;
    arc.sweep = nan;
    DrawFeedbackEllipticArc(arc);
    EXPECT_TRUE(DrewNothing());
    // A sweep of many turns is cut to one.
    arc.sweep = 1e12;
    DrawFeedbackEllipticArc(arc);
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 40u);
}

TEST_F(RubberBandTest, CursorCrossFullAndSlanted) {
    DrawCursorCross(100, 50, 0);
    EXPECT_EQ(Segments(), (std::vector<Segment>{{100, 0, 100, 200}, {0, 50, 300, 50}}));
    EXPECT_EQ(Layer().penMode, PenModeNormal);
    m_device.ClearCalls();
    // The last two values are the angles of the two lines. At 45 and 135 degrees through (100,
    // 100), each meets the window's edge where x or y reaches 0 or 200.
    ProgramCursorCross() = {0, 0, 45, 135};
    DrawCursorCross(100, 100, 1);
    // 5000 pixels each way, cut at the drawing window.
    EXPECT_EQ(Segments(), (std::vector<Segment>{{0, 0, 200, 200}, {200, 0, 0, 200}}));
    m_device.ClearCalls();
    ProgramCursorCross() = {20, 10, 0, 0};
    DrawCursorCross(100, 100, 2);
    EXPECT_EQ(Segments(), (std::vector<Segment>{{90, 100, 110, 100}}));
    // Set back by hand so that the sized cross does not carry over to another test.
    ProgramCursorCross() = {};
}

// Drawing an outline twice at one cursor leaves the image as it was.
TEST_F(RubberBandTest, EveryOutlineDrawnTwiceLeavesTheImage) {
    platform::RasterDevice raster(300, 200);
    // Scattered pixels of different colours, so the outlines cross more than one background value.
    for (int i = 0; i < 300; i += 7) {
        for (int j = 0; j < 200; j += 5) {
            raster.SetPixel(i, j, platform::Rgb(i % 256, j % 256, 90));
        }
    }
    Layer().currentDrawDC = &raster;
    State().document.markedPoints.count = 3;
    for (int i = 0; i < 3; ++i) {
        State().document.markedPoints.x[i] = 20 + 30 * i;
        State().document.markedPoints.y[i] = 150 - 20 * i;
    }
    // Mode 3 takes its number of lines from here and their starts from the marked points above.
    State().feedbackPlacement.count = 3;
    const std::vector<int16_t> modes = {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 19, 25, 26, 65, 66, 67, 68, 69, 70, 71, 72, 73, 77};
    for (int16_t mode : modes) {
        SCOPED_TRACE(mode);
        SetPoints({{100, 80}, {150, 120}, {60, 140}, {30, 200}, {10, 0}});
        if (mode == 15 || mode == 16 || mode == 17 || mode == 14) {
            // The common P1 of (150, 120) would ask mode 15 for 150 lines spaced 120 apart; this
            // one asks for three, 12 apart.
            State().document.rubberBandPoints[1] = {3, 12};
        }
        const std::vector<uint32_t> before(raster.Pixels().begin(), raster.Pixels().end());
        Draw(170, 43, mode);
        const std::vector<uint32_t> drawn(raster.Pixels().begin(), raster.Pixels().end());
        // Without this check a mode that draws nothing would pass the comparison below.
        EXPECT_NE(drawn, before);
        // Exclusive-or restores a pixel when the same value is applied again, so the second pass
        // has to hit exactly the pixels of the first, each as often as before.
        Draw(170, 43, mode);
        const std::vector<uint32_t> after(raster.Pixels().begin(), raster.Pixels().end());
        EXPECT_EQ(after, before);
    }
    // Taken once for both cross styles; the comparison after the loop covers all four drawings.
    const std::vector<uint32_t> before(raster.Pixels().begin(), raster.Pixels().end());
    ProgramCursorCross() = {0, 0, 30, 100};
    for (int16_t style : {0, 1}) {
        DrawCursorCross(120, 70, style);
        DrawCursorCross(120, 70, style);
    }
    ProgramCursorCross() = {};
    EXPECT_EQ(std::vector<uint32_t>(raster.Pixels().begin(), raster.Pixels().end()), before);
}

} // namespace
} // namespace display
