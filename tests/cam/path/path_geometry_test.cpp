/*
 * Pins down the geometry that path offsetting rests on: lengths, start directions, clipping of
 * intersection points to an element's extent, joining two neighbours at a common point, and moving
 * one element sideways. Most tests run a table of small records whose answers can be worked out by
 * hand. Joins change both records in place and report by return code, so those tests check the
 * moved ends as well as the ends that must stay put.
 */
#include "cam/path/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "cam/path/tool_path.h"
#include "engine/model/intersections.h"
#include "tests/cam/path/path_test_records.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using model::IntersectionPoints;
using testing::Arc;
using testing::ExpectEnd;
using testing::ExpectStart;
using testing::Line;

constexpr double Pi = std::numbers::pi;

// Centred on the origin. The record starts as a circular arc of radius ra, and only its second
// radius is replaced.
ElementRecord Ellipse(double ra, double rb, double start, double sweep) {
    ElementRecord record = Arc(0, 0, ra, start, sweep);
    record.arc.rb = rb;
    return record;
}

// The running count is also the next free slot, so x and y fill side by side without gaps, as the
// clipping functions expect to find them.
IntersectionPoints Points(std::vector<std::pair<double, double>> xy) {
    IntersectionPoints points;
    for (auto [x, y] : xy) {
        points.x[static_cast<size_t>(points.count)] = x;
        points.y[static_cast<size_t>(points.count)] = y;
        ++points.count;
    }
    return points;
}

TEST(ElementLength, MeasuresLinesArcsAndFullCircles) {
    ElementRecord text;
    text.type = ElementType::Text;
    const struct {
        ElementRecord record;
        double length;
    } cases[] = {
        {Line(1, 1, 4, 5), 5},           {Arc(3, 3, 2, 10, 90), Pi},
        {Arc(3, 3, 2, 10, -90), Pi},     {Arc(3, 3, 2, 0, 360), 4 * Pi},
        {Arc(3, 3, 2, 0, -400), 4 * Pi}, {text, 0},
    };
    // A quarter turn at radius 2 is 2 * Pi / 2 = Pi in either direction. The sweep of -400 degrees
    // counts as one full circle, 4 * Pi, and a text has no length.
    for (const auto& c : cases) {
        EXPECT_NEAR(ElementLength(c.record), c.length, 1e-12);
    }
}

// The chords of an elliptic arc lie inside it: a little short of the true length, and the walk
// ends on the end angle whatever the sweep.
TEST(ElementLength, WalksAnEllipseByChordsToItsEndAngle) {
    // Ramanujan's perimeter of the ellipse with radii 10 and 5.
    const double perimeter = Pi * (45 - std::sqrt(35.0 * 25.0));
    // Chords can only fall short of the curve, so the perimeter is a strict upper bound and 98
    // percent of it the lower one. Walking the other way must give the same sum.
    const double full = ElementLength(Ellipse(10, 5, 0, 360));
    EXPECT_LT(full, perimeter);
    EXPECT_GT(full, 0.98 * perimeter);
    EXPECT_NEAR(ElementLength(Ellipse(10, 5, 0, -360)), full, 1e-9);
    // Below a radius of 1 the step is 0.2 degrees: the chords follow the ellipse closely.
    const double small = ElementLength(Ellipse(0.4, 0.2, 0, 360));
    // The same perimeter formula, 3(a + b) - sqrt((3a + b)(a + 3b)), with a = 0.4 and b = 0.2
    // gives 1.8 and 1.4 * 1.0.
    EXPECT_NEAR(small, Pi * (1.8 - std::sqrt(1.4 * 1.0)) * 1.0, 1e-5);
    // Three steps of 0.2 degrees and the last chord of 0.1 degree to the end.
    const double end = 0.7 * Pi / 180;
    // Midpoint sum of the ellipse's speed over 0.7 degrees, a reference that does not depend on
    // the chord walk. If the walk stopped at the last whole step, 0.6 degrees, it would miss a
    // seventh of the length and fail.
    double integral = 0;
    for (int i = 0; i < 1000; ++i) {
        const double t = (i + 0.5) * end / 1000;
        integral += std::hypot(0.4 * std::sin(t), 0.2 * std::cos(t)) * end / 1000;
    }
    EXPECT_NEAR(ElementLength(Ellipse(0.4, 0.2, 0, 0.7)), integral, 1e-8);
}

TEST(StartTangentAngle, GivesTheDirectionOfTravelAtTheStart) {
    const struct {
        ElementRecord record;
        double angle;
    } cases[] = {
        {Line(0, 0, 0, -5), 270},    {Line(2, 2, 2, 2), 0},      {Arc(0, 0, 5, 0, 90), 90},
        {Arc(0, 0, 5, 0, -90), 270}, {Arc(1, 1, 5, 270, 30), 0}, {Arc(1, 1, 5, 180, -10), 90},
    };
    // An arc's tangent is its start angle plus 90 degrees when counter-clockwise and minus 90 when
    // clockwise, brought into one turn: 270 + 90 becomes 0, and 0 - 90 becomes 270. A line without
    // length gives 0.
    for (const auto& c : cases) {
        EXPECT_NEAR(StartTangentAngle(c.record), c.angle, 1e-9);
    }
}

TEST(EllipseAngleOfPoint, GivesTheParameterAngleInAFullTurn) {
    const struct {
        double u, v, rb, angle;
    } cases[] = {
        {1, 0, 1, 0},
        {0, 1, 1, 90},
        {-1, 0, 1, 180},
        {0, -1, 1, 270},
        {0.5, -std::sqrt(3) / 2, 1, 300},
        {-4, 1, 2, 150},
        {0, 3, 1, 90},
        {5, 1, 0, 0},
    };
    // The expected angle has the sine v / rb, and the sign of u picks the side: for (-4, 1) with
    // rb 2 the sine is 0.5 and u is negative, so 180 - 30 = 150. A v beyond rb counts as the top,
    // 90, and an rb of 0 gives 0.
    for (const auto& c : cases) {
        EXPECT_NEAR(EllipseAngleOfPoint(c.u, c.v, c.rb), c.angle, 1e-9)
            << c.u << " " << c.v << " " << c.rb;
    }
}

TEST(ClipToLineExtent, TestsAnAxisOnlyWhereTheEndsDifferByTheTolerance) {
    // The ends differ by less than 0.001 in y: any y passes, x must lie between the ends.
    IntersectionPoints points = Points({{5, 0.3}, {11, 0}, {10.0009, 0.0005}, {-0.5, 0}});
    ClipToLineExtent(Line(0, 0, 10, 0.0005), points);
    // The x test has the same tolerance: 10.0009 is less than 0.001 past the end at 10 and stays,
    // while 11 and -0.5 go. Survivors move up to the front in their old order.
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points.x[0], 5);
    EXPECT_EQ(points.x[1], 10.0009);
}

TEST(ClipToArcExtent, KeepsPointsOnTheSweepWithinASmallAngleOfItsEnds) {
    const double r = 5;
    auto at = [r](double degrees) {
        return std::pair{r * std::cos(degrees * Pi / 180), r * std::sin(degrees * Pi / 180)};
    };
    const struct {
        ElementRecord arc;
        double angle;
        bool kept;
    } cases[] = {
        {Arc(0, 0, r, 0, 90), 45, true},         {Arc(0, 0, r, 0, 90), 90 + 5e-8, true},
        {Arc(0, 0, r, 0, 90), 90 + 1e-5, false}, {Arc(0, 0, r, 0, 90), 359.99999999, true},
        {Arc(0, 0, r, 90, -90), 30, true},       {Arc(0, 0, r, 90, -90), 100, false},
        {Arc(0, 0, r, 300, 90), 20, true},       {Arc(0, 0, r, 300, 90), 200, false},
        {Arc(0, 0, r, 0, 360), 200, true},       {Arc(0, 0, r, 0, 1e-17), 0, false},
    };
    // An overshoot of 5e-8 degrees passes and 1e-5 does not, and the tolerance also works across
    // zero, where 359.99999999 lies just before the start. The sweep from 300 by 90 runs through 0
    // to 30, so 20 is on it. A sweep of 1e-17 keeps nothing, not even its own start.
    for (const auto& c : cases) {
        IntersectionPoints points = Points({at(c.angle)});
        ClipToArcExtent(c.arc, points);
        EXPECT_EQ(points.count, c.kept ? 1 : 0)
            << "start " << c.arc.arc.start << " sweep " << c.arc.arc.sweep << " at " << c.angle;
    }
}

TEST(IntersectOnBoth, KeepsOnlyPointsOnBothElements) {
    IntersectionPoints points;
    EXPECT_EQ(IntersectOnBoth(Line(0, 0, 10, 10), Line(0, 10, 10, 0), points), 1);
    EXPECT_EQ(points.count, 1);
    // The lengthened lines would cross at (5, 5), but the first one ends at (1, 1).
    EXPECT_EQ(IntersectOnBoth(Line(0, 0, 1, 1), Line(0, 10, 10, 0), points), 0);
    // The line cuts the full circle at (-5, 0) and (5, 0), and the quarter arc holds only the
    // second. The points object is used again here, so a call must replace its contents, not add
    // to them.
    EXPECT_EQ(IntersectOnBoth(Line(-10, 0, 10, 0), Arc(0, 0, 5, 0, 90), points), 1);
    ASSERT_EQ(points.count, 1);
    EXPECT_NEAR(points.x[0], 5, 1e-12);
}

TEST(JoinElements, MeetsAtTheIntersectionOfTheLengthenedLines) {
    ElementRecord a = Line(0, 0, 5, 0);
    ElementRecord b = Line(10, 5, 10, 10);
    // A return of 0 means joined: the end of a and the start of b move to the common point, and
    // the two outer ends stay.
    EXPECT_EQ(JoinElements(a, b), 0);
    ExpectEnd(a, 10, 0);
    ExpectStart(b, 10, 0);
    ExpectEnd(b, 10, 10);
}

TEST(JoinElements, LeavesElementsThatDoNotMeet) {
    ElementRecord a = Line(0, 0, 5, 0);
    ElementRecord b = Line(0, 1, 5, 1);
    // A return of 3 means no common point, and both records must come back unchanged. The circle
    // used below reaches down only to y = 8, so the line at y = 0 misses it too.
    EXPECT_EQ(JoinElements(a, b), 3);
    ExpectEnd(a, 5, 0);
    ExpectStart(b, 0, 1);
    ElementRecord arc = Arc(0, 10, 2, 0, 90);
    EXPECT_EQ(JoinElements(a, arc), 3);
    EXPECT_EQ(arc.arc.start, 0);
    EXPECT_EQ(arc.arc.sweep, 90);
}

// A line whose end is the join point keeps a length: it then runs back towards its old start, and
// the offset's check drops it.
TEST(JoinElements, KeepsALineJoinedAtItsEndFromShrinkingToNothing) {
    ElementRecord a = Line(0, 0, 5, 0);
    ElementRecord b = Line(10, 5, 10, 0);
    EXPECT_EQ(JoinElements(a, b), 0);
    ExpectStart(b, 10, 0);
    EXPECT_DOUBLE_EQ(b.line.x2, 10);
    // Start and end would coincide at (10, 0), so the end is put 2e-7 short of the old start at y
    // = 5, which turns the line round.
    EXPECT_DOUBLE_EQ(b.line.y2, 5 - 2e-7);
}

TEST(JoinElements, ChoosesTheIntersectionNearerTheFirstElementsEnd) {
    // Neither point lies on the line itself: the one nearer its end is taken.
    ElementRecord a = Line(-10, 0, 0, 0);
    // The circle crosses the x axis at 3 and 7, and 3 is nearer to the line's end at 0. Its start
    // turns from 0 to 180 while its end stays at 360, which leaves a sweep of 180.
    ElementRecord circle = Arc(5, 0, 2, 0, 360);
    EXPECT_EQ(JoinElements(a, circle), 0);
    ExpectEnd(a, 3, 0);
    ExpectStart(circle, 3, 0);
    EXPECT_NEAR(circle.arc.sweep, 180, 1e-9);

    // An arc's end moves along its circle; a negative sweep stays negative.
    ElementRecord arc = Arc(0, 0, 5, 0, 45);
    ElementRecord line = Line(3, 4.5, 3, 10);
    // The line x = 3 meets the circle at (3, 4) and (3, -4). The first is nearer to the arc's end
    // at 45 degrees, so the sweep grows to about 53.13.
    EXPECT_EQ(JoinElements(arc, line), 0);
    EXPECT_NEAR(arc.arc.sweep, std::atan2(4, 3) * 180 / Pi, 1e-9);
    ExpectStart(line, 3, 4);
    ElementRecord clockwise = Arc(0, 0, 5, 90, -60);
    ElementRecord across = Line(3, 10, 3, 4.5);
    // Here the arc comes second, so its start moves from 90 to about 53.13 while its end stays at
    // 30, and the sweep becomes about -23.13.
    EXPECT_EQ(JoinElements(across, clockwise), 0);
    ExpectStart(clockwise, 3, 4);
    ExpectEnd(clockwise, 5 * std::cos(Pi / 6), 2.5);
    EXPECT_NEAR(clockwise.arc.sweep, 30 - std::atan2(4, 3) * 180 / Pi, 1e-9);
}

TEST(OffsetOne, MovesLinesAndArcsOrDropsThem) {
    const double inf = std::numeric_limits<double>::infinity();
    ElementRecord text;
    text.type = ElementType::Text;
    ElementRecord limitedLeft = Line(0, 0, 10, 0);
    // The sign of pitch names the limited side, negative for left and positive for right, and its
    // size is the largest offset allowed there. At 0.5 an offset of 1 is refused on that side
    // only.
    limitedLeft.line.pitch = -0.5;
    ElementRecord limitedRight = Line(0, 0, 10, 0);
    limitedRight.line.pitch = 0.5;
    ElementRecord notFinite = Line(0, 0, inf, 0);
    ElementRecord narrow = Ellipse(4, 5, 0, 90);
    const struct {
        const char* name;
        ElementRecord record;
        int side;
        int result;
        double x1, y1, ra;
    } cases[] = {
        {"line left", Line(0, 0, 10, 0), 1, 0, 0, 1, 0},
        {"line right", Line(0, 0, 0, 10), 2, 0, 1, 0, 0},
        {"short line", Line(3, 3, 3, 3 + 5e-8), 1, 0, 3, 3, 0},
        {"limit on the left passed", limitedLeft, 1, 1, 0, 0, 0},
        {"limit on the left, right side", limitedLeft, 2, 0, 0, -1, 0},
        {"limit on the right passed", limitedRight, 2, 1, 0, 0, 0},
        {"limit on the right, left side", limitedRight, 1, 0, 0, 1, 0},
        {"counter-clockwise arc to the left", Arc(0, 0, 5, 0, 90), 1, 0, 0, 0, 4},
        {"clockwise arc to the left", Arc(0, 0, 5, 0, -90), 1, 0, 0, 0, 6},
        {"arc shrinks to nothing", Arc(0, 0, 1, 0, 90), 1, 1, 0, 0, 0},
        {"radii out of order", narrow, 2, 1, 0, 0, 0},
        {"not finite", notFinite, 1, 1, 0, 0, 0},
        {"text", text, 1, 1, 0, 0, 0},
    };
    // Result 1 goes with a dropped state, and the position is then not compared. The line of 5e-8
    // is too short to have a direction, so it stays in place and still counts as a success. Left
    // of travel is towards the centre of a counter-clockwise arc, 5 - 1 = 4, and away from a
    // clockwise one, 5 + 1 = 6.
    for (const auto& c : cases) {
        ElementRecord record = c.record;
        record.state = ActionUnchanged;
        EXPECT_EQ(OffsetOne(record, 1.0, c.side), c.result) << c.name;
        EXPECT_EQ(record.state, c.result == 1 ? ActionDropped : ActionUnchanged) << c.name;
        if (c.result == 1) {
            continue;
        }
        if (record.type == ElementType::Line) {
            EXPECT_NEAR(record.line.x1, c.x1, 1e-12) << c.name;
            EXPECT_NEAR(record.line.y1, c.y1, 1e-12) << c.name;
        } else {
            EXPECT_EQ(record.arc.ra, c.ra) << c.name;
            EXPECT_EQ(record.arc.rb, c.ra) << c.name;
        }
    }
}

} // namespace
} // namespace cam
