// SPLINE into line elements along the evaluated curve.

#include "engine/model/curve_evaluator.h"
#include "exchange/dwg/objects/splines.h"
#include "tests/exchange/dwg/convert/conversion_test_support.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using dwg_test::ConversionDatabase;
using dwg_test::ConvertRepeatably;

// Converts splines and a helix and checks the line elements that come out. Splines are built in a
// small database, converted with ConvertRepeatably, and judged by their result codes or by the
// path PathOf joins from their lines, which ExpectPath compares with known points or with the
// curve evaluator's own. The codes read 0 for nothing, 1 for a single element, and 2, 3 and 4 for
// the first, further and last of several. Database settings steer the mapping and the sampling, so
// tests set them before converting.
struct Point2 {
    double x, y;
};

// Each spline gets handle 0x40, even when one database holds several, so tests reach them through
// the returned reference and not by handle. Weights are left for the test to fill in.
dwg::CDwgSpline& AddSpline(ConversionDatabase& fixture, const std::vector<Point2>& fitPoints,
                           const std::vector<Point2>& controlPoints = {},
                           const std::vector<double>& knots = {}) {
    auto& spline = fixture.AddEntity<dwg::CDwgSpline>(0x40);
    for (const Point2& p : fitPoints) {
        spline.fitPoints.AddPoint(p.x, p.y, 0.0);
    }
    for (const Point2& p : controlPoints) {
        spline.controlPoints.AddPoint(p.x, p.y, 0.0);
    }
    spline.knots = knots;
    return spline;
}

// The ends of the run's lines as one path.
std::vector<Point2> PathOf(const dwg_test::ConvertedRun& run) {
    std::vector<Point2> path;
    for (const auto& r : run.elements) {
        // Each line is taken to start where the one before it ended, so n lines give n + 1 points
        // and an empty run gives an empty path.
        if (path.empty()) {
            path.push_back({r.line.x1, r.line.y1});
        }
        path.push_back({r.line.x2, r.line.y2});
    }
    return path;
}

void ExpectPath(const std::vector<Point2>& actual, const std::vector<Point2>& expected) {
    // Stops here on unequal sizes, because the loop indexes both paths by the same i; the calling
    // test still carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "point " << i;
    }
}

const std::vector<Point2> Arch = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
// A cubic on four control points needs 4 + 3 + 1 = 8 knots; the fourfold end knots make the curve
// start and end on the outer control points.
const std::vector<double> ClampedCubic = {0, 0, 0, 0, 1, 1, 1, 1};

TEST(SplineConversions, LegacyMappingDrawsTheFitPointsAsTheyStand) {
    ConversionDatabase fixture;
    fixture.database.dxfsave5Mode = 1;
    auto& four = AddSpline(fixture, Arch, Arch, ClampedCubic);
    const auto run = ConvertRepeatably(four);
    EXPECT_EQ(run.codes, (std::vector<int>{2, 3, 4}));
    ExpectPath(PathOf(run), Arch);
    auto& two = AddSpline(fixture, {{0, 0}, {5, 5}});
    EXPECT_EQ(ConvertRepeatably(two).codes, (std::vector<int>{1}));
    // Without fit points this mapping gives nothing, although the same control points and knots
    // make a curve in the next test.
    auto& controlOnly = AddSpline(fixture, {}, Arch, ClampedCubic);
    EXPECT_EQ(ConvertRepeatably(controlOnly).codes, (std::vector<int>{0}));
}

TEST(SplineConversions, ControlPointSplinesAreSampledBetweenTheirKnots) {
    ConversionDatabase fixture;
    fixture.database.arcDivisions = 35;
    auto& spline = AddSpline(fixture, {}, Arch, ClampedCubic);
    const auto run = ConvertRepeatably(spline);
    // The knots have one span of nonzero length, 0 to 1, so the 35 divisions give 35 lines.
    ASSERT_EQ(run.elements.size(), 35u);
    EXPECT_EQ(run.codes.front(), 2);
    EXPECT_EQ(run.codes[1], 3);
    EXPECT_EQ(run.codes.back(), 4);
    const auto path = PathOf(run);
    // The Bezier arch: its ends, and its top (2, 1.5) halfway.
    EXPECT_NEAR(path.front().x, 0, 1e-12);
    EXPECT_NEAR(path.back().x, 4, 1e-12);
    double top = 0.0;
    for (const Point2& p : path) {
        top = std::max(top, p.y);
    }
    // The height is 6t(1 - t). An odd number of even steps misses t = 0.5; the nearest, 17/35,
    // gives about 1.4988, hence the wide tolerance.
    EXPECT_NEAR(top, 1.5, 5e-3);
    for (const auto& r : run.elements) {
        EXPECT_EQ(r.type, model::ElementType::Line);
        EXPECT_EQ(r.layer, 1);
        EXPECT_EQ(r.pen, 3);
    }
}

TEST(SplineConversions, AMissingWeightIsOne) {
    ConversionDatabase fixture;
    auto& partial = AddSpline(fixture, {}, Arch, ClampedCubic);
    partial.weights = {1.0, 2.0};
    auto& full = AddSpline(fixture, {}, Arch, ClampedCubic);
    full.weights = {1.0, 2.0, 1.0, 1.0};
    auto& plain = AddSpline(fixture, {}, Arch, ClampedCubic);
    const auto partialPath = PathOf(ConvertRepeatably(partial));
    ExpectPath(partialPath, PathOf(ConvertRepeatably(full)));
    // Guards against weights being ignored altogether, which would make the first comparison pass
    // as well.
    EXPECT_GT(std::fabs(partialPath[10].y - PathOf(ConvertRepeatably(plain))[10].y), 1e-3);
}

TEST(SplineConversions, FitPointSplinesCloseWhenTheirEndsMeet) {
    ConversionDatabase fixture;
    fixture.database.arcDivisions = 7;
    const std::vector<Point2> ring = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 1e-9}};
    auto& spline = AddSpline(fixture, ring);
    const auto run = ConvertRepeatably(spline);
    model::CCurveEvaluator evaluator;
    evaluator.SetSegments(7);
    // The last ring point, 1e-9 from the first, is left out: the closed curve returns to its start
    // by itself. Four spans of 7 segments and the starting point make 29 points.
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        evaluator.AddFitPoint(ring[i].x, ring[i].y);
    }
    const int count = evaluator.Evaluate(model::CurveKindClosedCubic);
    ASSERT_EQ(count, 29);
    std::vector<Point2> expected;
    for (int i = 0; i < count; ++i) {
        expected.push_back({evaluator.GetX(i), evaluator.GetY(i)});
    }
    ExpectPath(PathOf(run), expected);

    // Two fit points make no curve for the evaluator; they make the straight line the curve is.
    auto& straight = AddSpline(fixture, {{1, 1}, {3, 2}});
    ExpectPath(PathOf(ConvertRepeatably(straight)), {{1, 1}, {3, 2}});
    auto& empty = AddSpline(fixture, {});
    EXPECT_EQ(ConvertRepeatably(empty).codes, (std::vector<int>{0}));
}

TEST(SplineConversions, SamplesPerSpanKeepACurveWithinItsPointBudget) {
    const struct {
        int samples;
        size_t spans;
        int expected;
    } cases[] = {
        {35, 10, 35}, {35, 200000, 20}, {32767, 1000, 4000}, {5, 10000000, 1}, {0, 3, 1},
    };
    // The expected values fit a budget of 4,000,000 points per curve: 4,000,000 / 200,000 spans
    // leaves 20 samples. The result never drops below 1, even for 0 samples asked.
    for (const auto& c : cases) {
        EXPECT_EQ(dwg::CappedSamplesPerSpan(c.samples, c.spans), c.expected)
            << c.samples << " x " << c.spans;
    }
}

// The hand-written drawing holds a HELIX and a SPLINE of the same spline groups: the helix gives
// the spline's lines from the first control point to the last, and its helix part (whose group
// 10 is the axis base point) adds nothing.
TEST(SplineConversions, AHelixConvertsAsTheSplineItCarries) {
    dwg::CDwgDatabase database;
    const auto file = std::string(test_support::TestDataFolder()) + "/exchange/dwg/helix/helix.dxf";
    ASSERT_EQ(database.LoadDxf(file), 0) << database.errorText;
    dwg::CDwgObject* helix = nullptr;
    dwg::CDwgObject* spline = nullptr;
    for (int i = 0; i < database.GetObjectCount(); ++i) {
        dwg::CDwgObject* object = database.GetObjectAt(i);
        if (object->typeNumber == dwg::DwgTypeHelix) {
            helix = object;
        } else if (object->typeNumber == dwg::DwgTypeSpline) {
            spline = object;
        }
    }
    ASSERT_NE(helix, nullptr);
    ASSERT_NE(spline, nullptr);
    const dwg_test::ConvertedRun fromHelix = ConvertRepeatably(*helix);
    ASSERT_GT(fromHelix.elements.size(), 1u);
    EXPECT_EQ(dwg_test::LinesOf(fromHelix), dwg_test::LinesOf(ConvertRepeatably(*spline)));
    const std::vector<Point2> path = PathOf(fromHelix);
    EXPECT_NEAR(path.front().x, 10, 1e-9);
    EXPECT_NEAR(path.front().y, 0, 1e-9);
    EXPECT_NEAR(path.back().x, -10, 1e-9);
    EXPECT_NEAR(path.back().y, 0, 1e-9);

    database.convertContext.unconvertedObject = nullptr;
    int elements = 0;
    // With no target record the walk only counts, each code being an entity's number of elements.
    // An entity that gives 0 does not end it; a negative code does.
    for (int code = database.FirstEntityToDrawing(nullptr); code >= 0;
         code = database.NextEntityToDrawing(nullptr)) {
        elements += code;
    }
    EXPECT_EQ(database.convertContext.unconvertedObject, nullptr);
    EXPECT_EQ(elements, 2 * static_cast<int>(fromHelix.elements.size()));
}

} // namespace
