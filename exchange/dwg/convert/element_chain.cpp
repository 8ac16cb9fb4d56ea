/*
 * Breaks a chain of points into line and arc records and hands them out one per call. The chain is
 * filled first, for instance from a curve evaluator, and its layout decides how consecutive points
 * pair up into segments. The chain's position carries over between calls, so the caller keeps
 * passing the same chain, and each call rewrites the context's target record. The chain empties
 * itself once the last segment is out or nothing can be delivered.
 */
#include "exchange/dwg/convert/element_chain.h"

#include "engine/model/curve_evaluator.h"
#include "engine/model/element_record.h"
#include "exchange/text/exchange_text_converter.h"
#include "platform/angle_units.h"

#include <algorithm>
#include <cmath>

namespace dwg {
namespace {

using model::ElementRecord;
using model::ElementType;

constexpr auto ChainLineType = static_cast<uint8_t>(ElementType::Line);
constexpr auto ChainArcType = static_cast<uint8_t>(ElementType::Arc);

// One segment's ends and, for a bulged one, its middle point.
struct Segment {
    double x1 = 0.0;
    double y1 = 0.0;
    double mx = 0.0;
    double my = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    bool bulged = false;
};

// Requires k below SegmentCount(), as the indexes are not checked here. For k = 1, Path joins
// points 1 and 2, Edges joins 2 and 3, and BulgedPath joins 2 and 4 with 3 as the middle, so
// neighbouring bulged segments share an end point.
Segment SegmentAt(const ElementChain& chain, size_t k) {
    Segment s;
    const size_t first = chain.layout == ChainLayout::Path ? k : 2 * k;
    const size_t last = chain.layout == ChainLayout::BulgedPath ? first + 2 : first + 1;
    s.x1 = chain.x[first];
    s.y1 = chain.y[first];
    s.x2 = chain.x[last];
    s.y2 = chain.y[last];
    if (chain.layout == ChainLayout::BulgedPath) {
        s.mx = chain.x[first + 1];
        s.my = chain.y[first + 1];
        // A middle point exactly equal to the start marks a straight segment; the comparison has
        // no tolerance.
        s.bulged = s.mx != s.x1 || s.my != s.y1;
    }
    return s;
}

// The segment as an arc; false when its three points make no circle (the arc is then left
// unusable).
bool FillArc(const Segment& s, model::ArcTail& arc) {
    if (CDwgConvertContext::ArcThroughThreePoints(s.x1, s.y1, s.mx, s.my, s.x2, s.y2, arc.cx,
                                                  arc.cy, arc.ra, arc.start, arc.sweep) != 0) {
        return false;
    }
    arc.rb = arc.ra;
    arc.rotation = 0.0;
    return true;
}

// Must run before any geometry is written. Only the first segment fills the head from the object;
// later ones restore it in the same record.
void StartElement(CDwgObject& object, CDwgConvertContext& context, size_t index, uint8_t type) {
    if (index == 0) {
        FillElementHead(object, *context.target, type);
    } else {
        context.RestoreElementHead(type);
    }
}

} // namespace

// Incomplete trailing points are dropped: 5 points give 2 segments as Edges, and 6 give 2 as
// BulgedPath.
size_t ElementChain::SegmentCount() const {
    const size_t points = std::min(x.size(), y.size());
    switch (layout) {
    case ChainLayout::Path:
        return points > 1 ? points - 1 : 0;
    case ChainLayout::Edges:
        return points / 2;
    case ChainLayout::BulgedPath:
        return points > 2 ? (points - 1) / 2 : 0;
    }
    return 0;
}

// The layout survives, so whoever refills the chain has to set it if it differs.
void ElementChain::Clear() {
    x = {};
    y = {};
    position = 0;
    built = false;
}

int HandOutSegment(CDwgObject& object, CDwgConvertContext& context, ElementChain& chain,
                   const DwgPoint3* extrusion) {
    const size_t count = chain.SegmentCount();
    if (context.target == nullptr || chain.position >= count) {
        chain.Clear();
        return ConversionNothing;
    }
    const size_t index = chain.position;
    const Segment segment = SegmentAt(chain, index);
    model::ArcTail arc;
    // A bulged segment whose points make no circle falls back to a straight line between its ends.
    const bool isArc = segment.bulged && FillArc(segment, arc);
    StartElement(object, context, index, isArc ? ChainArcType : ChainLineType);
    ElementRecord& record = *context.target;
    if (isArc) {
        // The geometry only: pitch and the machining values stay as the head set them.
        record.arc.cx = arc.cx;
        record.arc.cy = arc.cy;
        record.arc.ra = arc.ra;
        record.arc.rb = arc.rb;
        record.arc.start = arc.start;
        record.arc.sweep = arc.sweep;
        record.arc.rotation = arc.rotation;
    } else {
        record.line.x1 = segment.x1;
        record.line.y1 = segment.y1;
        record.line.x2 = segment.x2;
        record.line.y2 = segment.y2;
    }
    // The direction (0, 0, 1) needs no transformation, so it is skipped just like a null pointer.
    if (extrusion != nullptr &&
        (extrusion->x != 0.0 || extrusion->y != 0.0 || extrusion->z != 1.0)) {
        CDwgObject::ApplyExtrusion(record, *extrusion);
    }
    const int code = context.HandOver(object, static_cast<int>(index), static_cast<int>(count));
    // Any other code moves on to the next segment, which the following call delivers.
    if (code == ConversionOnly || code == ConversionLast) {
        chain.Clear();
    } else {
        ++chain.position;
    }
    return code;
}

// Finds the arc's middle from its start: the distance is the hypotenuse of half the chord and the
// arc height (half times bulge), turned off the chord by atan(bulge). From (0, 0) to (2, 0) with
// bulge 1, the distance is sqrt(2) and phi is -45 degrees, giving (1, -1); a negative bulge lands
// on the other side.
void BulgeMiddlePoint(double x1, double y1, double x2, double y2, double bulge, double& mx,
                      double& my) {
    double length = 0.0;
    double angle = 0.0;
    exchange::ExchangeTextConverter::VectorAngleDegrees(x1, y1, x2, y2, length, angle);
    const double half = length / 2.0;
    const double distance = std::sqrt(half * bulge * half * bulge + half * half);
    const double phi = angle / platform::DegreesPerRadian - std::atan2(bulge, 1.0);
    mx = x1 + distance * std::cos(phi);
    my = y1 + distance * std::sin(phi);
}

// Shares MaxCurvePoints among the spans but never returns less than 1, even for zero spans,
// non-positive samples or more spans than MaxCurvePoints.
int CappedSamplesPerSpan(int samples, size_t spans) {
    const size_t affordable = MaxCurvePoints / std::max<size_t>(spans, 1);
    return static_cast<int>(
        std::clamp<size_t>(affordable, 1, static_cast<size_t>(std::max(samples, 1))));
}

// Earlier contents are discarded even on failure: fewer than two points returns false and leaves
// an empty Path chain.
bool EvaluateIntoChain(model::CCurveEvaluator& evaluator, int kind, ElementChain& chain) {
    chain.Clear();
    chain.layout = ChainLayout::Path;
    const int count = evaluator.Evaluate(kind);
    if (count < 2) {
        return false;
    }
    chain.x.reserve(static_cast<size_t>(count));
    chain.y.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        chain.Add(evaluator.GetX(i), evaluator.GetY(i));
    }
    return true;
}

} // namespace dwg
