#include "engine/model/arc_segmenter.h"
#include "platform/angle_units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace model {

namespace {

constexpr double ChordTolerance = 0.04;
using platform::DegreesPerRadian;
constexpr double SmallestRadius = 5.0;
constexpr double SmallestStep = 0.02;
// Room for the points of a typical arc; beyond it the arrays grow geometrically, so that many
// arcs in one run do not copy the whole output again every thousand points.
constexpr size_t InitialRoom = 1000;
constexpr int16_t EllipticArcKind = 1;
// A sweep that is a whole number of steps up to rounding gets no extra point just short of
// its end.
constexpr double WholeStepSlack = 1e-9;

} // namespace

bool CArcSegmenter::IsFiniteArc(const StoredArc& arc) {
    return std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.ra) &&
           std::isfinite(arc.rb) && std::isfinite(arc.start) && std::isfinite(arc.sweep) &&
           std::isfinite(arc.rotation);
}

CArcSegmenter::CArcSegmenter() : m_chordTolerance(ChordTolerance) {
    m_outX.reserve(InitialRoom);
    m_outY.reserve(InitialRoom);
    m_arcs.reserve(InitialRoom);
}

CArcSegmenter::~CArcSegmenter() = default;

void CArcSegmenter::SetChordTolerance(double tolerance) {
    if (std::isfinite(tolerance) && tolerance > 0) {
        m_chordTolerance = tolerance;
    }
}

void CArcSegmenter::AddArc(double cx, double cy, double ra, double rb, double start, double sweep,
                           double rotation) {
    m_arcs.push_back({cx, cy, ra, rb, start, sweep, rotation, EllipticArcKind});
}

void CArcSegmenter::SetDrawingScale(double denominator, double numerator) {
    m_scaleDenominator = denominator;
    m_scaleNumerator = numerator;
}

int CArcSegmenter::Segment(int count) {
    m_outX.clear();
    m_outY.clear();
    for (const StoredArc& arc : m_arcs) {
        // An arc with a NaN or infinite value has no points and would never end its walk.
        if (IsFiniteArc(arc)) {
            SegmentArc(arc, count);
        }
    }
    return 0;
}

double CArcSegmenter::GetX(int i) const {
    return i >= 0 && i < GetCount() ? m_outX[static_cast<size_t>(i)] : 0.0;
}

double CArcSegmenter::GetY(int i) const {
    return i >= 0 && i < GetCount() ? m_outY[static_cast<size_t>(i)] : 0.0;
}

double CArcSegmenter::StepFor(const StoredArc& arc, int count) const {
    if (count > 0) {
        return std::fabs(arc.sweep) / count;
    }
    double radius = std::max(arc.ra, arc.rb);
    if (m_scaleNumerator != 0.0) {
        radius *= m_scaleDenominator / m_scaleNumerator;
    }
    if (!(radius >= SmallestRadius)) {
        radius = SmallestRadius;
    }
    const double step = std::acos((radius - m_chordTolerance) / radius) * DegreesPerRadian;
    return step >= SmallestStep ? step : SmallestStep;
}

void CArcSegmenter::SegmentArc(const StoredArc& arc, int count) {
    const double step = StepFor(arc, count);
    const double span = std::fabs(arc.sweep);
    // Points sit at whole multiples of the step from the start, counted by index so that the
    // last one does not depend on accumulated rounding.
    int64_t steps = 0;
    if (span > 0.0) {
        steps = count > 0 ? count : static_cast<int64_t>(std::ceil(span / step - WholeStepSlack));
    }
    const double direction = arc.sweep < 0.0 ? -1.0 : 1.0;
    const double rad = std::numbers::pi / 180.0;
    const double cosRot = std::cos(arc.rotation * rad);
    const double sinRot = std::sin(arc.rotation * rad);
    auto appendAt = [&](double degrees) {
        const double ax = arc.ra * std::cos(degrees * rad);
        const double by = arc.rb * std::sin(degrees * rad);
        AppendPoint(arc.cx + cosRot * ax - sinRot * by, arc.cy + sinRot * ax + cosRot * by);
    };
    // Every arc after the first continues from the previous arc's end point.
    const int64_t first = m_outX.empty() ? 0 : 1;
    for (int64_t i = first; i < steps; ++i) {
        appendAt(arc.start + direction * static_cast<double>(i) * step);
    }
    appendAt(arc.start + arc.sweep);
}

void CArcSegmenter::AppendPoint(double x, double y) {
    m_outX.push_back(x);
    m_outY.push_back(y);
}

} // namespace model
