// SPLINE becomes a chain of lines along the curve, since the drawing has no spline element. A
// spline given by control points, knots and weights is evaluated as the rational B-spline it is;
// one given by fit points only runs as a cubic through them. When the data do not make a curve
// (knots that do not match the points), the points are joined by straight lines.

#include <algorithm>
#include <vector>

#include "engine/model/curve_evaluator.h"
#include "exchange/dxf12/dxf_entity_handler.h"

namespace exchange {
namespace {

// Samples of the curve between two knots, or between two fit points, for each step of the
// "Division" setting.
constexpr int SamplesPerDivision = 5;
// Points, knots and weights read of one spline; the rest of a larger spline is dropped.
constexpr size_t MaxSplineValues = 100000;
// Points made of one spline: a long spline is sampled more coarsely rather than without end.
constexpr size_t MaxSplinePoints = 4000000;
// Bit 0 of the spline flags closes a fit-point spline.

// Samples per span of a curve of that many spans, as the division setting asks, within the
// budget of points.
int SamplesPerSpan(int division, size_t spans) {
    int samples = SamplesPerDivision * std::clamp(division, MinSplineDivision, MaxSplineDivision);
    size_t affordable = MaxSplinePoints / std::max<size_t>(spans, 1);
    return static_cast<int>(std::clamp<size_t>(affordable, 1, static_cast<size_t>(samples)));
}

void AddBounded(std::vector<double>& values, double value) {
    if (values.size() < MaxSplineValues) {
        values.push_back(value);
    }
}

// SPLINE: flags (70), knots (40), weights (41), control points (10, 20), fit points (11, 21),
// end tangents (12, 22 and 13, 23).
class SplineHandler : public DxfEntityHandler {
public:
    void Begin(DxfEntityState&) override { *this = SplineHandler(); }
    void Group(DxfEntityState&, const DxfGroup& group) override {
        switch (group.code) {
        case 70:
            m_flags = group.integer;
            break;
        case 40:
            AddBounded(m_knots, group.real);
            break;
        case 41:
            AddBounded(m_weights, group.real);
            break;
        case 10:
            AddBounded(m_controlX, group.real);
            break;
        case 20:
            AddBounded(m_controlY, group.real);
            break;
        case 11:
            AddBounded(m_fitX, group.real);
            break;
        case 21:
            AddBounded(m_fitY, group.real);
            break;
        case 12:
            m_startTangent.x = group.real;
            break;
        case 22:
            m_startTangent.y = group.real;
            break;
        case 13:
            m_endTangent.x = group.real;
            break;
        case 23:
            m_endTangent.y = group.real;
            break;
        default:
            break;
        }
    }
    bool End(DxfEntityState& state) override {
        std::vector<DxfPoint> points = Evaluate(state);
        if (points.size() < 2) {
            return true;
        }
        for (size_t i = 1; i < points.size(); ++i) {
            model::ElementRecord record = state.NewLine(points[i - 1], points[i]);
            if (!state.Emit(record)) {
                return false;
            }
        }
        return state.Separate();
    }

private:
    std::vector<DxfPoint> Evaluate(const DxfEntityState& state) const {
        size_t controls = std::min(m_controlX.size(), m_controlY.size());
        size_t fits = std::min(m_fitX.size(), m_fitY.size());
        model::CCurveEvaluator evaluator;
        evaluator.SetSegments(
            SamplesPerSpan(state.Options().splineDivision, std::max(controls, fits)));
        int kind = model::CurveKindNurbs;
        if (controls >= 2) {
            for (size_t i = 0; i < controls; ++i) {
                evaluator.AddControlPoint(m_controlX[i], m_controlY[i]);
            }
            for (double knot : m_knots) {
                evaluator.AddKnot(knot);
            }
            if (m_weights.size() == controls) {
                for (double weight : m_weights) {
                    evaluator.AddWeight(weight);
                }
            }
        } else {
            for (size_t i = 0; i < fits; ++i) {
                evaluator.AddFitPoint(m_fitX[i], m_fitY[i]);
            }
            evaluator.SetStartTangent(m_startTangent.x, m_startTangent.y);
            evaluator.SetEndTangent(m_endTangent.x, m_endTangent.y);
            kind = (m_flags & ClosedFlag) != 0 ? model::CurveKindClosedCubic
                                               : model::CurveKindOpenCubic;
        }
        std::vector<DxfPoint> points;
        int count = evaluator.Evaluate(kind);
        if (count >= 2) {
            for (int i = 0; i < count; ++i) {
                points.push_back(state.FromFile(evaluator.GetX(i), evaluator.GetY(i)));
            }
            return points;
        }
        // Data that make no curve keep at least their polygon.
        const std::vector<double>& xs = controls >= 2 ? m_controlX : m_fitX;
        const std::vector<double>& ys = controls >= 2 ? m_controlY : m_fitY;
        for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i) {
            points.push_back(state.FromFile(xs[i], ys[i]));
        }
        return points;
    }

    int m_flags = 0;
    std::vector<double> m_knots;
    std::vector<double> m_weights;
    std::vector<double> m_controlX;
    std::vector<double> m_controlY;
    std::vector<double> m_fitX;
    std::vector<double> m_fitY;
    DxfPoint m_startTangent;
    DxfPoint m_endTangent;
};

} // namespace

std::unique_ptr<DxfEntityHandler> MakeDxfSplineHandler() {
    return std::make_unique<SplineHandler>();
}

} // namespace exchange
