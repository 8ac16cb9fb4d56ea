/*
 * Checks the calculation of an arc's centre from its two ends, a signed radius and a direction. A
 * table fixes the side of the chord on which the centre lies, a second one the inputs that have no
 * centre, and random arcs are then measured from the centre returned. The function returns 1 and
 * writes the centre, or returns 0 and leaves the outputs alone.
 */
#include "engine/model/arc_centre_from_radius.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace model {
namespace {

// The distance of the centre from the chord when both chord and radius are 10: the square root of
// 100 - 25.
constexpr double H = 8.660254037844386; // 10 sin 60

struct CentreCase {
    const char* name;
    double x1, y1, x2, y2, radius;
    int direction;
    double cx, cy;
};

TEST(ArcCentreFromRadius, PicksTheSideByDirectionAndSign) {
    // Turning the direction or the sign of the radius moves the centre to the other side of the
    // chord; turning both brings it back. In the last row the radius is 1e-9 too short to span the
    // chord. That is taken as rounding, and the centre is the middle of the chord.
    const CentreCase cases[] = {
        {"half circle clockwise", 0, 0, 10, 0, 5, ArcClockwise, 5, 0},
        {"half circle counter-clockwise", 0, 0, 10, 0, 5, ArcCounterClockwise, 5, 0},
        {"short counter-clockwise arc: left", 0, 0, 10, 0, 10, ArcCounterClockwise, 5, H},
        {"short clockwise arc: right", 0, 0, 10, 0, 10, ArcClockwise, 5, -H},
        {"long counter-clockwise arc: right", 0, 0, 10, 0, -10, ArcCounterClockwise, 5, -H},
        {"long clockwise arc: left", 0, 0, 10, 0, -10, ArcClockwise, 5, H},
        {"chord upwards: left is -x", 0, 0, 0, 10, 10, ArcCounterClockwise, -H, 5},
        {"rounded half circle", 0, 0, 10, 0, 5 - 1e-9, ArcClockwise, 5, 0},
    };
    for (const CentreCase& c : cases) {
        double cx = 0;
        double cy = 0;
        ASSERT_EQ(ArcCentreFromRadius(c.x1, c.y1, c.x2, c.y2, c.radius, c.direction, cx, cy), 1)
            << c.name;
        EXPECT_NEAR(cx, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(cy, c.cy, 1e-9) << c.name;
    }
}

TEST(ArcCentreFromRadius, WritesNothingWithoutACentre) {
    struct {
        const char* name;
        double x2, y2, radius;
    } cases[] = {
        {"ends closer than 1e-7", 5e-8, 0, 3},
        {"radius shorter than half the chord", 10, 0, 4.9},
        {"not a number", 10, 0, std::nan("")},
        {"infinite", 10, 0, HUGE_VAL},
    };
    for (const auto& c : cases) {
        // Values that no case could produce, so that any write to the outputs shows.
        double cx = 123;
        double cy = 456;
        EXPECT_EQ(ArcCentreFromRadius(0, 0, c.x2, c.y2, c.radius, ArcClockwise, cx, cy), 0)
            << c.name;
        EXPECT_EQ(cx, 123) << c.name;
        EXPECT_EQ(cy, 456) << c.name;
    }
}

// The arc from the first point to the second around the centre, in the given direction, is at
// most a half circle for a positive radius and at least one for a negative radius.
TEST(ArcCentreFromRadius, SignOfRadiusChoosesTheShortOrLongArc) {
    // A fixed seed, so a failing index names the same arc on the next run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    // Starts above 1, so the radius is longer than half the chord and a centre exists for each
    // arc.
    std::uniform_real_distribution<double> extra(1.001, 5);
    for (int i = 0; i < 2000; ++i) {
        double x1 = coordinate(random);
        double y1 = coordinate(random);
        double x2 = coordinate(random);
        double y2 = coordinate(random);
        double half = std::hypot(x2 - x1, y2 - y1) / 2;
        double radius = half * extra(random) * (i % 2 == 0 ? 1 : -1);
        // Together with the sign above, i % 4 runs through all four pairs: positive and negative
        // clockwise, then positive and negative counter-clockwise.
        int direction = i % 4 < 2 ? ArcClockwise : ArcCounterClockwise;
        double cx = 0;
        double cy = 0;
        ASSERT_EQ(ArcCentreFromRadius(x1, y1, x2, y2, radius, direction, cx, cy), 1);
        EXPECT_NEAR(std::hypot(x1 - cx, y1 - cy), std::fabs(radius), 1e-9);
        EXPECT_NEAR(std::hypot(x2 - cx, y2 - cy), std::fabs(radius), 1e-9);
        double a1 = std::atan2(y1 - cy, x1 - cx);
        double a2 = std::atan2(y2 - cy, x2 - cx);
        // remainder gives the turn between -pi and pi. A turn of -90 degrees becomes 270
        // counter-clockwise on the next line, and so 90 when the arc is clockwise.
        double sweep = std::remainder(a2 - a1, 2 * std::numbers::pi);
        double ccw = sweep >= 0 ? sweep : sweep + 2 * std::numbers::pi;
        double turned = direction == ArcCounterClockwise ? ccw : 2 * std::numbers::pi - ccw;
        if (radius > 0) {
            EXPECT_LE(turned, std::numbers::pi + 1e-9) << i;
        } else {
            EXPECT_GE(turned, std::numbers::pi - 1e-9) << i;
        }
    }
}

TEST(TriangleSignedArea, PositiveForCounterClockwiseTurns) {
    EXPECT_DOUBLE_EQ(TriangleSignedArea(0, 0, 2, 0, 0, 2), 2);
    // The same triangle as above with two corners exchanged: the size stays and the sign turns.
    EXPECT_DOUBLE_EQ(TriangleSignedArea(0, 0, 0, 2, 2, 0), -2);
}

} // namespace
} // namespace model
