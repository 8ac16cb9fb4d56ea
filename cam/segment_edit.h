#pragma once
// The geometry of cutting and extending one cutting element of the machining path: the points
// the user clicks are projected onto the picked line or turned into angles on the picked arc,
// and the element is replaced by what remains of it (up to two pieces). Each piece is a copy of
// the picked record with new ends (lines) or a new start angle and sweep (arcs). Angles are
// degrees; an arc's span runs from the lower to the higher of its start and end angle.

#include <array>
#include <cstdint>
#include <span>

#include "cam/path/path_geometry.h"
#include "engine/model/element_record.h"

namespace cam {

// The working copy of the picked element, the two points and the pieces that remain.
struct SegmentEditBlock {
    model::ElementRecord record;
    PathPoint point1;
    PathPoint point2;
    int16_t pieceCount = 0;
    std::array<model::ElementRecord, 2> pieces;
};

// A point projected onto a line: the projection, its distances from both ends and whether it
// lies beyond an end (or exactly on one).
struct LineProjection {
    PathPoint point;
    double fromStart = 0;
    double fromEnd = 0;
    bool outside = false;
};

// Projects each point onto the line: a steep line (|dx| <= |dy|) keeps the point's y, a shallow
// one its x. False, with nothing projected, when the line has no length.
bool ProjectPointsOnLine(const model::LineTail& line, std::span<const PathPoint> points,
                         std::span<LineProjection> projections);

// An arc's span in ascending order, shifted by whole turns so that lo lies in [0, 360).
struct ArcSpan {
    double lo = 0;
    double hi = 0;
};
ArcSpan SpanOf(const model::ArcTail& arc);

// The parametric angle of the point on the arc's ellipse that the line from the centre through
// the point meets (raised by a turn when it lies below the span), and whether it falls outside
// the span. An angle that cannot be found is not finite and lies outside.
struct ArcPointAngle {
    double angle = 0;
    bool outside = true;
};
ArcPointAngle ArcSpanAngleOfPoint(const model::ElementRecord& arc, PathPoint point);

// Each leaves 0, 1 or 2 pieces in the block: ExtendLine moves the end nearer to point 1's
// projection there, CutLine removes the part between the two projections (or from one of them
// to an end), ExtendArc turns the end nearer to point 1 on to point 2's angle, CutArc removes the
// part between the two angles.
void ExtendLine(SegmentEditBlock& block);
void CutLine(SegmentEditBlock& block);
void ExtendArc(SegmentEditBlock& block);
void CutArc(SegmentEditBlock& block);

} // namespace cam
