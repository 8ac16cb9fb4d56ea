// SPLINE (and the HELIX read from DXF, which is one): line elements along the curve, one per
// call. The curve is sampled once, on the first call, by the drawing's curve evaluator.

#include "engine/model/curve_evaluator.h"
#include "exchange/dwg/convert/element_chain.h"
#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/splines.h"

#include <cmath>

namespace dwg {
namespace {

// Fit points closer than this in x and in y close the curve.
constexpr double ClosingTolerance = 1e-7;

bool SameFitPoint(const CDwgSpline& spline, int a, int b) {
    return std::fabs(spline.GetFitPointX(a) - spline.GetFitPointX(b)) < ClosingTolerance &&
           std::fabs(spline.GetFitPointY(a) - spline.GetFitPointY(b)) < ClosingTolerance;
}

// With the legacy mapping the fit points are the path as they stand.
void FitPointPath(const CDwgSpline& spline, ElementChain& chain) {
    for (int i = 0; i < spline.GetFitPointCount(); ++i) {
        chain.Add(spline.GetFitPointX(i), spline.GetFitPointY(i));
    }
}

void ControlPointCurve(const CDwgSpline& spline, int samples, ElementChain& chain) {
    const int controls = spline.controlPoints.GetCount();
    model::CCurveEvaluator evaluator;
    evaluator.SetSegments(CappedSamplesPerSpan(samples, static_cast<size_t>(controls)));
    for (double knot : spline.knots) {
        evaluator.AddKnot(knot);
    }
    const auto weights = static_cast<int>(spline.weights.size());
    for (int i = 0; i < controls; ++i) {
        evaluator.AddControlPoint(spline.GetControlPointX(i), spline.GetControlPointY(i));
        evaluator.AddWeight(i < weights ? spline.GetWeight(i) : 1.0);
    }
    EvaluateIntoChain(evaluator, model::CurveKindNurbs, chain);
}

// Through the fit points, closed when the last repeats the first. The evaluator draws no curve
// through two points: two distinct fit points give the straight line that the curve is.
void FitPointCurve(const CDwgSpline& spline, int samples, ElementChain& chain) {
    int used = spline.GetFitPointCount();
    int kind = model::CurveKindOpenCubic;
    if (used > 1 && SameFitPoint(spline, 0, used - 1)) {
        --used;
        kind = model::CurveKindClosedCubic;
    }
    model::CCurveEvaluator evaluator;
    evaluator.SetSegments(CappedSamplesPerSpan(samples, static_cast<size_t>(used) + 1));
    evaluator.SetStartTangent(spline.beginTangent.x, spline.beginTangent.y);
    evaluator.SetEndTangent(spline.endTangent.x, spline.endTangent.y);
    for (int i = 0; i < used; ++i) {
        evaluator.AddFitPoint(spline.GetFitPointX(i), spline.GetFitPointY(i));
    }
    if (!EvaluateIntoChain(evaluator, kind, chain) && used == 2 &&
        kind == model::CurveKindOpenCubic && !SameFitPoint(spline, 0, 1)) {
        FitPointPath(spline, chain);
    }
}

void BuildSplineChain(const CDwgSpline& spline, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::Path;
    const CDwgDatabase* database = spline.GetDatabase();
    const int samples = database != nullptr ? database->arcDivisions : 0;
    if (database != nullptr && database->dxfsave5Mode != 0) {
        FitPointPath(spline, chain);
    } else if (spline.controlPoints.GetCount() > 0) {
        ControlPointCurve(spline, samples, chain);
    } else if (spline.GetFitPointCount() > 0) {
        FitPointCurve(spline, samples, chain);
    }
}

} // namespace

int CDwgSpline::ConvertToDrawing(CDwgConvertContext& context) {
    return ConvertChain(*this, context, conversionChain, nullptr,
                        [this](ElementChain& chain) { BuildSplineChain(*this, chain); });
}

} // namespace dwg
