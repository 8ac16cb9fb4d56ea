/*
 * Compares imported SPLINE entities, which arrive as chains of straight lines, with the curves
 * they stand for. Reference curves come from a data file as dense polylines; the imported element
 * list is cut back into one polyline per entity, and points are measured against the nearest
 * segment, so the two samplings need not coincide. ImportedChains reads the list left by the last
 * import, so a test has to import first. Small hand-built entities cover knots that do not fit,
 * fit points and a lone point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

struct Point {
    double x = 0;
    double y = 0;
};
using Polyline = std::vector<Point>;

// Projects p on the segment as a fraction t and clamps it, so a foot beyond an end counts as that
// end. For p (3,4), a (0,0) and b (2,0), t is 6 / 4 = 1.5, clamped to 1, and the distance is
// hypot(1, 4). A segment of no length takes t = 0, the distance to a, instead of dividing by zero.
double DistanceToSegment(Point p, Point a, Point b) {
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceToPolyline(Point p, const Polyline& line) {
    // With fewer than two points there is no segment and HUGE_VAL is returned, so an upper bound
    // on the distance fails instead of passing by accident.
    double best = HUGE_VAL;
    for (size_t i = 1; i < line.size(); ++i) {
        best = std::min(best, DistanceToSegment(p, line[i - 1], line[i]));
    }
    return best;
}

std::vector<Polyline> ExpectedCurves() {
    std::ifstream in((test_support::TestDataFolder() + "/exchange/dxf12/dxf_splines.expected"));
    std::vector<Polyline> curves;
    std::string word;
    size_t count = 0;
    // A curve is a word, which is dropped, a point count and that many x y pairs. If the file
    // cannot be opened the result is empty, so the tests check it before they index it.
    while (in >> word >> count) {
        Polyline curve(count);
        for (Point& p : curve) {
            in >> p.x >> p.y;
        }
        curves.push_back(curve);
    }
    return curves;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DxfSplineTest : public DxfImportTest {
protected:
    // The chains of lines of the last import, one per entity.
    std::vector<Polyline> ImportedChains() const {
        std::vector<Polyline> chains(1);
        const model::ElementList& list = List();
        for (int32_t n = 0; n < list.recordCount; ++n) {
            model::ElementRecord r;
            model::ReadElement(list, n, r);
            // This test has to come before the general marker test, which would match too. It
            // throws away the chains gathered so far, so only what follows the last boundary is
            // returned.
            if (model::IsStepMarker(r) &&
                r.layer == static_cast<uint16_t>(model::StepMarkerKind::Boundary)) {
                chains.assign(1, Polyline{});
                continue;
            }
            if (model::IsStepMarker(r)) {
                // A marker that follows no line reuses the open chain, so several in a row leave
                // no empty chains between the entities.
                if (!chains.back().empty()) {
                    chains.emplace_back();
                }
                continue;
            }
            if (r.type != model::ElementType::Line) {
                continue;
            }
            Polyline& chain = chains.back();
            if (chain.empty()) {
                // The first line gives both its ends and later ones only their far end, so n lines
                // make n + 1 points.
                chain.push_back({r.line.x1, r.line.y1});
            }
            EXPECT_DOUBLE_EQ(chain.back().x, r.line.x1);
            EXPECT_DOUBLE_EQ(chain.back().y, r.line.y1);
            chain.push_back({r.line.x2, r.line.y2});
        }
        // The last marker may have opened a chain that nothing filled; a list without lines thus
        // gives no chain at all.
        if (chains.back().empty()) {
            chains.pop_back();
        }
        return chains;
    }
};

TEST_F(DxfSplineTest, SplinesFollowTheCurvesEzdxfComputes) {
    std::vector<Polyline> expected = ExpectedCurves();
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(Import(ReadFile(
                  (test_support::TestDataFolder() + "/exchange/dxf12/dxf_splines_r2000.dxf"))),
              DxfReadDone);
    std::vector<Polyline> chains = ImportedChains();
    ASSERT_EQ(chains.size(), expected.size());
    for (size_t i = 0; i < chains.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(chains[i].size(), 20u);
        EXPECT_NEAR(chains[i].front().x, expected[i].front().x, 1e-9);
        EXPECT_NEAR(chains[i].front().y, expected[i].front().y, 1e-9);
        EXPECT_NEAR(chains[i].back().x, expected[i].back().x, 1e-9);
        EXPECT_NEAR(chains[i].back().y, expected[i].back().y, 1e-9);
        for (const Point& p : chains[i]) {
            // Only the sampled points are measured, not the middles of the chords between them.
            EXPECT_LT(DistanceToPolyline(p, expected[i]), 1e-3) << p.x << "," << p.y;
        }
    }
}

TEST_F(DxfSplineTest, DivisionSettingSetsTheSamplesPerSpanWithinItsBounds) {
    std::vector<Polyline> expected = ExpectedCurves();
    ASSERT_FALSE(expected.empty());
    std::string file =
        ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_splines_r2000.dxf"));
    struct Case {
        int division;
        int samples; // per span
    };
    // Five samples per span for each unit of division, with the division held between 1 and 100: 7
    // gives 35, 0 and -3 count as 1 and give 5, and 1000000 counts as 100 and gives 500.
    const Case cases[] = {{1, 5}, {7, 35}, {20, 100}, {0, 5}, {-3, 5}, {1000000, 500}};
    // The first spline is a cubic of five control points: two spans.
    constexpr size_t Spans = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        DxfReadOptions options;
        options.splineDivision = c.division;
        ASSERT_EQ(Import(file, options), DxfReadDone);
        std::vector<Polyline> chains = ImportedChains();
        ASSERT_EQ(chains.size(), expected.size());
        // A chain has one point more than it has lines: division 7 gives 2 x 35 = 70 lines and 71
        // points.
        EXPECT_EQ(chains[0].size() - 1, Spans * static_cast<size_t>(c.samples));
        for (const Point& p : chains[0]) {
            EXPECT_LT(DistanceToPolyline(p, expected[0]), 1e-3) << p.x << "," << p.y;
        }
    }
}

TEST_F(DxfSplineTest, KnotsThatDoNotFitThePointsGiveTheControlPolygon) {
    // Degree 3 with three control points would need 3 + 3 + 1 = 7 knots, but only two are given.
    // The import still succeeds and joins the control points by straight lines.
    Groups spline = {{0, "SPLINE"}, {70, "8"}, {71, "3"}, {40, "0"},  {40, "1"}, {10, "0"},
                     {20, "0"},     {10, "5"}, {20, "5"}, {10, "10"}, {20, "0"}};
    ASSERT_EQ(Import(DxfText({Section("ENTITIES", spline)})), DxfReadDone);
    EXPECT_EQ(Imported(),
              (std::vector<std::string>{"line pen=1 layer=0 lt=0 pitch=0 (0,0)-(5,5)",
                                        "line pen=1 layer=0 lt=0 pitch=0 (5,5)-(10,0)", "sep"}));
}

TEST_F(DxfSplineTest, FitPointSplinePassesThroughItsPoints) {
    Groups spline = {{0, "SPLINE"}, {70, "8"},  {11, "0"}, {21, "0"},  {11, "10"},
                     {21, "10"},    {11, "20"}, {21, "0"}, {11, "30"}, {21, "5"}};
    ASSERT_EQ(Import(DxfText({Section("ENTITIES", spline)})), DxfReadDone);
    std::vector<Polyline> chains = ImportedChains();
    ASSERT_EQ(chains.size(), 1u);
    // The tolerance is far tighter than for the sampled curves, since the chain has to run through
    // the fit points themselves and not just near them.
    for (Point fit : {Point{0, 0}, Point{10, 10}, Point{20, 0}, Point{30, 5}}) {
        EXPECT_LT(DistanceToPolyline(fit, chains[0]), 1e-9) << fit.x;
    }
}

TEST_F(DxfSplineTest, SplineWithOnePointAddsNothing) {
    Groups spline = {{0, "SPLINE"}, {10, "1"}, {20, "1"}};
    ASSERT_EQ(Import(DxfText({Section("ENTITIES", spline)})), DxfReadDone);
    // Not even the "sep" that closes the output of the other hand-built splines appears.
    EXPECT_TRUE(Imported().empty());
}

} // namespace
} // namespace exchange
