/*
 * Each of the four edit functions sets pieceCount to 0, reads the record and the clicked points
 * from the block, and appends what remains through AddPiece, so a block left with no pieces means
 * the edit did not apply. Lines go through ProjectPointsOnLine and are rebuilt from end points.
 * Arcs go through ArcSpanAngleOfPoint, which puts a click on the same ascending scale as SpanOf;
 * the edit is then worked out on plain lo/hi ranges, and ArcPiece restores the running direction
 * at the end.
 */
#include "cam/segment_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/model/intersections.h"
#include "platform/angle_units.h"

namespace cam {

namespace {

using model::ElementRecord;
using platform::FullTurnDegrees;

// Angles this close to an end of the span count as on it.
constexpr double SpanSlack = 0.0001;
// Arc pieces that sweep less than this are dropped.
constexpr double SmallestPieceSweep = 1e-9;

// The whole turns below the angle, so that angle minus them lies in [0, 360): one step, however
// far a stored angle lies from the first turn.
double TurnsBelow(double angle) {
    // Rounding down rather than towards zero makes negative angles work: -30 gives -360, and -30
    // minus -360 is 330.
    return FullTurnDegrees * std::floor(angle / FullTurnDegrees);
}

// The angle moved up (or down) by whole turns until it is not below (not above) the limit.
double RaisedTo(double angle, double limit) {
    if (angle < limit) {
        // With angle 10 and limit 350, ceil(340 / 360) is 1 and the result is 370.
        angle += FullTurnDegrees * std::ceil((limit - angle) / FullTurnDegrees);
    }
    // Rounding in the division can leave the sum a hair below the limit; one more turn keeps the
    // promise made to ExtendArc.
    return angle < limit ? angle + FullTurnDegrees : angle;
}

// Mirror of RaisedTo: angle 350 with limit 10 becomes -10.
double LoweredTo(double angle, double limit) {
    if (angle > limit) {
        angle -= FullTurnDegrees * std::ceil((angle - limit) / FullTurnDegrees);
    }
    return angle > limit ? angle - FullTurnDegrees : angle;
}

// Of the values angle + 360k, the one nearest to target: the one at or below it when strictly
// nearer than the one at or above it.
double NearestTurnOf(double angle, double target) {
    // For angle 10 and target 350, below is 10 and above is 370; 370 is only 20 away, so it wins.
    // A tie goes to the upper value.
    const double below = angle + TurnsBelow(target - angle);
    const double above = below == target ? below : below + FullTurnDegrees;
    return target - below < above - target ? below : above;
}

// Everything but the four coordinates is carried over from the source record.
ElementRecord LinePiece(const ElementRecord& source, PathPoint from, PathPoint to) {
    ElementRecord piece = source;
    piece.line.x1 = from.x;
    piece.line.y1 = from.y;
    piece.line.x2 = to.x;
    piece.line.y2 = to.y;
    return piece;
}

// A piece of the arc over [lo, hi], run the way the arc runs: a clockwise piece starts at hi.
ElementRecord ArcPiece(const ElementRecord& source, double lo, double hi) {
    ElementRecord piece = source;
    // The range [30, 90] becomes start 90 and sweep -60 on a clockwise arc, start 30 and sweep 60
    // otherwise.
    const bool clockwise = source.arc.sweep < 0;
    piece.arc.start = clockwise ? hi : lo;
    piece.arc.sweep = clockwise ? lo - hi : hi - lo;
    return piece;
}

// There is no bounds check: the block holds two pieces, so a caller must have reset pieceCount and
// may add two at most.
void AddPiece(SegmentEditBlock& block, const ElementRecord& piece) {
    block.pieces[static_cast<size_t>(block.pieceCount++)] = piece;
}

struct AngleRange {
    double lo = 0;
    double hi = 0;
};

// The ranges that a cut leaves of an open arc (span below a full turn).
int OpenArcCut(ArcSpan span, double a1, double a2, std::array<AngleRange, 2>& ranges) {
    // CutArc has already made sure that a1 lies on the span, give or take SpanSlack, and that a2
    // is the turn of the second angle nearest to a1.
    const double width = span.hi - span.lo;
    const double d1 = std::fabs(a1 - span.lo);
    const double d2lo = std::fabs(a2 - span.lo);
    const double d2hi = std::fabs(a2 - span.hi);
    // Being less than the width away from both ends is only possible between them, so an angle
    // exactly on an end does not count as inside.
    const bool secondStrictlyInside = d2lo < width && d2hi < width;
    if (d1 >= SpanSlack && std::fabs(a1 - span.hi) >= SpanSlack) {
        if (width <= d2lo || width <= d2hi) {
            // The second angle is on or past an end, so everything from a1 to the end nearer to a2
            // goes. Span [0, 90] with a1 30 and a2 120 keeps [0, 30].
            ranges[0] = d2hi <= d2lo ? AngleRange{span.lo, a1} : AngleRange{a1, span.hi};
            return 1;
        }
        // Both angles are inside and may come in either order: a1 60 and a2 30 on [0, 90] leave
        // [0, 30] and [60, 90]. Equal angles split the arc without removing anything.
        ranges = d2lo <= d1 ? std::array{AngleRange{span.lo, a2}, AngleRange{a1, span.hi}}
                            : std::array{AngleRange{span.lo, a1}, AngleRange{a2, span.hi}};
        return 2;
    }
    if (!secondStrictlyInside) {
        return 0;
    }
    // The first angle sits on an end, so the part from that end to a2 is removed and one range
    // stays.
    ranges[0] =
        std::fabs(a1 - span.hi) < SpanSlack ? AngleRange{span.lo, a2} : AngleRange{a2, span.hi};
    return 1;
}

// The ranges that a cut leaves of a full circle: split at one angle, or the part between two
// angles left out.
int FullCircleCut(ArcSpan span, double a1, double a2, std::array<AngleRange, 2>& ranges) {
    if (a1 == a2) {
        // A split at the seam, where the circle already starts and ends, would change nothing.
        if (a1 == span.lo || a1 == span.hi) {
            return 0;
        }
        ranges = {AngleRange{span.lo, a1}, AngleRange{a1, span.hi}};
        return 2;
    }
    // What stays runs from the higher angle up over the seam to the lower one: 30 and 100 keep
    // [100, 390]. Since a2 is within half a turn of a1, the part removed is the shorter one.
    ranges[0] =
        a1 <= a2 ? AngleRange{a2, a1 + FullTurnDegrees} : AngleRange{a1, a2 + FullTurnDegrees};
    return 1;
}

} // namespace

bool ProjectPointsOnLine(const model::LineTail& line, std::span<const PathPoint> points,
                         std::span<LineProjection> projections) {
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    const double length = std::hypot(dx, dy);
    if (length == 0) {
        return false;
    }
    const size_t count = std::min(points.size(), projections.size());
    for (size_t i = 0; i < count; ++i) {
        const PathPoint p = points[i];
        LineProjection& q = projections[i];
        // Dividing by the larger of the two differences keeps the divisor from being zero, as the
        // length is known not to be.
        q.point = std::fabs(dx) <= std::fabs(dy)
                      ? PathPoint{line.x1 + dx * (p.y - line.y1) / dy, p.y}
                      : PathPoint{p.x, line.y1 + dy * (p.x - line.x1) / dx};
        q.fromStart = std::hypot(q.point.x - line.x1, q.point.y - line.y1);
        q.fromEnd = std::hypot(q.point.x - line.x2, q.point.y - line.y2);
        // A projection past one end is at least the full length away from the other. On a line
        // from (0, 0) to (10, 0), the point (12, 3) projects to (12, 0), 12 from the start, so it
        // is outside.
        q.outside = length <= q.fromStart || length <= q.fromEnd;
    }
    return true;
}

// Both ends move by the same turns, so hi may exceed 360: start 30 with sweep -60 gives [330,
// 390].
ArcSpan SpanOf(const model::ArcTail& arc) {
    const double end = arc.start + arc.sweep;
    ArcSpan span{std::min(arc.start, end), std::max(arc.start, end)};
    const double turns = TurnsBelow(span.lo);
    span.lo -= turns;
    span.hi -= turns;
    return span;
}

ArcPointAngle ArcSpanAngleOfPoint(const ElementRecord& arc, PathPoint point) {
    ArcPointAngle result{std::nan(""), true};
    const model::ArcTail& a = arc.arc;
    ElementRecord ray;
    ray.type = model::ElementType::Line;
    ray.line = model::LineTail{a.cx, a.cy, point.x, point.y, 0, 0, 0, 0, 0};
    model::IntersectionPoints found;
    // Written as a negated comparison so that a NaN rb is refused as well; the result then stays
    // NaN and outside.
    if (!(a.rb > 0) || model::IntersectElements(ray, arc, found) < 2) {
        return result;
    }
    const double d0 = std::hypot(found.x[0] - point.x, found.y[0] - point.y);
    const double d1 = std::hypot(found.x[1] - point.x, found.y[1] - point.y);
    // The line through the centre meets the ellipse on both sides, and the meeting nearer to the
    // point is on the clicked side.
    const size_t nearer = d0 < d1 ? 0 : 1;
    const double dx = found.x[nearer] - a.cx;
    const double dy = found.y[nearer] - a.cy;
    const double turn = a.rotation * platform::RadiansPerDegree;
    // Turns the offset back by the ellipse's rotation, so that u and v run along its own axes.
    const double u = std::cos(turn) * dx + std::sin(turn) * dy;
    const double v = -std::sin(turn) * dx + std::cos(turn) * dy;
    double angle = EllipseAngleOfPoint(u, v, a.rb);
    const ArcSpan span = SpanOf(a);
    if (!AllFinite({angle, span.lo, span.hi})) {
        return result;
    }
    // A span over the seam such as [330, 390] needs this: an angle of 10 becomes 370 and is found
    // inside.
    if (angle < span.lo - SpanSlack) {
        angle += FullTurnDegrees;
    }
    result.angle = angle;
    result.outside = !(span.lo - SpanSlack <= angle && angle <= span.hi + SpanSlack);
    return result;
}

void ExtendLine(SegmentEditBlock& block) {
    block.pieceCount = 0;
    const model::LineTail& line = block.record.line;
    std::array<LineProjection, 1> q;
    // A projection that falls within the line leaves nothing to extend.
    if (!ProjectPointsOnLine(line, std::array{block.point1}, q) || !q[0].outside) {
        return;
    }
    const bool startNearer = q[0].fromStart < q[0].fromEnd;
    AddPiece(block, startNearer ? LinePiece(block.record, q[0].point, EndOf(block.record))
                                : LinePiece(block.record, StartOf(block.record), q[0].point));
}

void CutLine(SegmentEditBlock& block) {
    block.pieceCount = 0;
    const ElementRecord& r = block.record;
    std::array<LineProjection, 2> q;
    if (!ProjectPointsOnLine(r.line, std::array{block.point1, block.point2}, q) ||
        (q[0].outside && q[1].outside)) {
        return;
    }
    if (!q[0].outside && !q[1].outside) {
        // The clicks may come in either order; sorting by distance from the start keeps the two
        // pieces from overlapping.
        const bool secondFirst = q[1].fromStart <= q[0].fromStart;
        const LineProjection& nearStart = secondFirst ? q[1] : q[0];
        const LineProjection& farStart = secondFirst ? q[0] : q[1];
        AddPiece(block, LinePiece(r, StartOf(r), nearStart.point));
        AddPiece(block, LinePiece(r, farStart.point, EndOf(r)));
        return;
    }
    const LineProjection& inside = q[0].outside ? q[1] : q[0];
    const LineProjection& other = q[0].outside ? q[0] : q[1];
    // The part from the inside projection to the end nearer to the other one is dropped. On a line
    // of length 10, projections at 4 and 12 keep the stretch from 0 to 4.
    AddPiece(block, other.fromStart < other.fromEnd ? LinePiece(r, inside.point, EndOf(r))
                                                    : LinePiece(r, StartOf(r), inside.point));
}

void ExtendArc(SegmentEditBlock& block) {
    block.pieceCount = 0;
    const ElementRecord& r = block.record;
    // A full turn has no end to move; a NaN sweep is refused here too.
    if (!(std::fabs(r.arc.sweep) < FullTurnDegrees)) {
        return;
    }
    const ArcPointAngle first = ArcSpanAngleOfPoint(r, block.point1);
    const double a2 = ArcSpanAngleOfPoint(r, block.point2).angle;
    // Only the first point has to lie on the arc, since it picks the end; the second merely needs
    // an angle.
    if (first.outside || !std::isfinite(a2)) {
        return;
    }
    ArcSpan range = SpanOf(r.arc);
    // From the middle on, the high end moves. Span [0, 90] with clicks at 80 and 120 grows to [0,
    // 120].
    if (range.hi - first.angle <= first.angle - range.lo) {
        const double end = RaisedTo(a2, range.hi);
        if (end == range.hi) {
            return;
        }
        range.hi = end;
    } else {
        const double end = LoweredTo(a2, range.lo);
        if (end == range.lo) {
            return;
        }
        range.lo = end;
    }
    // Reaching round to the other end closes the arc into one full circle rather than letting it
    // overlap itself.
    if (range.hi - range.lo >= FullTurnDegrees) {
        range = {0, FullTurnDegrees};
    }
    ElementRecord piece = ArcPiece(r, range.lo, range.hi);
    // The low end may have gone below 0, and a clockwise piece starts at hi, which may be 360 or
    // more.
    piece.arc.start -= TurnsBelow(piece.arc.start);
    AddPiece(block, piece);
}

void CutArc(SegmentEditBlock& block) {
    block.pieceCount = 0;
    const ElementRecord& r = block.record;
    const ArcPointAngle first = ArcSpanAngleOfPoint(r, block.point1);
    const double second = ArcSpanAngleOfPoint(r, block.point2).angle;
    if (first.outside || !std::isfinite(second)) {
        return;
    }
    const double a1 = first.angle;
    // Puts both angles on the same turn: 10 and 350 are compared as 10 and -10, so the cut spans
    // 20 degrees and not 340.
    const double a2 = NearestTurnOf(second, a1);
    const ArcSpan span = SpanOf(r.arc);
    std::array<AngleRange, 2> ranges;
    const int count = span.hi - span.lo < FullTurnDegrees ? OpenArcCut(span, a1, a2, ranges)
                                                          : FullCircleCut(span, a1, a2, ranges);
    for (int i = 0; i < count; ++i) {
        const AngleRange& range = ranges[static_cast<size_t>(i)];
        // Cuts landing on an end can leave an empty range, which would otherwise become a piece
        // with no sweep.
        if (!(std::fabs(range.hi - range.lo) >= SmallestPieceSweep)) {
            continue;
        }
        ElementRecord piece = ArcPiece(r, range.lo, range.hi);
        // Ranges over the seam can start past a turn, as 390 does, which becomes 30. The sweep is
        // a difference and needs no change.
        if (piece.arc.start >= FullTurnDegrees) {
            piece.arc.start -= TurnsBelow(piece.arc.start);
        }
        AddPiece(block, piece);
    }
}

} // namespace cam
