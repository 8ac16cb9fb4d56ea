/*
 * Checks the splitting of circular and elliptical arcs into points joined by chords. Arcs are
 * added first, Segment then rebuilds the points of all of them, and the getters read the result by
 * index. With a count of 0 the step follows from the radius, otherwise each arc is cut into that
 * many equal parts. The helpers here compute points and angles of the ellipse on their own, so the
 * segmenter is measured against the geometry and not against itself.
 */
#include "engine/model/arc_segmenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

using model::CArcSegmenter;

namespace {

constexpr double Rad = std::numbers::pi / 180.0;

// Angles are in degrees. start and sweep are parameter angles of the ellipse, which differ from
// the direction seen from the centre when ra and rb differ; a negative sweep runs clockwise.
struct ArcData {
    double cx, cy, ra, rb, start, sweep, rotation;
};

void PointOf(const ArcData& a, double t, double& x, double& y) {
    // The point is scaled along the axes first, then turned by the rotation and moved to the
    // centre; ParameterOf undoes these in the opposite order.
    const double ax = a.ra * std::cos(t * Rad), by = a.rb * std::sin(t * Rad);
    x = a.cx + std::cos(a.rotation * Rad) * ax - std::sin(a.rotation * Rad) * by;
    y = a.cy + std::sin(a.rotation * Rad) * ax + std::cos(a.rotation * Rad) * by;
}

// The parameter angle of a point of the ellipse, unwrapped to lie near `near`.
double ParameterOf(const ArcData& a, double x, double y, double near) {
    const double dx = x - a.cx, dy = y - a.cy;
    // Turns the offset back into the axes of the ellipse. Dividing by the radii then makes it a
    // unit circle, on which atan2 gives the parameter angle.
    const double u = std::cos(a.rotation * Rad) * dx + std::sin(a.rotation * Rad) * dy;
    const double v = -std::sin(a.rotation * Rad) * dx + std::cos(a.rotation * Rad) * dy;
    double t = std::atan2(v / a.rb, u / a.ra) / Rad;
    // atan2 gives -180 to 180 only. With near at 350, a result of 5 lies below 170 and becomes
    // 365, so angles along a walk keep rising across 0.
    while (t < near - 180.0) {
        t += 360.0;
    }
    while (t > near + 180.0) {
        t -= 360.0;
    }
    return t;
}

int Segment(const ArcData& a, int count) {
    CArcSegmenter segmenter;
    segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
    segmenter.Segment(count);
    return segmenter.GetCount();
}

} // namespace

TEST(CArcSegmenter, PointCountsFollowTheStep) {
    struct Case {
        const char* name;
        ArcData arc;
        int count;
        int points;
    };
    // A part step counts as a whole one: 90 / 5.13 is 17.5, so 18 steps, and 90 / 7.25 is 12.4, so
    // 13 steps and 14 points. At the least step 1 / 0.02 gives 50 steps and 51 points. A given
    // count overrides the radius, and a sweep of zero leaves one point.
    const Case cases[] = {
        // acos(9.96 / 10) = 5.13 degrees: 18 steps and the end point.
        {"quarter circle of radius 10", {0, 0, 10, 10, 0, 90, 0}, 0, 19},
        // A radius below 5 counts as 5: 7.25 degrees.
        {"small radius counts as 5", {0, 0, 2, 2, 0, 90, 0}, 0, 14},
        {"larger radius decides", {0, 0, 3, 10, 0, 90, 0}, 0, 19},
        {"clockwise quarter", {0, 0, 10, 10, 90, -90, 0}, 0, 19},
        {"four equal steps", {0, 0, 10, 10, 0, 90, 0}, 4, 5},
        {"three equal steps", {5, 5, 7, 3, 10, 0.3, 30}, 3, 4},
        {"zero sweep", {0, 0, 10, 10, 45, 0, 0}, 0, 1},
        // A huge radius has steps of at least 0.02 degree.
        {"minimum step", {0, 0, 1e9, 1e9, 0, 1, 0}, 0, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Segment(c.arc, c.count), c.points);
    }
}

TEST(CArcSegmenter, EndsExactlyOnTheEndPoint) {
    const ArcData arcs[] = {
        {3, 4, 20, 8, 0, 360, 30},    // full ellipse: back on its start point
        {3, 4, 20, 8, 200, -135, 75}, // clockwise
        {-7, 1, 12, 12, 350, 40, 0},  // across 0 degrees
    };
    for (const ArcData& a : arcs) {
        CArcSegmenter segmenter;
        segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
        segmenter.Segment(0);
        const int last = segmenter.GetCount() - 1;
        double sx = 0, sy = 0, ex = 0, ey = 0;
        PointOf(a, a.start, sx, sy);
        PointOf(a, a.start + a.sweep, ex, ey);
        EXPECT_NEAR(segmenter.GetX(0), sx, 1e-12);
        EXPECT_NEAR(segmenter.GetY(0), sy, 1e-12);
        // Held tighter than the start point: an end reached by adding up steps could drift further
        // than this allows.
        EXPECT_DOUBLE_EQ(segmenter.GetX(last), ex);
        EXPECT_DOUBLE_EQ(segmenter.GetY(last), ey);
        // The walk goes the way of the sweep.
        const double second = ParameterOf(a, segmenter.GetX(1), segmenter.GetY(1), a.start);
        // Positive only when the first step and the sweep have the same sign, whichever way the
        // arc runs.
        EXPECT_GT((second - a.start) * a.sweep, 0.0);
    }
    const ArcData full{3, 4, 20, 8, 0, 360, 30};
    CArcSegmenter segmenter;
    segmenter.AddArc(full.cx, full.cy, full.ra, full.rb, full.start, full.sweep, full.rotation);
    segmenter.Segment(0);
    // Near and not equal, as the sine of 360 degrees does not come out as exactly 0.
    EXPECT_NEAR(segmenter.GetX(segmenter.GetCount() - 1), segmenter.GetX(0), 1e-12);
    EXPECT_NEAR(segmenter.GetY(segmenter.GetCount() - 1), segmenter.GetY(0), 1e-12);
}

TEST(CArcSegmenter, ChordsStayWithinTheTolerance) {
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> radius(0.5, 400.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> sweep(-360.0, 360.0);
    for (int n = 0; n < 200; ++n) {
        // Values in braces are evaluated from left to right, so the fixed seed gives the same arcs
        // on each run.
        const ArcData a{angle(random) - 180.0, angle(random) - 180.0, radius(random),
                        radius(random),        angle(random),         sweep(random),
                        angle(random)};
        CArcSegmenter segmenter;
        segmenter.AddArc(a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation);
        segmenter.Segment(0);
        double previous = a.start;
        for (int i = 1; i < segmenter.GetCount(); ++i) {
            const double x0 = segmenter.GetX(i - 1), y0 = segmenter.GetY(i - 1);
            const double x1 = segmenter.GetX(i), y1 = segmenter.GetY(i);
            // The angle of the last point is the reference for unwrapping, so sweeps through a
            // full turn are followed without a jump.
            const double t = ParameterOf(a, x1, y1, previous);
            double mx = 0, my = 0;
            // Halfway in the parameter is where the arc lies farthest from its chord, on an
            // ellipse as on a circle.
            PointOf(a, (previous + t) / 2.0, mx, my);
            const double chord = std::hypot(x1 - x0, y1 - y0);
            // The cross product divided by the chord length is the distance of the middle point
            // from the chord; a chord of no length would divide by zero.
            const double sagitta =
                chord > 0 ? std::fabs((x1 - x0) * (my - y0) - (y1 - y0) * (mx - x0)) / chord : 0.0;
            // The same 0.04 that sets the step: 10 - 9.96 for a radius of 10.
            ASSERT_LE(sagitta, 0.04) << "arc " << n << " chord " << i;
            previous = t;
        }
    }
}

TEST(CArcSegmenter, DrawingScaleMeasuresTheRadiusOnPaper) {
    // A drawing at 2:1 halves a radius of 20 on paper: the step of radius 10 (19 points).
    CArcSegmenter segmenter;
    segmenter.SetDrawingScale(1.0, 2.0);
    segmenter.AddArc(0, 0, 20, 20, 0, 90, 0);
    segmenter.Segment(0);
    EXPECT_EQ(segmenter.GetCount(), 19);
    // A scale of 0 cannot divide, and the radius then counts as the full 20: acos(19.96 / 20) is
    // 3.62 degrees, which makes 25 steps and 26 points. The arc is kept from before; only the
    // points are rebuilt.
    segmenter.SetDrawingScale(1.0, 0.0);
    segmenter.Segment(0);
    EXPECT_EQ(segmenter.GetCount(), 26);
}

TEST(CArcSegmenter, LaterArcsContinueFromThePreviousEnd) {
    CArcSegmenter segmenter;
    segmenter.AddArc(0, 0, 10, 10, 0, 90, 0);
    // Starts at (0, 10), where the first arc ends, and runs clockwise to (-10, 20).
    segmenter.AddArc(0, 20, 10, 10, 270, -90, 0);
    segmenter.Segment(4);
    // 4 steps and the end of the first arc, then 3 steps (its start is the first's end) and
    // the end of the second.
    ASSERT_EQ(segmenter.GetCount(), 9);
    EXPECT_NEAR(segmenter.GetX(4), 0.0, 1e-12);
    EXPECT_NEAR(segmenter.GetY(4), 10.0, 1e-12);
    // Point 4 is the joint, so point 6 is two steps of 22.5 degrees into the second arc.
    EXPECT_NEAR(segmenter.GetX(6), -10.0 * std::sin(45.0 * Rad), 1e-12);
    EXPECT_NEAR(segmenter.GetX(8), -10.0, 1e-12);
    EXPECT_NEAR(segmenter.GetY(8), 20.0, 1e-12);
    segmenter.Segment(0);
    // Both quarters have 18 steps. The shared joint is stored once, so the second adds 18 points
    // and not 19.
    EXPECT_EQ(segmenter.GetCount(), 19 + 18);
}

TEST(CArcSegmenter, ArcsWithNonFiniteValuesGiveNoPoints) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CArcSegmenter segmenter;
    segmenter.AddArc(0, 0, 10, 10, 0, inf, 0);
    segmenter.AddArc(nan, 0, 10, 10, 0, 90, 0);
    segmenter.AddArc(0, 0, 10, 10, 0, 90, 0);
    EXPECT_EQ(segmenter.Segment(0), 0);
    // The two arcs with an infinite or undefined value are left out without spoiling the valid
    // one, which keeps its 19 points.
    EXPECT_EQ(segmenter.GetCount(), 19);
    // Indices on either side of the valid range 0 to 18 read as 0.
    EXPECT_EQ(segmenter.GetX(-1), 0.0);
    EXPECT_EQ(segmenter.GetY(19), 0.0);
}
