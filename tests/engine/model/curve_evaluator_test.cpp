/*
 * Checks the evaluator that turns control points, knots and weights, or fit points and tangents,
 * into points along a curve. Data is added first, Evaluate picks the kind and builds the output,
 * and the getters read it by index. Evaluate returns the number of points, 0 when the data gives
 * no curve, or -1 for an unknown kind or data it refuses. Reference curves from a text file cover
 * the general case; the other tests use shapes whose points can be worked out by hand, and the
 * edges of the input.
 */
#include "engine/model/curve_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "tests/support/test_paths.h"

using model::CCurveEvaluator;

namespace {

struct Point {
    double x;
    double y;
};

// One curve of the reference file: its defining data and the points computed for it by an
// outside library (see make_curve_reference.py beside the file).
struct ReferenceCurve {
    std::string name;
    int kind = 0;
    int segments = 0;
    std::vector<Point> control;
    std::vector<double> weights;
    std::vector<double> knots;
    std::vector<Point> fit;
    Point startTangent{0, 0};
    Point endTangent{0, 0};
    // The value Evaluate must return for this curve, and so the number of points compared.
    int expected = 0;
    std::vector<Point> points;
};

double Number(std::istringstream& in) {
    std::string word;
    in >> word;
    const auto value = platform::ParseReal(word);
    // A bad word fails the test but reads as 0, so the loader goes on and reports further bad
    // words too.
    EXPECT_TRUE(value.has_value()) << word;
    return value.value_or(0.0);
}

Point PointFrom(std::istringstream& in) {
    // x is taken from the stream before y, in the order of the words on the line.
    const double x = Number(in);
    return {x, Number(in)};
}

std::vector<ReferenceCurve> LoadReferenceCurves() {
    std::ifstream file(test_support::TestDataFolder() + "/engine/model/curve_reference.txt");
    EXPECT_TRUE(file.is_open());
    std::vector<ReferenceCurve> curves;
    std::string line;
    // Each line is a key followed by its values, and lines may repeat to build up a list. Lines
    // with an unknown key are passed over.
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "case") {
            // Opens a new curve; the keys below write to the last one, so a "case" line must come
            // before them.
            curves.emplace_back();
            in >> curves.back().name;
        } else if (key == "kind") {
            curves.back().kind = static_cast<int>(Number(in));
        } else if (key == "segments") {
            curves.back().segments = static_cast<int>(Number(in));
        } else if (key == "control") {
            curves.back().control.push_back(PointFrom(in));
        } else if (key == "weight") {
            curves.back().weights.push_back(Number(in));
        } else if (key == "knot") {
            curves.back().knots.push_back(Number(in));
        } else if (key == "fit") {
            curves.back().fit.push_back(PointFrom(in));
        } else if (key == "start_tangent") {
            curves.back().startTangent = PointFrom(in);
        } else if (key == "end_tangent") {
            curves.back().endTangent = PointFrom(in);
        } else if (key == "expect") {
            curves.back().expected = static_cast<int>(Number(in));
        } else if (key == "p") {
            curves.back().points.push_back(PointFrom(in));
        }
    }
    return curves;
}

// Hands over all the data whatever the kind is; the lists a curve does not use are simply empty.
void Fill(CCurveEvaluator& curve, const ReferenceCurve& ref) {
    curve.SetSegments(ref.segments);
    for (const Point& p : ref.control) {
        curve.AddControlPoint(p.x, p.y);
    }
    for (double w : ref.weights) {
        curve.AddWeight(w);
    }
    for (double k : ref.knots) {
        curve.AddKnot(k);
    }
    for (const Point& p : ref.fit) {
        curve.AddFitPoint(p.x, p.y);
    }
    curve.SetStartTangent(ref.startTangent.x, ref.startTangent.y);
    curve.SetEndTangent(ref.endTangent.x, ref.endTangent.y);
}

std::vector<Point> Output(const CCurveEvaluator& curve) {
    std::vector<Point> points;
    for (int i = 0; i < curve.GetPointCount(); ++i) {
        points.push_back({curve.GetX(i), curve.GetY(i)});
    }
    return points;
}

void AddFitPoints(CCurveEvaluator& curve, const std::vector<Point>& points) {
    for (const Point& p : points) {
        curve.AddFitPoint(p.x, p.y);
    }
}

} // namespace

TEST(CCurveEvaluator, MatchesReferencePointsOfEveryKind) {
    const std::vector<ReferenceCurve> curves = LoadReferenceCurves();
    // Without this check a missing or shortened file would leave the loop with little or nothing
    // to compare, and the test would pass.
    ASSERT_EQ(curves.size(), 11u);
    for (const ReferenceCurve& ref : curves) {
        SCOPED_TRACE(ref.name);
        CCurveEvaluator curve;
        Fill(curve, ref);
        // Stops here when the count differs, since the loop reads both lists up to the expected
        // count. The file must give at least that many points for the curve.
        ASSERT_EQ(curve.Evaluate(ref.kind), ref.expected);
        for (int i = 0; i < ref.expected; ++i) {
            EXPECT_NEAR(curve.GetX(i), ref.points[static_cast<size_t>(i)].x, 1e-9) << "point " << i;
            EXPECT_NEAR(curve.GetY(i), ref.points[static_cast<size_t>(i)].y, 1e-9) << "point " << i;
        }
    }
}

TEST(CCurveEvaluator, SingleSpanNurbsRunsFromFirstToLastControlPoint) {
    CCurveEvaluator curve;
    for (const Point& p : std::vector<Point>{{0, 0}, {10, 30}, {40, 30}, {50, 0}}) {
        curve.AddControlPoint(p.x, p.y);
    }
    // Eight knots less four control points make order 4, a cubic. Repeating the end knots four
    // times ties the curve to the first and last control points.
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) {
        curve.AddKnot(k);
    }
    // No weights given: each control point weighs 1.
    ASSERT_EQ(curve.Evaluate(model::CurveKindNurbs), 41);
    EXPECT_DOUBLE_EQ(curve.GetX(0), 0.0);
    EXPECT_DOUBLE_EQ(curve.GetY(0), 0.0);
    EXPECT_NEAR(curve.GetX(40), 50.0, 1e-12);
    EXPECT_NEAR(curve.GetY(40), 0.0, 1e-12);
    // The middle of a cubic weighs its points 1, 3, 3, 1 over 8: x is (0 + 30 + 120 + 50) / 8 = 25
    // and y is (90 + 90) / 8 = 22.5.
    EXPECT_NEAR(curve.GetX(20), 25.0, 1e-12);
    EXPECT_NEAR(curve.GetY(20), 22.5, 1e-12);
}

TEST(CCurveEvaluator, RefusesDataThatDoesNotFitTheKind) {
    struct Case {
        const char* name;
        int kind;
        int knots;
        int fitPoints;
        int result;
    };
    // The order is the number of knots less the four control points: 10 knots give 6 and 5 give 1,
    // both refused. The cubics answer -1 for too few fit points, while both Bezier kinds answer 0;
    // the cubic Bezier takes neither three nor five.
    const Case cases[] = {
        {"nurbs order 6", model::CurveKindNurbs, 10, 0, -1},
        {"nurbs order 1", model::CurveKindNurbs, 5, 0, -1},
        {"open cubic with two fit points", model::CurveKindOpenCubic, 0, 2, -1},
        {"closed cubic with two fit points", model::CurveKindClosedCubic, 0, 2, -1},
        {"bezier with two fit points", model::CurveKindBezier, 0, 2, 0},
        {"cubic bezier with three fit points", model::CurveKindCubicBezier, 0, 3, 0},
        {"cubic bezier with five fit points", model::CurveKindCubicBezier, 0, 5, 0},
        {"unknown kind", 5, 0, 4, -1},
        {"negative kind", -1, 0, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCurveEvaluator curve;
        for (int i = 0; i < 4; ++i) {
            curve.AddControlPoint(i, i * i);
        }
        for (int i = 0; i < c.knots; ++i) {
            curve.AddKnot(i);
        }
        for (int i = 0; i < c.fitPoints; ++i) {
            curve.AddFitPoint(i * 10.0, (i % 2) * 10.0);
        }
        EXPECT_EQ(curve.Evaluate(c.kind), c.result);
        // Whether the answer is 0 or -1, no points are left to read.
        EXPECT_EQ(curve.GetPointCount(), 0);
    }
}

TEST(CCurveEvaluator, EvaluateEmptiesThePreviousOutput) {
    CCurveEvaluator curve;
    AddFitPoints(curve, {{0, 0}, {10, 5}, {20, 0}, {30, 5}});
    ASSERT_EQ(curve.Evaluate(model::CurveKindCubicBezier), 41);
    // Even a kind that is refused clears the output first, so points of the last curve cannot be
    // taken for new ones.
    EXPECT_EQ(curve.Evaluate(7), -1);
    EXPECT_EQ(curve.GetPointCount(), 0);
}

TEST(CCurveEvaluator, OpenCubicThroughCollinearPointsStaysOnTheLine) {
    CCurveEvaluator curve;
    AddFitPoints(curve, {{0, 0}, {10, 5}, {20, 10}});
    // Two spans of 40 segments and the end point. Point 40 is therefore the middle fit point.
    ASSERT_EQ(curve.Evaluate(model::CurveKindOpenCubic), 81);
    for (const Point& p : Output(curve)) {
        EXPECT_NEAR(p.y, p.x / 2.0, 1e-12);
    }
    EXPECT_NEAR(curve.GetX(40), 10.0, 1e-12);
    EXPECT_NEAR(curve.GetX(80), 20.0, 1e-12);
}

TEST(CCurveEvaluator, ClosedCubicThroughSquareCornersIsAClosedLoop) {
    CCurveEvaluator curve;
    curve.SetSegments(10);
    AddFitPoints(curve, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Four corners make four spans, as the last one leads back to the first corner: 4 x 10
    // segments and the end point.
    ASSERT_EQ(curve.Evaluate(model::CurveKindClosedCubic), 41);
    const std::vector<Point> points = Output(curve);
    EXPECT_DOUBLE_EQ(points.front().x, 0.0);
    EXPECT_DOUBLE_EQ(points.front().y, 0.0);
    EXPECT_NEAR(points.back().x, 0.0, 1e-12);
    EXPECT_NEAR(points.back().y, 0.0, 1e-12);
    // Every corner is passed, and the loop is symmetric about the square's centre.
    for (int corner = 0; corner < 4; ++corner) {
        // With ten segments to a span, every tenth point is a corner.
        const Point& p = points[static_cast<size_t>(corner * 10)];
        EXPECT_NEAR(std::fabs(p.x - 5.0), 5.0, 1e-12);
        EXPECT_NEAR(std::fabs(p.y - 5.0), 5.0, 1e-12);
    }
    // Points 5 and 25 are the middles of opposite sides. Mirrored about the centre (5, 5), their
    // coordinates add up to 10.
    EXPECT_NEAR(points[5].x + points[25].x, 10.0, 1e-12);
    EXPECT_NEAR(points[5].y + points[25].y, 10.0, 1e-12);
}

TEST(CCurveEvaluator, RepeatedFitPointDoesNotLoseTheCurve) {
    CCurveEvaluator plain;
    AddFitPoints(plain, {{0, 0}, {10, 8}, {25, 6}, {31, -4}});
    // The second (10, 8) makes a span of no length, which could otherwise lead to a division by
    // zero.
    CCurveEvaluator repeated;
    AddFitPoints(repeated, {{0, 0}, {10, 8}, {10, 8}, {25, 6}, {31, -4}});
    for (int kind : {model::CurveKindOpenCubic, model::CurveKindClosedCubic}) {
        SCOPED_TRACE(kind);
        const int count = plain.Evaluate(kind);
        ASSERT_GT(count, 0);
        // The same count shows that the repeated point adds no span of its own.
        ASSERT_EQ(repeated.Evaluate(kind), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_DOUBLE_EQ(repeated.GetX(i), plain.GetX(i));
            EXPECT_DOUBLE_EQ(repeated.GetY(i), plain.GetY(i));
        }
    }
}

TEST(CCurveEvaluator, CoincidentFitPointsGiveNoPoints) {
    CCurveEvaluator curve;
    AddFitPoints(curve, {{3, 3}, {3, 3}, {3, 3}});
    // Three points would be enough in number, but they leave no span with a length. That is an
    // empty curve, 0, and not refused data, -1.
    EXPECT_EQ(curve.Evaluate(model::CurveKindOpenCubic), 0);
    EXPECT_EQ(curve.Evaluate(model::CurveKindClosedCubic), 0);
}

TEST(CCurveEvaluator, NurbsPointsWithZeroWeightSumAreSkipped) {
    CCurveEvaluator curve;
    for (int i = 0; i < 3; ++i) {
        curve.AddControlPoint(i, 0);
        curve.AddWeight(0.0);
    }
    // Six knots for three control points make order 3, which is accepted. The weights are all 0,
    // so the sum that each point is divided by is 0 too, and every point is left out.
    for (double k : {0, 0, 0, 1, 1, 1}) {
        curve.AddKnot(k);
    }
    EXPECT_EQ(curve.Evaluate(model::CurveKindNurbs), 0);
}

TEST(CCurveEvaluator, CubicBezierSamplesEveryInnerStep) {
    // In double arithmetic 1.0 / 49 * 49 falls just short of 1, so 49 would reveal a walk that
    // loses or repeats its last step through rounding. A count of 1 has no inner step at all.
    for (int segments : {1, 2, 3, 10, 40, 49}) {
        SCOPED_TRACE(segments);
        CCurveEvaluator curve;
        curve.SetSegments(segments);
        AddFitPoints(curve, {{1, 2}, {4, 9}, {12, 11}, {15, 1}});
        ASSERT_EQ(curve.Evaluate(model::CurveKindCubicBezier), segments + 1);
        EXPECT_EQ(curve.GetX(0), 1.0);
        EXPECT_EQ(curve.GetY(0), 2.0);
        // Compared exactly: the curve must end on the fit point itself, not on a sum close to it.
        EXPECT_EQ(curve.GetX(segments), 15.0);
        EXPECT_EQ(curve.GetY(segments), 1.0);
    }
}

TEST(CCurveEvaluator, ShortBezierPolygonGivesItsOwnPoints) {
    CCurveEvaluator curve;
    AddFitPoints(curve, {{0, 0}, {0.3, 0.2}, {0.5, 0}});
    // The whole polygon is shorter than 1, and the three points come back as they are instead of
    // 41 samples.
    ASSERT_EQ(curve.Evaluate(model::CurveKindBezier), 3);
    EXPECT_EQ(curve.GetX(1), 0.3);
    EXPECT_EQ(curve.GetY(1), 0.2);
}

TEST(CCurveEvaluator, HighDegreeBezierStaysFinite) {
    CCurveEvaluator curve;
    // Degree 399: a double cannot hold a factorial above 170!, so weights worked out from plain
    // factorials would become infinite or undefined.
    for (int i = 0; i < 400; ++i) {
        curve.AddFitPoint(i, (i % 2) * 5.0);
    }
    ASSERT_EQ(curve.Evaluate(model::CurveKindBezier), 41);
    EXPECT_EQ(curve.GetX(40), 399.0);
    for (const Point& p : Output(curve)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(CCurveEvaluator, PointsOutsideTheOutputReadAsZero) {
    CCurveEvaluator curve;
    AddFitPoints(curve, {{1, 2}, {4, 9}, {12, 11}, {15, 1}});
    const int count = curve.Evaluate(model::CurveKindCubicBezier);
    EXPECT_EQ(curve.GetX(-1), 0.0);
    EXPECT_EQ(curve.GetY(-1), 0.0);
    // count is one past the last point, the first index outside.
    EXPECT_EQ(curve.GetX(count), 0.0);
    EXPECT_EQ(curve.GetY(count), 0.0);
}

TEST(CCurveEvaluator, ClearKeepsTheSegmentCount) {
    CCurveEvaluator curve;
    curve.SetSegments(5);
    // 0 and -3 are ignored and the 5 stays, as the count of 11 further down shows: two spans of
    // five segments and the end point.
    curve.SetSegments(0);
    curve.SetSegments(-3);
    AddFitPoints(curve, {{1, 2}, {4, 9}, {12, 11}, {15, 1}});
    curve.SetStartTangent(1, 1);
    curve.Clear();
    // The fit points are gone, so there is nothing to draw.
    EXPECT_EQ(curve.Evaluate(model::CurveKindCubicBezier), 0);
    AddFitPoints(curve, {{0, 0}, {10, 8}, {25, 6}});
    // The tangents were cleared too: the walk starts at the first fit point.
    ASSERT_EQ(curve.Evaluate(model::CurveKindOpenCubic), 11);
    EXPECT_EQ(curve.GetX(0), 0.0);
}
