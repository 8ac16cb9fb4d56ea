/*
 * Collects control points, fit points, knots and weights, then samples them into a list of points
 * that approximates one curve. Evaluate drops the earlier output and picks a sampler by kind; the
 * sampler appends to m_outX and m_outY, which GetX and GetY read afterwards. The NURBS path reads
 * control points, knots and weights, the other paths read fit points, and only the cubic splines
 * use the tangents. Inputs outlive an evaluation, so a new curve needs Clear first.
 */
#include "engine/model/curve_evaluator.h"

#include "engine/model/cubic_spline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace model {

namespace {

constexpr double SamePointTolerance = 1e-7;
// Bounds the order, not the degree: 5 admits pieces of degree 4. The fixed arrays of SpanBasis are
// sized from it, so EvaluateNurbs checks the order before calling it.
constexpr int MaxNurbsOrder = 5;
// Room for the points of a typical curve; beyond it the arrays grow geometrically.
constexpr size_t InitialOutputRoom = 500;

// Cox-de Boor recursion on the 2k knots u of one span's window. The first-order function of
// the span's own interval (u[k-1], u[k]) is 1, so the result is that span's polynomial piece,
// also at the span's closing knot. Writes the k basis values of control points s-k+1 ... s.
void SpanBasis(const double* u, int k, double t, double* basis) {
    // Slot i holds the function that starts at u[i]. Each round has one function fewer: for k = 4
    // there are 6, 5 and finally 4, and the highest knot read is u[2k - 1], the end of the window.
    std::array<double, 2 * MaxNurbsOrder> lower{};
    lower[k - 1] = 1.0;
    for (int order = 2; order <= k; ++order) {
        std::array<double, 2 * MaxNurbsOrder> higher{};
        for (int i = 0; i < 2 * k - order; ++i) {
            const double left = u[i + order - 1] - u[i];
            const double right = u[i + order] - u[i + 1];
            // Repeated knots make a denominator 0. The term then counts as 0 by convention, where
            // the division would yield NaN.
            const double rising = left != 0.0 ? (t - u[i]) / left * lower[i] : 0.0;
            const double falling = right != 0.0 ? (u[i + order] - t) / right * lower[i + 1] : 0.0;
            higher[i] = rising + falling;
        }
        lower = higher;
    }
    std::copy_n(lower.begin(), k, basis);
}

} // namespace

CCurveEvaluator::CCurveEvaluator() {
    m_outX.reserve(InitialOutputRoom);
    m_outY.reserve(InitialOutputRoom);
}

CCurveEvaluator::~CCurveEvaluator() = default;

void CCurveEvaluator::AddControlPoint(double x, double y) {
    m_controlX.push_back(x);
    m_controlY.push_back(y);
}

void CCurveEvaluator::AddFitPoint(double x, double y) {
    m_fitX.push_back(x);
    m_fitY.push_back(y);
}

void CCurveEvaluator::AddKnot(double value) {
    m_knots.push_back(value);
}

void CCurveEvaluator::AddWeight(double value) {
    m_weights.push_back(value);
}

void CCurveEvaluator::SetStartTangent(double x, double y) {
    m_startTangentX = x;
    m_startTangentY = y;
}

void CCurveEvaluator::SetEndTangent(double x, double y) {
    m_endTangentX = x;
    m_endTangentY = y;
}

void CCurveEvaluator::SetSegments(int n) {
    // Keeps m_segments at 1 or more, as the samplers divide by it.
    if (n > 0) {
        m_segments = n;
    }
}

void CCurveEvaluator::Clear() {
    m_startTangentX = m_startTangentY = m_endTangentX = m_endTangentY = 0.0;
    m_outX.clear();
    m_outY.clear();
    m_controlX.clear();
    m_controlY.clear();
    m_fitX.clear();
    m_fitY.clear();
    m_knots.clear();
    m_weights.clear();
}

int CCurveEvaluator::Evaluate(int kind) {
    m_outX.clear();
    m_outY.clear();
    switch (kind) {
    case CurveKindNurbs:
        return EvaluateNurbs();
    case CurveKindOpenCubic:
        return EvaluateCubicSpline(false);
    case CurveKindClosedCubic:
        return EvaluateCubicSpline(true);
    case CurveKindBezier:
        return EvaluateBezier();
    case CurveKindCubicBezier:
        return EvaluateCubicBezier();
    default:
        return -1;
    }
}

double CCurveEvaluator::GetX(int i) const {
    return i >= 0 && i < GetPointCount() ? m_outX[static_cast<size_t>(i)] : 0.0;
}

double CCurveEvaluator::GetY(int i) const {
    return i >= 0 && i < GetPointCount() ? m_outY[static_cast<size_t>(i)] : 0.0;
}

void CCurveEvaluator::StorePoint(double x, double y) {
    m_outX.push_back(x);
    m_outY.push_back(y);
}

void CCurveEvaluator::StoreFinitePoint(double x, double y) {
    // Drops results such as 0/0 from a zero weight sum, which would otherwise reach the output as
    // NaN.
    if (std::isfinite(x) && std::isfinite(y)) {
        StorePoint(x, y);
    }
}

bool CCurveEvaluator::IsNearLastPoint(double x, double y) const {
    // An empty list has no last point, so a curve's first sample is never taken for a repeat.
    return !m_outX.empty() && std::fabs(x - m_outX.back()) < SamePointTolerance &&
           std::fabs(y - m_outY.back()) < SamePointTolerance;
}

int CCurveEvaluator::EvaluateNurbs() {
    const int controlCount = static_cast<int>(m_controlX.size());
    // A knot vector has as many entries as control points plus the order, so the sizes give the
    // order: 7 points with 11 knots make order 4, a cubic.
    const int order = static_cast<int>(m_knots.size()) - controlCount;
    if (order < 2 || order > MaxNurbsOrder) {
        return -1;
    }
    // Missing weights count as 1. The padding stays in m_weights until Clear.
    if (m_weights.size() < m_controlX.size()) {
        m_weights.resize(m_controlX.size(), 1.0);
    }
    auto pointAt = [&](int span, double t, double& x, double& y) {
        std::array<double, MaxNurbsOrder> basis{};
        // The window covers knots span - order + 1 to span + order. The loop bounds below keep it
        // inside the vector: with 7 points and order 4, the last span, 6, reads knots 3 to 10.
        SpanBasis(&m_knots[static_cast<size_t>(span - order + 1)], order, t, basis.data());
        double sumX = 0.0, sumY = 0.0, sumW = 0.0;
        for (int j = 0; j < order; ++j) {
            const size_t c = static_cast<size_t>(span - order + 1 + j);
            const double nw = basis[static_cast<size_t>(j)] * m_weights[c];
            sumX += nw * m_controlX[c];
            sumY += nw * m_controlY[c];
            sumW += nw;
        }
        x = sumX / sumW;
        y = sumY / sumW;
    };
    // Only these spans have a full set of control points. With fewer control points than the order
    // the loop does not run and the result is 0.
    for (int span = order - 1; span < controlCount; ++span) {
        const double t0 = m_knots[static_cast<size_t>(span)];
        const double t1 = m_knots[static_cast<size_t>(span) + 1];
        // A repeated knot makes an empty span: it holds no part of the curve, and sampling it
        // would only repeat one point segments times.
        if (!(t1 > t0)) {
            continue;
        }
        const double step = (t1 - t0) / m_segments;
        double x = 0.0, y = 0.0;
        pointAt(span, t0, x, y);
        // On a continuous curve a span starts where the previous one ended, so two spans of 40
        // segments give 81 points. After a break in the curve the start lies elsewhere and is
        // kept.
        if (!IsNearLastPoint(x, y)) {
            StoreFinitePoint(x, y);
        }
        for (int i = 1; i <= m_segments; ++i) {
            // The last sample takes t1 itself, since t0 + i * step may round to either side of it.
            const double t = i == m_segments ? t1 : std::min(t0 + i * step, t1);
            pointAt(span, t, x, y);
            StoreFinitePoint(x, y);
        }
    }
    return GetPointCount();
}

int CCurveEvaluator::EvaluateCubicSpline(bool closed) {
    if (m_fitX.size() < 3) {
        return -1;
    }
    SplineThroughPoints path;
    const bool startTangent = m_startTangentX != 0.0 || m_startTangentY != 0.0;
    const bool endTangent = m_endTangentX != 0.0 || m_endTangentY != 0.0;
    // A tangent becomes a helper point, here the first fit point minus the tangent. It shapes the
    // spline, but its span is not sampled.
    if (startTangent) {
        path.AddPoint(m_fitX[0] - m_startTangentX, m_fitY[0] - m_startTangentY);
    }
    const size_t firstFit = path.PointCount();
    for (size_t i = 0; i < m_fitX.size(); ++i) {
        path.AddPoint(m_fitX[i], m_fitY[i]);
    }
    if (closed) {
        path.AddPoint(m_fitX[0], m_fitY[0]);
    }
    // Taken before the end helper point is added, so it names the last fit point, or the repeated
    // first one on a closed curve.
    const size_t lastFit = path.PointCount() - 1;
    if (endTangent) {
        path.AddPoint(path.LastX() + m_endTangentX, path.LastY() + m_endTangentY);
    }
    if (!path.Solve(closed)) {
        return GetPointCount();
    }
    const size_t firstSpan = path.SpanOfPoint(firstFit);
    const size_t endSpan = path.SpanOfPoint(lastFit);
    double x = 0.0, y = 0.0;
    // Each span leaves out its end, which is the next span's start. Four distinct points on an
    // open curve give spans 0 to 2, thus 120 samples at 40 segments, and the end point below makes
    // 121.
    for (size_t span = firstSpan; span < endSpan; ++span) {
        for (int j = 0; j < m_segments; ++j) {
            path.PointInSpan(span, static_cast<double>(j) / m_segments, x, y);
            StoreFinitePoint(x, y);
        }
    }
    if (endSpan > firstSpan) {
        path.PointInSpan(endSpan - 1, 1.0, x, y);
        if (!IsNearLastPoint(x, y)) {
            StoreFinitePoint(x, y);
        }
    }
    return GetPointCount();
}

int CCurveEvaluator::EvaluateBezier() {
    const size_t count = m_fitX.size();
    if (count < 3) {
        return 0;
    }
    double polygon = 0.0;
    for (size_t i = 1; i < count; ++i) {
        polygon += std::hypot(m_fitX[i] - m_fitX[i - 1], m_fitY[i] - m_fitY[i - 1]);
    }
    // A control polygon shorter than one unit is returned as its own points. The negated test
    // sends a NaN length here as well.
    if (!(polygon >= 1.0)) {
        for (size_t i = 0; i < count; ++i) {
            StorePoint(m_fitX[i], m_fitY[i]);
        }
        return GetPointCount();
    }
    // De Casteljau's construction: the same points as the Bernstein sum, without the binomial
    // coefficients that overflow for high degrees.
    std::vector<double> workX(count), workY(count);
    for (int i = 0; i <= m_segments; ++i) {
        const double t = i == m_segments ? 1.0 : static_cast<double>(i) / m_segments;
        std::copy(m_fitX.begin(), m_fitX.end(), workX.begin());
        std::copy(m_fitY.begin(), m_fitY.end(), workY.begin());
        for (size_t level = count - 1; level > 0; --level) {
            // Works in place: j rises, so workX[j + 1] still holds the previous level's value. For
            // x values 0, 1, 2 at t = 0.5 the levels give 0.5 and 1.5, then 1.
            for (size_t j = 0; j < level; ++j) {
                workX[j] = (1.0 - t) * workX[j] + t * workX[j + 1];
                workY[j] = (1.0 - t) * workY[j] + t * workY[j + 1];
            }
        }
        StorePoint(workX[0], workY[0]);
    }
    return GetPointCount();
}

int CCurveEvaluator::EvaluateCubicBezier() {
    if (m_fitX.size() != 4) {
        return 0;
    }
    const std::array<double, 4> px{m_fitX[0], m_fitX[1], m_fitX[2], m_fitX[3]};
    const std::array<double, 4> py{m_fitY[0], m_fitY[1], m_fitY[2], m_fitY[3]};
    // Both end points are stored as given, free of rounding; with the samples between them the
    // result has m_segments + 1 points.
    StorePoint(px[0], py[0]);
    for (int i = 1; i < m_segments; ++i) {
        const double t = static_cast<double>(i) / m_segments;
        const double s = 1.0 - t;
        const double b0 = s * s * s, b1 = 3.0 * t * s * s, b2 = 3.0 * t * t * s, b3 = t * t * t;
        StorePoint(b0 * px[0] + b1 * px[1] + b2 * px[2] + b3 * px[3],
                   b0 * py[0] + b1 * py[1] + b2 * py[2] + b3 * py[3]);
    }
    StorePoint(px[3], py[3]);
    return GetPointCount();
}

} // namespace model
