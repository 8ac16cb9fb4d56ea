/*
 * Draws the figure that follows the cursor while a command collects its points. A call either
 * stores a point, selected by special mode numbers, or draws the figure of its mode from the
 * stored points and the cursor. The stored points are plain number slots: depending on the mode, a
 * slot holds a position, a size, a count, a pair of angles or a radius, so they must be filled for
 * that mode before it is drawn. The helpers build each figure from feedback lines and arcs, with
 * angles in degrees.
 */
#include "engine/display/rubber_band.h"

#include <algorithm>
#include <cmath>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "engine/display/feedback_drawing.h"
#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

namespace display {

namespace {

using P = model::DrawingPoint;
using platform::RadiansPerDegree;

// The array of mode 15 never draws more lines than a 16-bit count can hold.
constexpr double MaxArrayLines = 65535;

P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(double s, P a) {
    return {s * a.x, s * a.y};
}

void Line(P a, P b) {
    DrawFeedbackLine(FeedbackOutline, a.x, a.y, b.x, b.y);
}

double Distance(P a, P b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double Direction(P from, P to) {
    double length = 0;
    double angle = 0;
    model::VectorLengthAngle(from.x, from.y, to.x, to.y, length, angle);
    return angle;
}

P Unit(double degrees) {
    return {std::cos(degrees * RadiansPerDegree), std::sin(degrees * RadiansPerDegree)};
}

// An arc of a circle; nothing for a zero radius.
void Arc(P centre, double radius, double start, double sweep) {
    if (radius == 0) {
        return;
    }
    model::ArcTail arc;
    arc.cx = centre.x;
    arc.cy = centre.y;
    arc.ra = radius;
    arc.rb = radius;
    arc.start = start;
    arc.sweep = sweep;
    DrawFeedbackEllipticArc(arc);
}

void Circle(P centre, double radius) {
    Arc(centre, radius, 0, platform::FullTurnDegrees);
}

// The arc from a through b to c; false when the points are collinear or two coincide.
bool ThreePointArc(P a, P b, P c, model::ArcTail& arc) {
    // The record takes the three points in arc order; on failure the caller's arc stays untouched,
    // so callers draw a straight line instead.
    model::ThreePointArcRecord record{a.x, a.y, b.x, b.y, c.x, c.y, {}};
    if (model::CircleFrom3Points(record) != 0) {
        return false;
    }
    arc = record.arc.arc;
    return true;
}

// The point where the array, the mirrored and the one-sided lines of modes 14, 16 and 17 end:
// P0 + sign (C - P0) (P1.x, P1.y) / d, a coordinate whose difference is 0 keeping the cursor's.
P ScaledEnd(P p0, P p1, P c, double d, double sign) {
    const double dx = c.x - p0.x;
    const double dy = c.y - p0.y;
    return {dx == 0 ? c.x : p0.x + sign * dx * p1.x / d,
            dy == 0 ? c.y : p0.y + sign * dy * p1.y / d};
}

// A tie counts as vertical: an offset of (5, -5) does, (6, 5) does not.
bool IsVerticalFirst(P p0, P c) {
    return std::abs(c.y - p0.y) >= std::abs(c.x - p0.x);
}

// P1.x is the count, P1.y the spacing, and P2 the shift per line of the start (x) and the end (y).
// The cursor chooses the direction and the far end. Count 3 and spacing 10 from (0, 0) with the
// cursor at (2, 50) give vertical lines at x 0, 10 and 20.
void LineArray(const RubberBandPoints& p, P c) {
    // An infinite count draws nothing; without this test it would be cut to the maximum and drawn.
    if (!std::isfinite(p[1].x)) {
        return;
    }
    const double n = std::min(p[1].x, MaxArrayLines);
    const bool vertical = IsVerticalFirst(p[0], c);
    for (int i = 0; i < n; ++i) {
        if (vertical) {
            const double x = p[0].x + i * p[1].y;
            Line({x, p[0].y + i * p[2].x}, {x, c.y + i * p[2].y});
        } else {
            const double y = p[0].y + i * p[1].y;
            Line({p[0].x + i * p[2].x, y}, {c.x + i * p[2].y, y});
        }
    }
}

// Mode 19: the shorter way round from the direction of P2 to the direction of C.
void ShorterArc(const RubberBandPoints& p, P c) {
    const double radius = Distance(p[0], p[1]);
    if (radius == 0) {
        return;
    }
    const double from = Direction(p[0], p[2]);
    double sweep = Direction(p[0], c) - from;
    // Directions of 350 and 10 differ by -340, which becomes a sweep of 20.
    if (sweep > 180) {
        sweep -= platform::FullTurnDegrees;
    } else if (sweep < -180) {
        sweep += platform::FullTurnDegrees;
    }
    const P start = p[0] + radius * Unit(from);
    const P mid = p[0] + radius * Unit(from + sweep / 2);
    const P end = p[0] + radius * Unit(from + sweep);
    model::ArcTail arc;
    // The three points coincide when the sweep is 0, so the fit fails and the line stands in.
    if (ThreePointArc(start, mid, end, arc)) {
        DrawFeedbackEllipticArc(arc);
    } else {
        Line(start, end);
    }
}

// Mode 65: the offset of an arc whose centre moves with the cursor.
void MovingCentreOffset(const RubberBandPoints& p, P c) {
    const double reach = Distance(p[0], c);
    const double d = reach - p[4].x;
    const double opening = p[3].y - p[3].x;
    const P shift = d * Unit((p[3].x + p[3].y) / 2);
    const P first = p[1] + shift;
    const P second = p[2] + shift;
    Line(p[1], first);
    // A full circle has one end point; a second line on top of the first would cancel it in
    // exclusive-or drawing.
    if (opening != platform::FullTurnDegrees) {
        Line(p[2], second);
    }
    // Inside the radius the arc keeps its size and moves as a whole; from the radius outwards it
    // is redrawn about the old centre through the moved ends.
    if (reach < p[4].x) {
        Arc(p[0] + shift, p[4].x, p[3].x, opening);
        return;
    }
    const double from = Direction(p[0], first);
    double sweep = Direction(p[0], second) - from;
    // The sweep must turn the same way as the opening: for a positive opening, directions 350 and
    // 10 give -340, corrected to 20.
    if (opening > 0 && sweep < 0) {
        sweep += platform::FullTurnDegrees;
    } else if (opening < 0 && sweep > 0) {
        sweep -= platform::FullTurnDegrees;
    }
    Arc(p[0], Distance(p[0], second), from, sweep);
}

// Mode 68: the offset of an arc about its fixed centre.
void FixedCentreOffset(const RubberBandPoints& p, P c) {
    const double d = Distance(p[0], c) - p[4].x;
    const double opening = p[3].y - p[3].x;
    Line(p[1], p[1] + d * Unit(p[3].x));
    if (opening != platform::FullTurnDegrees) {
        Line(p[2], p[2] + d * Unit(p[3].y));
    }
    Arc(p[0], Distance(p[0], c), p[3].x, opening);
}

bool Between(double v, double a, double b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// How far v lies beyond the range of a and b (0 inside).
double Beyond(double v, double a, double b) {
    return std::max({std::min(a, b) - v, v - std::max(a, b), 0.0});
}

// Mode 67: three orthogonal segments from P0 to P1 through the cursor, and a fourth to the
// cursor when it lies beyond both ranges.
void OrthogonalConnection(P p0, P p1, P c) {
    auto acrossX = [&](bool toCursor) { // the middle segment at the cursor's x
        const P a{c.x, p0.y};
        const P b{c.x, p1.y};
        Line(p0, a);
        Line(a, b);
        Line(b, p1);
        if (toCursor) {
            Line(std::abs(c.y - p0.y) <= std::abs(c.y - p1.y) ? a : b, c);
        }
    };
    auto acrossY = [&](bool toCursor) { // the middle segment at the cursor's height
        const P a{p0.x, c.y};
        const P b{p1.x, c.y};
        Line(p0, a);
        Line(a, b);
        Line(b, p1);
        if (toCursor) {
            Line(std::abs(c.x - p0.x) <= std::abs(c.x - p1.x) ? a : b, c);
        }
    };
    // Between the heights of the two points, the vertical middle segment already passes through
    // the cursor, so no fourth segment is needed; the next case is the same for x.
    if (p0.y != p1.y && Between(c.y, p0.y, p1.y)) {
        acrossX(false);
    } else if (p0.x != p1.x && Between(c.x, p0.x, p1.x)) {
        // The test for different x matters here and below, because a horizontal middle segment
        // would otherwise shrink to a point.
        acrossY(false);
    } else if (p0.x != p1.x && Beyond(c.y, p0.y, p1.y) >= Beyond(c.x, p0.x, p1.x)) {
        // The axis on which the cursor lies farther out wins. For P0 (0, 0), P1 (10, 10) and C
        // (15, 30) the excess is 20 in y against 5 in x, so the middle segment runs at height 30
        // and the extra one goes from the nearer corner (10, 30) to the cursor.
        acrossY(true);
    } else {
        acrossX(true);
    }
}

// A segment lengthened by r at both ends; one without a direction stays as it is.
void ExtendedLine(P a, P b, double r) {
    const double length = Distance(a, b);
    if (length == 0) {
        Line(a, b);
        return;
    }
    // From (0, 0) to (3, 4) with r 5 the step is (3, 4), so the line runs from (-3, -4) to (6, 8).
    const P along = (r / length) * (b - a);
    Line(a - along, b + along);
}

void CentreCross(const RubberBandPoints& p, P c, double s) {
    // The stored values are multiplied by s, the cursor is not. Sorting the corners keeps the
    // overhang pointing outwards on whichever side of P0 the cursor is.
    const P q = s * p[0];
    const double minX = std::min(q.x, c.x);
    const double maxX = std::max(q.x, c.x);
    const double minY = std::min(q.y, c.y);
    const double maxY = std::max(q.y, c.y);
    const double midX = (q.x + c.x) / 2;
    const double midY = (q.y + c.y) / 2;
    Line({minX - s * p[1].x, midY}, {maxX + s * p[1].x, midY});
    Line({midX, minY - s * p[1].y}, {midX, maxY + s * p[1].y});
}

// DrawOutline has no case for these modes, so a mode taken out of here would draw nothing.
bool IsPreviewMode(int16_t mode) {
    return mode == 5 || (mode >= 20 && mode <= 24);
}

} // namespace

// By default the points are those of the document in the drawing state, so they outlast this
// object.
CRubberBand::CRubberBand(model::DrawingState& state)
    : CRubberBand(state, state.document.rubberBandPoints) {}

CRubberBand::CRubberBand(model::DrawingState& state, RubberBandPoints& points)
    : m_state(state), m_points(points) {}

void CRubberBand::DrawFeedback(double x, double y, int16_t mode) {
    if (StorePoint(x, y, mode)) {
        return;
    }
    DisplayLayer& layer = Layer();
    CreateDisplayPens();
    // A figure drawn twice in exclusive-or mode disappears again, which is how it can follow the
    // cursor. The pen mode belongs to the shared layer and must go back to normal afterwards.
    layer.penMode = PenModeXor;
    if (IsPreviewMode(mode)) {
        DrawPreview(x, y, mode);
    } else {
        DrawOutline(x, y, mode);
    }
    layer.penMode = PenModeNormal;
}

bool CRubberBand::StorePoint(double x, double y, int16_t mode) {
    if (mode == StorePointMode) {
        m_points[0] = {x, y};
        return true;
    }
    // Only multiples of 100 from 100 to 700 and from 1000 to 1700 pass; others, such as 150 or
    // 800, count as drawing modes.
    if (mode % 100 != 0 || mode < 100 || mode > 1700 || (mode > 700 && mode < 1000)) {
        return false;
    }
    if (mode < StoreGridOriginMode) {
        m_points[mode / 100] = {x, y};
    } else {
        // Here the hundreds select a stored point to copy into the grid origin, and the cursor
        // position is not used.
        m_state.rotatedGridOrigin = m_points[(mode - StoreGridOriginMode) / 100];
    }
    return true;
}

void CRubberBand::DrawOutline(double x, double y, int16_t mode) {
    const RubberBandPoints& p = m_points;
    const P c{x, y};
    model::ArcTail arc;
    switch (mode) {
    case 1:
    case 6:
        Line(p[0], c);
        return;
    case 2:
        DrawFeedbackRectangle(p[0].x, p[0].y, x, y);
        return;
    case 3: {
        const model::MarkedPointTable& marks = m_state.document.markedPoints;
        // The count is kept separately from the table, so it is limited to the table's capacity
        // before indexing.
        const int count =
            std::min<int>(m_state.feedbackPlacement.count, model::MarkedPointCapacity);
        for (int i = 0; i < count; ++i) {
            Line({marks.x[i], marks.y[i]}, c);
        }
        return;
    }
    case 4:
        Line(p[0], IsVerticalFirst(p[0], c) ? P{p[0].x, y} : P{x, p[0].y});
        return;
    case 7:
        Circle(p[0], Distance(p[0], c));
        return;
    case 8:
        // The cursor is the third point; while it lies in line with the other two there is no
        // circle, and a line is shown.
        if (ThreePointArc(p[0], p[1], c, arc)) {
            Circle({arc.cx, arc.cy}, arc.ra);
        } else {
            Line(p[0], c);
        }
        return;
    case 9:
        if (ThreePointArc(p[0], p[1], c, arc)) {
            DrawFeedbackEllipticArc(arc);
        } else {
            Line(p[0], c);
        }
        return;
    case 10: {
        const P far = c + p[0];
        DrawFeedbackRectangle(x, y, far.x, far.y);
        Line(c, far);
        Line({x, far.y}, {far.x, y});
        return;
    }
    case 11:
        // Here the cursor is the middle point and P0 and P1 are the ends, unlike mode 9.
        if (ThreePointArc(p[0], c, p[1], arc)) {
            DrawFeedbackEllipticArc(arc);
        } else {
            Line(p[0], p[1]);
        }
        return;
    case 12:
        // The ellipse fits the rectangle from P0 to the cursor: (0, 0) and (10, 6) give centre (5,
        // 3) and radii 5 and 3.
        arc.cx = (p[0].x + x) / 2;
        arc.cy = (p[0].y + y) / 2;
        arc.ra = std::abs(x - p[0].x) / 2;
        arc.rb = std::abs(y - p[0].y) / 2;
        arc.sweep = platform::FullTurnDegrees;
        if (arc.ra != 0) {
            DrawFeedbackEllipticArc(arc);
        }
        return;
    case 13: {
        const double from = Direction(p[0], p[1]);
        double sweep = Direction(p[0], c) - from;
        // The arc runs in the positive direction even when that is the longer way: from 300 to 30
        // the difference -270 becomes 90.
        if (sweep < 0) {
            sweep += platform::FullTurnDegrees;
        }
        Arc(p[0], Distance(p[0], p[1]), from, sweep);
        return;
    }
    case 14:
    case 16:
    case 17:
        DrawDividedLine(c, mode);
        return;
    case 15:
        LineArray(p, c);
        return;
    case 18: {
        // A line of no length marks the point in the cursor's direction on the circle about P0
        // through P1.
        const P dot = p[0] + Distance(p[0], p[1]) * Unit(Direction(p[0], c));
        Line(dot, dot);
        return;
    }
    case 19:
        ShorterArc(p, c);
        return;
    case 25:
        Line(p[0], p[1]);
        Line(p[1], c);
        return;
    case 26:
        Line(p[0], p[1]);
        Line(p[1], p[2]);
        Line(p[2], c);
        return;
    case 65:
        MovingCentreOffset(p, c);
        return;
    case 66: {
        // Fourth corner of the parallelogram over P0 and P1; the side between those two is not
        // drawn.
        const P opposite = c + p[1] - p[0];
        Line(p[0], c);
        Line(c, opposite);
        Line(opposite, p[1]);
        return;
    }
    case 67:
        OrthogonalConnection(p[0], p[1], c);
        return;
    case 68:
        FixedCentreOffset(p, c);
        return;
    case 69:
        // Symmetric about P0: with P0.x 10 and the cursor at 14 the line runs from 14 to 6.
        Line({x, p[0].y}, {2 * p[0].x - x, p[0].y});
        return;
    case 70:
        Line({p[1].x, p[0].y}, {2 * p[0].x - p[1].x, p[0].y});
        Line({p[0].x, y}, {p[0].x, 2 * p[0].y - y});
        return;
    case 71:
        Line(c + p[0], c + p[1]);
        Line(c + p[2], c + p[3]);
        return;
    case 72:
        CentreCross(p, c, m_state.document.unitFactor);
        return;
    case 73: {
        const double s = m_state.document.unitFactor;
        const P q = s * p[0];
        ExtendedLine(q, c, s * p[1].x);
        ExtendedLine({q.x, y}, {x, q.y}, s * p[1].x);
        return;
    }
    case 77:
        // The smaller offset is the radius, so the circle stays within the cursor's reach on both
        // axes.
        Circle(p[0], std::min(std::abs(x - p[0].x), std::abs(y - p[0].y)));
        return;
    default:
        return;
    }
}

// Modes 14, 16 and 17 divide by the cursor's distance from P0: nothing while it is about 0.
void CRubberBand::DrawDividedLine(P c, int16_t mode) {
    const RubberBandPoints& p = m_points;
    const double d = Distance(p[0], c);
    // Written as a negation so that a distance that is not a number also returns.
    if (!(d >= model::DegenerateLength)) {
        return;
    }
    if (mode == 14) {
        Line(c, ScaledEnd(p[0], p[1], c, d, 1));
        return;
    }
    const P e = ScaledEnd(p[0], p[1], c, d, -1);
    const P start = mode == 16 ? e : p[0];
    // P1.x acts as a least length on the cursor's side. With P0 (0, 0) and P1 (10, 10), a cursor
    // at (3, 4) is only 5 away, so the line ends at (6, 8), the mirror image of e; at (9, 12) it
    // ends at the cursor.
    Line(start, d >= p[1].x ? c : 2 * p[0] - e);
}

void DrawRubberBand(double x, double y, int16_t mode) {
    CRubberBand(model::GlobalDrawingState()).DrawFeedback(x, y, mode);
}

} // namespace display
