/*
 * Checks the intersection of lines, circles and ellipses, both as element pairs and as bare conic
 * coefficients. Elements are first intersected as infinite lines and complete ellipses;
 * KeepPointsOnLine and KeepPointsOnArc then reduce the result to the segment or the sweep. The
 * points travel in an IntersectionPoints, where count is the number stored and found the number
 * met, which can be larger. Hand-worked cases fix the expected points, and a random run compares
 * results with distance formulas written independently here.
 */
#include "engine/model/intersections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "engine/model/geometry_kernel.h"
#include "tests/support/element_records.h"

namespace model {
namespace {

using test_support::ArcRecord;
using test_support::CircleRecord;
using test_support::LineRecord;

constexpr double Rad = std::numbers::pi / 180.0;

struct Point {
    double x;
    double y;
};

std::vector<Point> Points(const IntersectionPoints& p) {
    std::vector<Point> points;
    // Only the first count slots are valid; whatever lies behind them is ignored.
    for (int i = 0; i < p.count; ++i) {
        points.push_back({p.x[static_cast<size_t>(i)], p.y[static_cast<size_t>(i)]});
    }
    return points;
}

// Distance of a point from the infinite line through a line record.
double DistanceFromLine(const ElementRecord& r, double x, double y) {
    const LineTail& l = r.line;
    // The cross product of the line's direction and the vector to the point, divided by the line's
    // length. For (0, 0)-(10, 0) and the point (3, 5) that is 50 / 10 = 5. The two line points
    // must differ, or the divisor is 0.
    return std::fabs((l.x2 - l.x1) * (y - l.y1) - (l.y2 - l.y1) * (x - l.x1)) /
           std::hypot(l.x2 - l.x1, l.y2 - l.y1);
}

// Distance of a point from the complete ellipse of an arc record (first-order estimate, good
// near the curve).
double DistanceFromEllipse(const ElementRecord& r, double x, double y) {
    const ArcTail& a = r.arc;
    const double c = std::cos(a.rotation * Rad), s = std::sin(a.rotation * Rad);
    // Shifts the point to the centre and turns it back by the rotation, so that u and v run along
    // the ellipse's own axes and the plain axis equation applies.
    const double u = c * (x - a.cx) + s * (y - a.cy);
    const double v = -s * (x - a.cx) + c * (y - a.cy);
    const double f = u * u / (a.ra * a.ra) + v * v / (a.rb * a.rb) - 1.0;
    // f is 0 on the curve, and dividing it by the length of its gradient turns it into a distance.
    // For a circle of radius 10 and the point (10.001, 0), f is about 0.0002 and the gradient
    // about 0.2, giving 0.001. At the exact centre the gradient is 0 and the result infinite,
    // which still counts as far away.
    const double gradient = 2.0 * std::hypot(u / (a.ra * a.ra), v / (a.rb * a.rb));
    return std::fabs(f) / gradient;
}

double DistanceFromElement(const ElementRecord& r, double x, double y) {
    // Whatever is not an arc is measured as a line, so only records with valid line fields may
    // come here.
    return r.type == ElementType::Arc ? DistanceFromEllipse(r, x, y) : DistanceFromLine(r, x, y);
}

TEST(IntersectElements, CasesOfEachPair) {
    struct Case {
        const char* name;
        ElementRecord first;
        ElementRecord second;
        std::vector<Point> expected;
    };
    // The two crossed 10 by 5 ellipses meet where |x| = |y|, so x * x * (1 / 100 + 1 / 25) = 1 and
    // x * x = 20.
    const double r20 = std::sqrt(20.0);
    // Expected points belong to the unbounded curves. The lines (0, 0)-(1, 1) and (10, 0)-(9, 1)
    // meet at (5, 5), beyond both segments, and the ellipse with a sweep of only 90 still reports
    // both (0, 10) and (0, -10). Touching curves must give one point, not two nearly equal ones.
    // The circles with centres 8 apart meet halfway, at y = 4 and x = 3 or -3, from 25 - 16 = 9.
    const Case cases[] = {
        {"parallel lines", LineRecord(0, 0, 10, 5), LineRecord(0, 1, 10, 6), {}},
        {"crossing lines", LineRecord(0, 0, 10, 10), LineRecord(0, 10, 10, 0), {{5, 5}}},
        {"lines meet beyond their ends", LineRecord(0, 0, 1, 1), LineRecord(10, 0, 9, 1), {{5, 5}}},
        {"vertical and horizontal",
         LineRecord(3.3, -10, 3.3, 10),
         LineRecord(-10, 7.7, 10, 7.7),
         {{3.3, 7.7}}},
        {"auxiliary line counts as a line",
         [] {
             ElementRecord r = LineRecord(0, 0, 10, 10);
             r.type = ElementType::Auxiliary;
             return r;
         }(),
         LineRecord(0, 10, 10, 0),
         {{5, 5}}},
        {"line through a circle",
         LineRecord(-20, 0, 20, 0),
         CircleRecord(0, 0, 10),
         {{10, 0}, {-10, 0}}},
        {"circle and steep line",
         CircleRecord(0, 0, 10),
         LineRecord(6, -20, 6, 20),
         {{6, 8}, {6, -8}}},
        {"line tangent to a circle",
         LineRecord(-20, 10, 20, 10),
         CircleRecord(0, 0, 10),
         {{0, 10}}},
        {"line missing a circle", LineRecord(-20, 11, 20, 11), CircleRecord(0, 0, 10), {}},
        {"line through an ellipse",
         LineRecord(0, -20, 0, 20),
         ArcRecord(0, 0, 10, 5, 0, 90, 90),
         {{0, 10}, {0, -10}}},
        {"concentric circles", CircleRecord(1, 1, 5), CircleRecord(1, 1, 8), {}},
        {"equal circles touching", CircleRecord(0, 0, 10), CircleRecord(20, 0, 10), {{10, 0}}},
        {"crossing circles", CircleRecord(0, 0, 5), CircleRecord(0, 8, 5), {{3, 4}, {-3, 4}}},
        {"crossing ellipses",
         ArcRecord(0, 0, 10, 5, 0, 360),
         ArcRecord(0, 0, 10, 5, 0, 360, 90),
         {{r20, r20}, {-r20, r20}, {r20, -r20}, {-r20, -r20}}},
        {"ellipses touching at one point",
         ArcRecord(0, 0, 10, 5, 0, 360),
         ArcRecord(20, 0, 10, 5, 0, 360),
         {{10, 0}}},
        {"text gives nothing",
         [] {
             ElementRecord r;
             r.type = ElementType::Text;
             return r;
         }(),
         LineRecord(0, 0, 10, 10),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntersectionPoints points;
        // A stale count must not leak into the result; the rows that expect no points would
        // otherwise still show five.
        points.count = 5;
        const int count = IntersectElements(c.first, c.second, points);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        std::vector<Point> found = Points(points);
        // Each expected point is found exactly once.
        for (const Point& e : c.expected) {
            // Together with the size check above, one match per expected point rules out both
            // duplicates and strays.
            const auto matches = std::count_if(found.begin(), found.end(), [&](const Point& p) {
                return std::fabs(p.x - e.x) < 1e-6 && std::fabs(p.y - e.y) < 1e-6;
            });
            EXPECT_EQ(matches, 1) << e.x << ", " << e.y;
        }
    }
}

TEST(IntersectElements, AxisParallelLinesGiveTheirExactCoordinate) {
    IntersectionPoints points;
    ASSERT_EQ(IntersectElements(LineRecord(0.1, -3, 0.1, 7), LineRecord(-5, 0.7, 9, 0.7), points),
              1);
    // Compared exactly, without tolerance: an axis-parallel line fixes one coordinate of each
    // intersection, and computing it through a slope or a root could change its last digits.
    EXPECT_EQ(points.x[0], 0.1);
    EXPECT_EQ(points.y[0], 0.7);
    ASSERT_EQ(IntersectElements(CircleRecord(0.3, 0.2, 1.7), LineRecord(0.9, -5, 0.9, 5), points),
              2);
    EXPECT_EQ(points.x[0], 0.9);
    EXPECT_EQ(points.x[1], 0.9);
}

TEST(IntersectElements, ReportedPointsLieOnBothElements) {
    // The fixed seed repeats the generator's sequence from run to run. The distributions, and the
    // order in which call arguments are evaluated, are left to the implementation, so another
    // toolchain may build other elements.
    std::mt19937 random(1109);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::uniform_real_distribution<double> radius(1.0, 40.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_int_distribution<int> kind(0, 2);
    // Draws a line, a circular arc or a rotated elliptic arc. Sweeps run from -180 to 180, so both
    // directions occur.
    auto element = [&]() {
        switch (kind(random)) {
        case 0:
            return LineRecord(coordinate(random), coordinate(random), coordinate(random),
                              coordinate(random));
        case 1: {
            // Drawn once and passed for both radii, so that this is a true circle; the default
            // branch draws two separate radii.
            const double r = radius(random);
            return ArcRecord(coordinate(random), coordinate(random), r, r, angle(random),
                             angle(random) - 180.0);
        }
        default:
            return ArcRecord(coordinate(random), coordinate(random), radius(random), radius(random),
                             angle(random), angle(random) - 180.0, angle(random));
        }
    };
    int pairsWithPoints = 0;
    for (int n = 0; n < 3000; ++n) {
        const ElementRecord first = element();
        const ElementRecord second = element();
        IntersectionPoints points;
        IntersectElements(first, second, points);
        ASSERT_LE(points.count, IntersectionCapacity);
        ASSERT_GE(points.found, points.count);
        pairsWithPoints += points.count > 0 ? 1 : 0;
        for (const Point& p : Points(points)) {
            ASSERT_LT(DistanceFromElement(first, p.x, p.y), 0.001) << "pair " << n;
            ASSERT_LT(DistanceFromElement(second, p.x, p.y), 0.001) << "pair " << n;
        }
        // Filtered to the elements themselves, they lie on the segments and inside the sweeps.
        IntersectionPoints kept = points;
        // Both filters run on the same copy, so a point survives only if it lies on both elements.
        // The unfiltered points were already measured above.
        for (const ElementRecord* e : {&first, &second}) {
            if (e->type == ElementType::Arc) {
                KeepPointsOnArc(*e, kept);
            } else {
                KeepPointsOnLine(*e, kept);
            }
        }
        for (const Point& p : Points(kept)) {
            for (const ElementRecord* e : {&first, &second}) {
                if (e->type == ElementType::Line) {
                    const LineTail& l = e->line;
                    EXPECT_LE(p.x, std::max(l.x1, l.x2) + 0.001);
                    EXPECT_GE(p.x, std::min(l.x1, l.x2) - 0.001);
                } else {
                    const double o = AngleOnArc(*e, p.x, p.y);
                    // Degrees travelled from the start in the direction of the sweep. For start 10
                    // and sweep -20, a point at 355 gives 10 - 355 = -345, normalised to 15, which
                    // is inside.
                    const double along =
                        NormalizeDegrees(e->arc.sweep >= 0 ? o - e->arc.start : e->arc.start - o);
                    // A point a hair before the start normalises to almost 360 instead of slightly
                    // below 0, so the slack there needs its own test.
                    const bool inSweep =
                        along <= std::fabs(e->arc.sweep) + 0.001 || along > 359.999;
                    EXPECT_TRUE(inSweep) << "pair " << n << " angle " << o;
                }
            }
        }
    }
    // The checks on points do nothing for pairs that do not meet, so this makes sure that enough
    // pairs really did.
    EXPECT_GT(pairsWithPoints, 1000);
}

TEST(IntersectConics, MorePointsThanSlotsAreCountedNotWritten) {
    // Two vertical lines 0.00066 apart, and a flat conic that meets each of them twice near
    // y = 1: at each of the four roots every point of one conic pairs with both points of the
    // other, 16 points in all.
    const double d = 0.00033;
    const double c = 0.00074818276426792142;
    // This conic is x * x - d * d = 0, the pair of lines x = d and x = -d.
    ConicCoefficients lines;
    lines.A = 1.0;
    lines.F = -d * d;
    ConicCoefficients flat;
    flat.A = 1.0;
    flat.B = 5.7665039062500002e-06;
    flat.C = c;
    // E carries half the factor of y. With x * x = d * d the rest, apart from the small B term, is
    // c * (y - 1) * (y - 1.01), so the roots lie near 1 and 1.01, within the 0.02 allowed below.
    flat.E = -c * 2.01 / 2.0;
    flat.F = c * 1.01 - d * d;
    IntersectionPoints points;
    IntersectConics(lines, flat, points);
    EXPECT_EQ(points.found, 16);
    ASSERT_EQ(points.count, IntersectionCapacity);
    for (int i = 0; i < points.count; ++i) {
        EXPECT_NEAR(std::fabs(points.x[static_cast<size_t>(i)]), d, 1e-9);
        EXPECT_NEAR(points.y[static_cast<size_t>(i)], 1.0, 0.02);
    }
}

TEST(IntersectConicLines, NearTangentLineGivesOnePoint) {
    ConicCoefficients conic = ArcConic(CircleRecord(0, 0, 10).arc);
    conic.m = 0.0;
    // The line y = 10 - 1e-9 really cuts the circle at x = +-0.00014, but two points that close
    // are expected to merge into one.
    conic.k = 10.0 - 1e-9;
    IntersectionPoints points;
    IntersectConicSlopeLine(conic, points);
    EXPECT_EQ(points.count, 1);
    // For the steep form the roles swap and the line is x = m * y + k, here x = 9, which meets the
    // circle at y = +-sqrt(100 - 81).
    conic.k = 9.0;
    points = {};
    IntersectConicSteepLine(conic, points);
    ASSERT_EQ(points.count, 2);
    EXPECT_NEAR(points.x[0], 9.0, 1e-12);
    EXPECT_NEAR(std::fabs(points.y[0]), std::sqrt(19.0), 1e-12);
}

TEST(KeepPointsOnArc, KeepsPointsInsideTheSweep) {
    struct Case {
        const char* name;
        double start;
        double sweep;
        double angle;
        bool kept;
    };
    // With start 350 and sweep 20, the point at 5 is 15 degrees along and stays. The slack lies
    // between 0.0005, which is kept, and 0.01, which is dropped, and it also applies before the
    // start, as the last row shows.
    const Case cases[] = {
        {"full circle", 0, 360, 200, true},
        {"over full circle", 30, -360, 10, true},
        {"across zero", 350, 20, 5, true},
        {"outside across zero", 350, 20, 180, false},
        {"clockwise across zero", 10, -20, 355, true},
        {"clockwise outside", 10, -20, 20, false},
        {"plain inside", 30, 60, 45, true},
        {"plain outside", 30, 60, 100, false},
        {"within slack of the end", 30, 60, 90.0005, true},
        {"beyond the slack", 30, 60, 90.01, false},
        {"start at zero, near 360", 0, 90, 359.9995, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ElementRecord arc = ArcRecord(1, 2, 5, 5, c.start, c.sweep);
        IntersectionPoints points;
        points.count = 1;
        // The point is placed on the same circle as the arc, so only its angle decides.
        points.x[0] = 1 + 5 * std::cos(c.angle * Rad);
        points.y[0] = 2 + 5 * std::sin(c.angle * Rad);
        KeepPointsOnArc(arc, points);
        EXPECT_EQ(points.count, c.kept ? 1 : 0);
    }
    IntersectionPoints points;
    points.count = 1;
    // A sweep of 0 is expected to keep nothing.
    KeepPointsOnArc(ArcRecord(0, 0, 5, 5, 10, 0), points);
    EXPECT_EQ(points.count, 0);
}

TEST(KeepPointsOnLine, KeepsPointsOnTheSegmentOrNearItsEnds) {
    IntersectionPoints points;
    // The second candidate overshoots the end by less than the slack, the third by more. The
    // survivors move up and keep their order, so (0, 0) goes from slot 4 to slot 2.
    const Point candidates[] = {{5, 5}, {10.0005, 10.0005}, {10.01, 10.01}, {-1, -1}, {0, 0}};
    for (const Point& p : candidates) {
        points.x[static_cast<size_t>(points.count)] = p.x;
        points.y[static_cast<size_t>(points.count)] = p.y;
        ++points.count;
    }
    KeepPointsOnLine(LineRecord(0, 0, 10, 10), points);
    ASSERT_EQ(points.count, 3);
    EXPECT_EQ(points.x[0], 5);
    EXPECT_EQ(points.x[1], 10.0005);
    EXPECT_EQ(points.x[2], 0);

    // A vertical line tests y only.
    IntersectionPoints vertical;
    vertical.count = 2;
    // The first x is slightly off the line and must not matter; the second point has the exact x
    // but y = 12 lies beyond the end at 10.
    vertical.x = {3.00000001, 3};
    vertical.y = {4, 12};
    KeepPointsOnLine(LineRecord(3, 0, 3, 10), vertical);
    ASSERT_EQ(vertical.count, 1);
    EXPECT_EQ(vertical.y[0], 4);
}

} // namespace
} // namespace model
