/*
 * Checks the planar geometry functions against tables of hand-worked cases: vector length and
 * direction, perpendicular foot, circle through three points, ellipse parameter angles, arc ends,
 * angle normalisation and the rectangle test. Angles are in degrees throughout, and Rad is applied
 * only where a test feeds the standard trigonometric functions or turns their results back. The
 * functions that can refuse their input return 0 on success and 1 on refusal, while
 * IsElementInsideRect returns 1 for inside. Output variables are often preset to recognisable
 * values, so that a test can tell a written result from an untouched one.
 */
#include "engine/model/geometry_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/element_records.h"

namespace model {
namespace {

using test_support::ArcRecord;
using test_support::CircleRecord;
using test_support::LineRecord;

constexpr double Rad = std::numbers::pi / 180.0;

TEST(VectorLengthAngle, DirectionsOfEveryQuadrant) {
    struct Case {
        double x1;
        double y1;
        int result;
        double length;
        double angle;
    };
    // The row with y = -1e-300 guards the wrap-around: adding 360 to such a tiny negative angle
    // rounds to exactly 360, but the expected direction is 0. The last two rows are vectors too
    // short to have a direction.
    const Case cases[] = {
        {1, 0, 0, 1, 0},
        {0, 1, 0, 1, 90},
        {-1, 0, 0, 1, 180},
        {0, -1, 0, 1, 270},
        {3, 3, 0, std::sqrt(18.0), 45},
        {-2, -2, 0, std::sqrt(8.0), 225},
        {1, -1e-300, 0, 1, 0},
        {0, 0, 1, 0, 0},
        {5e-8, 0, 1, 5e-8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ", " << c.y1);
        // With -1 preset, the refused rows also prove that both outputs are written on failure:
        // 5e-8 comes back as the length, with an angle of 0.
        double length = -1, angle = -1;
        EXPECT_EQ(VectorLengthAngle(0, 0, c.x1, c.y1, length, angle), c.result);
        EXPECT_DOUBLE_EQ(length, c.length);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
    // The table starts each vector at the origin; this one starts at (10, 10), so it fails if the
    // start point is not subtracted.
    double length = 0, angle = 0;
    VectorLengthAngle(10, 10, 10, 9, length, angle);
    EXPECT_DOUBLE_EQ(angle, 270.0);
}

TEST(PerpendicularFoot, FootOnTheInfiniteLine) {
    struct Case {
        PerpendicularFootRecord record;
        int result;
        double fx;
        double fy;
    };
    // Each record holds the two line points, then the point to project. For (0, 10) on the line
    // through (10, 10) the projection factor is (0 * 10 + 10 * 10) / 200 = 0.5, which gives (5,
    // 5). Ends that coincide or lie only 5e-8 apart define no line and are refused.
    const Case cases[] = {
        {{0, 0, 10, 0, 3, 5}, 0, 3, 0},         {{0, 0, 10, 10, 0, 10}, 0, 5, 5},
        {{0, 0, 10, 0, 20, -4}, 0, 20, 0}, // beyond the end point
        {{2, 1, 2, 9, -5, 30}, 0, 2, 30},       {{4, 4, 4, 4, 0, 0}, 1, -1, -1},
        {{4, 4, 4 + 5e-8, 4, 0, 0}, 1, -1, -1},
    };
    for (const Case& c : cases) {
        PerpendicularFootRecord r = c.record;
        // The refused rows expect this -1 back, so a refusal must leave the foot untouched.
        r.fx = r.fy = -1;
        EXPECT_EQ(PerpendicularFoot(r), c.result);
        EXPECT_NEAR(r.fx, c.fx, 1e-12);
        EXPECT_NEAR(r.fy, c.fy, 1e-12);
    }
}

TEST(CircleFrom3Points, ArcRunsThroughTheMiddlePoint) {
    struct Case {
        const char* name;
        double points[6];
        double cx, cy, r, start, sweep;
    };
    // The two outer points alone fit two arcs, so the middle point decides the sign of the sweep.
    // From (5, 7) at 90 degrees through (7, 5) at 0 to (5, 3) the way is clockwise, hence -180 and
    // not +180. In the last row the end lies at atan2(6, 8) = 36.87 degrees, so the sweep is 36.87
    // - 90 = -53.13.
    const Case cases[] = {
        {"counter-clockwise half", {1, 0, 0, 1, -1, 0}, 0, 0, 1, 0, 180},
        {"clockwise half", {-1, 0, 0, 1, 1, 0}, 0, 0, 1, 180, -180},
        {"clockwise through zero", {5, 7, 7, 5, 5, 3}, 5, 5, 2, 90, -180},
        {"counter-clockwise through zero", {5, 3, 7, 5, 5, 7}, 5, 5, 2, 270, 180},
        {"short clockwise arc", {0, 10, 6, 8, 8, 6}, 0, 0, 10, 90, std::atan2(6.0, 8.0) / Rad - 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreePointArcRecord r;
        r.x1 = c.points[0];
        r.y1 = c.points[1];
        r.x2 = c.points[2];
        r.y2 = c.points[3];
        r.x3 = c.points[4];
        r.y3 = c.points[5];
        // The rotation of 77 must be reset to 0, while the pen set next must survive: the function
        // fills in the geometry of an existing record and keeps its attributes.
        r.arc = ArcRecord(0, 0, 0, 0, 0, 0, 77);
        r.arc.pen = 5;
        ASSERT_EQ(CircleFrom3Points(r), 0);
        EXPECT_NEAR(r.arc.arc.cx, c.cx, 1e-12);
        EXPECT_NEAR(r.arc.arc.cy, c.cy, 1e-12);
        EXPECT_NEAR(r.arc.arc.ra, c.r, 1e-12);
        EXPECT_EQ(r.arc.arc.rb, r.arc.arc.ra);
        EXPECT_NEAR(r.arc.arc.start, c.start, 1e-9);
        EXPECT_NEAR(r.arc.arc.sweep, c.sweep, 1e-9);
        EXPECT_EQ(r.arc.arc.rotation, 0.0);
        EXPECT_EQ(r.arc.pen, 5);
    }
}

// Far from the origin (survey coordinates) the circle keeps its digits: the points lie on the
// circle of radius 5 around (X, Y), up to the rounding of their coordinates.
TEST(CircleFrom3Points, KeepsItsDigitsFarFromTheOrigin) {
    // Near 1e7 neighbouring doubles are about 1.9e-9 apart, so a tolerance of 1e-8 leaves only a
    // few steps. Squares of such coordinates are near 1e14, where the spacing is about 0.016, so a
    // formula built on them would miss it.
    for (double X : {1e3 + 0.1234567, 1e5 + 0.7654321, 1e6 + 0.3141593, 1e7 + 0.2718282}) {
        SCOPED_TRACE(X);
        const double Y = -0.5 * X;
        ThreePointArcRecord r{X + 5, Y, X + 3, Y + 4, X - 4, Y + 3, ArcRecord(0, 0, 0, 0, 0, 0)};
        ASSERT_EQ(CircleFrom3Points(r), 0);
        EXPECT_NEAR(r.arc.arc.cx, X, 1e-8);
        EXPECT_NEAR(r.arc.arc.cy, Y, 1e-8);
        EXPECT_NEAR(r.arc.arc.ra, 5, 1e-8);
        EXPECT_NEAR(r.arc.arc.start, 0, 1e-6);
        EXPECT_NEAR(r.arc.arc.sweep, std::atan2(3.0, -4.0) / Rad, 1e-6);
    }
}

TEST(CircleFrom3Points, RefusesCollinearAndCoincidentPoints) {
    // The rows are three points on one line, first and second equal, first and third equal, and
    // three points that are not collinear but only 1e-20 apart. The centre preset to 9 must
    // survive the refusal.
    const double sets[][6] = {
        {0, 0, 1, 1, 2, 2},
        {0, 0, 0, 0, 3, 1},
        {1, 1, 4, 2, 1, 1},
        {0, 0, 1e-20, 0, 0, 1e-20},
    };
    for (const auto& p : sets) {
        ThreePointArcRecord r{p[0], p[1], p[2], p[3], p[4], p[5], ArcRecord(9, 9, 1, 1, 0, 90)};
        EXPECT_EQ(CircleFrom3Points(r), 1);
        EXPECT_EQ(r.arc.arc.cx, 9.0);
    }
}

TEST(AngleOnArc, ParameterAngleOfTheRay) {
    struct Case {
        const char* name;
        ElementRecord arc;
        double x;
        double y;
        double angle;
    };
    // The result is the ellipse parameter counted from the rotated first axis, not the polar angle
    // of the ray. The point at parameter 30 of the 10 by 5 ellipse is (8.66, 2.5), whose polar
    // angle is only 16.1. Rotation is subtracted and the result wrapped: 0 - 100 becomes 260. A
    // zero radius or an element that is not an arc gives 0.
    const Case cases[] = {
        {"circle", CircleRecord(1, 1, 5), 1, -4, 270},
        {"rotated circle", ArcRecord(0, 0, 5, 5, 0, 90, 30), 5 * std::cos(120 * Rad),
         5 * std::sin(120 * Rad), 90},
        {"circle rotated past the point", ArcRecord(0, 0, 5, 5, 0, 90, 100), 5, 0, 260},
        {"ellipse at its minor axis", ArcRecord(0, 0, 10, 5, 0, 90), 0, 5, 90},
        {"ellipse at parameter 30", ArcRecord(0, 0, 10, 5, 0, 90), 10 * std::cos(30 * Rad),
         5 * std::sin(30 * Rad), 30},
        {"rotated ellipse", ArcRecord(2, 3, 10, 5, 0, 90, 90), 2 - 5 * std::sin(200 * Rad),
         3 + 10 * std::cos(200 * Rad), 200},
        {"point off the ellipse keeps its ray", ArcRecord(0, 0, 10, 5, 0, 90),
         20 * std::cos(30 * Rad), 10 * std::sin(30 * Rad), 30},
        {"zero radius", ArcRecord(0, 0, 0, 5, 0, 90), 3, 3, 0},
        {"not an arc", LineRecord(0, 0, 5, 5), 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AngleOnArc(c.arc, c.x, c.y), c.angle, 1e-9);
    }
}

TEST(ArcEndPoints, StartAndEndOfRotatedEllipse) {
    // Parameter 0 is (10, 0) on the unrotated ellipse; turned by 90 degrees it is (0, 10), and
    // with the centre added (1, 12). Parameter 90 goes from (0, 4) to (-4, 0) and on to (-3, 2).
    const ElementRecord arc = ArcRecord(1, 2, 10, 4, 0, 90, 90);
    double xs = 0, ys = 0, xe = 0, ye = 0;
    ArcEndPoints(arc, xs, ys, xe, ye);
    EXPECT_NEAR(xs, 1, 1e-12);
    EXPECT_NEAR(ys, 12, 1e-12);
    EXPECT_NEAR(xe, -3, 1e-12);
    EXPECT_NEAR(ye, 2, 1e-12);
}

TEST(NormalizeDegrees, BringsAnglesIntoOneTurn) {
    EXPECT_EQ(NormalizeDegrees(-90), 270);
    EXPECT_EQ(NormalizeDegrees(360), 0);
    EXPECT_EQ(NormalizeDegrees(725), 5);
    // Adding 360 to -1e-15 rounds to 360, which lies outside the half-open range [0, 360), so the
    // result has to fold back to 0.
    EXPECT_EQ(NormalizeDegrees(-1e-15), 0);
    EXPECT_TRUE(std::isnan(NormalizeDegrees(HUGE_VAL)));
}

TEST(IsElementInsideRect, JudgesByTheEndsPulledInwards) {
    const WindowRect rect{0, 0, 100, 50};
    // The auxiliary line and the text lie well inside the rectangle, so their expected 0 can only
    // come from the element type.
    ElementRecord auxiliary = LineRecord(10, 10, 20, 20);
    auxiliary.type = ElementType::Auxiliary;
    ElementRecord text;
    text.type = ElementType::Text;
    text.text.x = 10;
    text.text.y = 10;
    ElementRecord bitmap;
    bitmap.type = ElementType::Bitmap;
    bitmap.bitmap = {10, 10, 60, 40, 0, 0};
    ElementRecord bitmapOut = bitmap;
    bitmapOut.bitmap.x2 = 160;
    struct Case {
        const char* name;
        ElementRecord element;
        int inside;
    };
    // An overhang of 0.0005 passes and one of 10 does not. The arc around (95, 25) starts at (105,
    // 25), outside the right border. The clockwise arc has its ends at (75, 25) and (25, 25), and
    // its lowest point touches y = 0.
    const Case cases[] = {
        {"line inside", LineRecord(10, 10, 90, 40), 1},
        {"line on the border", LineRecord(0, 0, 100, 0), 1},
        {"line overhanging by less than the pull", LineRecord(10, 10, 100.0005, 10), 1},
        {"line overhanging", LineRecord(10, 10, 110, 10), 0},
        {"arc inside", ArcRecord(50, 25, 10, 10, 0, 180), 1},
        // Only the ends are tested: the bulge of this arc leaves the rectangle.
        {"arc with its bulge outside", ArcRecord(50, 45, 10, 10, 0, 180), 1},
        {"arc with an end outside", ArcRecord(95, 25, 10, 10, 0, 90), 0},
        {"clockwise arc ending on the border", ArcRecord(50, 25, 25, 25, 0, -180), 1},
        {"auxiliary line", auxiliary, 0},
        {"text", text, 0},
        {"bitmap inside", bitmap, 1},
        {"bitmap outside", bitmapOut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsElementInsideRect(c.element, rect), c.inside);
    }
}

} // namespace
} // namespace model
