/*
 * Works out the lengths, directions and intersections of single lines and arcs, and changes such
 * elements in place when they are joined or offset. A join intersects the two elements, picks one
 * point and moves the end of the first and the start of the second to it. An offset shifts a line
 * along its normal or changes an arc's radii. An element that cannot be offset is only marked as
 * dropped in its state, and removing it from a chain is left to the caller. Nothing is kept
 * between calls.
 */
#include "cam/path/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "cam/path/tool_path.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/intersections.h"
#include "platform/angle_units.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using model::IntersectionPoints;
using platform::DegreesPerRadian;
using platform::RadiansPerDegree;

// In degrees, so a full turn is never cut into more than about 1800 chords, however large the
// radius.
constexpr double SmallestEllipseStep = 0.2;
// The points and angles the join and the clips treat as one.
constexpr double JoinTolerance = 0.001;
constexpr double ArcEndSlack = 1e-7;
// A line that a join would shrink to nothing keeps this length.
constexpr double KeptLength = 2e-7;

PathPoint PointOf(const IntersectionPoints& points, int i) {
    return {points.x[static_cast<size_t>(i)], points.y[static_cast<size_t>(i)]};
}

// Compares each axis by itself, so points 0.0008 apart in both x and y still count as one.
bool FarApart(PathPoint a, PathPoint b) {
    return std::fabs(a.x - b.x) > JoinTolerance || std::fabs(a.y - b.y) > JoinTolerance;
}

double Distance(PathPoint a, PathPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A difference of angles in [0, 360).
double Fold(double angle) {
    return model::NormalizeDegrees(angle);
}

// The sum of chords of an elliptic arc, stepped so that a chord strays about one unit at most
// from the larger radius; an integer count of steps and then the last chord to the end.
double EllipseChordLength(const model::ArcTail& arc) {
    const double r = std::max(arc.ra, arc.rb);
    // A radius of 100 gives acos(0.99), a step of about 8.1 degrees. Below a radius of 0.5 the
    // argument falls under -1 and acos yields NaN. The negated comparison catches that too and
    // falls back to the smallest step.
    double step = std::acos((r - 1) / r) * DegreesPerRadian;
    if (!(step >= SmallestEllipseStep)) {
        step = SmallestEllipseStep;
    }
    const double walked = std::fmin(std::fabs(arc.sweep), platform::FullTurnDegrees);
    const double sign = arc.sweep < 0 ? -1.0 : 1.0;
    // A sweep of 90 at a step of 8.1 takes 11 whole steps, and the closing chord covers the
    // remaining 0.9 degrees. When the steps come out even, that chord merely has no length.
    const auto steps = static_cast<long>(std::floor(walked / step));
    PathPoint previous;
    model::ArcPointAt(arc, arc.start, previous.x, previous.y);
    double length = 0;
    auto chordTo = [&](double angle) {
        PathPoint next;
        model::ArcPointAt(arc, angle, next.x, next.y);
        length += Distance(previous, next);
        previous = next;
    };
    for (long i = 1; i <= steps; ++i) {
        chordTo(arc.start + sign * static_cast<double>(i) * step);
    }
    chordTo(arc.start + sign * walked);
    return length;
}

// The parameter angle of a point of an arc, in the arc's own axes.
double ArcAngleOfPoint(const model::ArcTail& arc, PathPoint p) {
    const double r = arc.rotation * RadiansPerDegree;
    const double dx = p.x - arc.cx;
    const double dy = p.y - arc.cy;
    const double u = dx * std::cos(r) + dy * std::sin(r);
    const double v = dy * std::cos(r) - dx * std::sin(r);
    // Only v and the sign of u settle the angle, so a point slightly off the curve still gets one.
    return EllipseAngleOfPoint(u, v, arc.rb);
}

void MoveEndTo(ElementRecord& record, PathPoint p) {
    if (record.type == ElementType::Line) {
        record.line.x2 = p.x;
        record.line.y2 = p.y;
        return;
    }
    model::ArcTail& arc = record.arc;
    const double end = ArcAngleOfPoint(arc, p);
    // The start stays and the arc keeps its direction of travel. From start 350 with a positive
    // sweep, a new end at 10 gives Fold(-340) = 20. From start 10 with a negative sweep, a new end
    // at 350 gives -20.
    arc.sweep = arc.sweep >= 0 ? Fold(end - arc.start) : -Fold(arc.start - end);
}

void MoveStartTo(ElementRecord& record, PathPoint p) {
    if (record.type == ElementType::Line) {
        model::LineTail& line = record.line;
        if (std::fabs(line.x2 - p.x) < model::DegenerateLength &&
            std::fabs(line.y2 - p.y) < model::DegenerateLength) {
            const double length = std::hypot(line.x2 - line.x1, line.y2 - line.y1);
            if (length > 0) {
                line.x2 = line.x1 + (line.x2 - line.x1) / length * KeptLength;
                line.y2 = line.y1 + (line.y2 - line.y1) / length * KeptLength;
            }
        }
        line.x1 = p.x;
        line.y1 = p.y;
        return;
    }
    model::ArcTail& arc = record.arc;
    // The old end must be taken before start is overwritten, since it is stored only as start plus
    // sweep. An arc from 0 sweeping 90 that now starts at 30 keeps its end at 90 and sweeps 60.
    const double end = arc.start + arc.sweep;
    const double start = ArcAngleOfPoint(arc, p);
    arc.sweep = arc.sweep >= 0 ? Fold(end - start) : -Fold(start - end);
    arc.start = start;
}

// The intersection where a join ends a: the first point, unless there are two and the second
// suits better.
PathPoint JoinPoint(const ElementRecord& a, const ElementRecord& b,
                    const IntersectionPoints& points) {
    const PathPoint first = PointOf(points, 0);
    if (points.count < 2) {
        return first;
    }
    // A single point lying on both elements wins, unless it sits at a's start, where ending a
    // would leave it without length.
    const PathPoint aStart = StartOf(a);
    IntersectionPoints onBoth;
    if (IntersectOnBoth(a, b, onBoth) != 0 && onBoth.count == 1 &&
        FarApart(PointOf(onBoth, 0), aStart)) {
        return PointOf(onBoth, 0);
    }
    const PathPoint second = PointOf(points, 1);
    const PathPoint aEnd = EndOf(a);
    // Otherwise the second point must be strictly nearer to a's end and away from a's start. A tie
    // keeps the first point.
    if (Distance(second, aEnd) < Distance(first, aEnd) && FarApart(second, aStart)) {
        return second;
    }
    return first;
}

bool HasFiniteValues(const ElementRecord& r) {
    if (r.type == ElementType::Line) {
        return AllFinite(
            {r.line.x1, r.line.y1, r.line.x2, r.line.y2, r.line.pitch, r.line.direction});
    }
    return AllFinite({r.arc.cx, r.arc.cy, r.arc.ra, r.arc.rb, r.arc.start, r.arc.sweep,
                      r.arc.rotation, r.arc.pitch, r.arc.direction});
}

// Returns 1 so that the offset functions can pass the result straight on. The geometry stays as it
// is at that moment, which for an arc may mean radii already changed.
int Drop(ElementRecord& record) {
    record.state = ActionDropped;
    return 1;
}

// A line with a signed limit in its pitch slot (a piece of an elliptic arc) is dropped when the
// offset on the limit's side reaches past it.
bool BeyondLineLimit(double limit, int side, double distance) {
    // The sign names the side and the size is the greatest offset allowed there. A limit of -5
    // drops the line on side 1 at distance 6, but not at 5 and not on the other side.
    if (limit < 0) {
        return side == 1 && std::fabs(limit) < distance;
    }
    return limit > 0 && side != 1 && limit < distance;
}

int OffsetLine(ElementRecord& record, double distance, int side) {
    model::LineTail& line = record.line;
    double length = 0;
    double direction = 0;
    // A line without a usable direction has no normal, so it stays where it is and is not dropped.
    if (model::VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, direction) != 0) {
        return 0;
    }
    if (line.pitch != 0 && BeyondLineLimit(line.pitch, side, distance)) {
        return Drop(record);
    }
    // Left is a quarter turn ahead of travel: a line running at 0 degrees, offset by 2 to side 1,
    // moves by (0, 2).
    const double normal = (direction + (side == 1 ? 90.0 : 270.0)) * RadiansPerDegree;
    CToolPath::TranslateElement(record, distance * std::cos(normal), distance * std::sin(normal));
    return 0;
}

int OffsetArc(ElementRecord& record, double distance, int side) {
    model::ArcTail& arc = record.arc;
    // The centre of an arc with a positive sweep lies to the left of travel, so a left offset
    // shrinks it. With radius 10 and distance 3 on side 1, a sweep of 90 gives 7 and a sweep of
    // -90 gives 13.
    const double grow = side == 1 ? -distance : distance;
    const double change = arc.sweep > 0 ? grow : -grow;
    arc.ra += change;
    arc.rb += change;
    // A radius used up exactly, such as 3 offset inwards by 3, is dropped as well. Both radii
    // change by the same amount, so ra stays the larger one if it was before.
    if (arc.ra < arc.rb || arc.ra <= 0 || arc.rb <= 0) {
        return Drop(record);
    }
    return 0;
}

} // namespace

PathPoint StartOf(const ElementRecord& record) {
    PathPoint p;
    CToolPath::GetStartPoint(record, p.x, p.y);
    return p;
}

PathPoint EndOf(const ElementRecord& record) {
    PathPoint p;
    CToolPath::GetEndPoint(record, p.x, p.y);
    return p;
}

double ElementLength(const ElementRecord& record) {
    if (record.type == ElementType::Line) {
        return std::hypot(record.line.x2 - record.line.x1, record.line.y2 - record.line.y1);
    }
    if (record.type != ElementType::Arc) {
        return 0;
    }
    const model::ArcTail& arc = record.arc;
    if (arc.ra != arc.rb) {
        return EllipseChordLength(arc);
    }
    // A sweep beyond a full turn counts the circle once, as the chord sum does for ellipses.
    if (std::fabs(arc.sweep) >= platform::FullTurnDegrees) {
        return 2 * std::numbers::pi * arc.ra;
    }
    return arc.ra * std::fabs(arc.sweep) * RadiansPerDegree;
}

double StartTangentAngle(const ElementRecord& record) {
    double length = 0;
    double direction = 0;
    if (record.type == ElementType::Line) {
        model::VectorLengthAngle(record.line.x1, record.line.y1, record.line.x2, record.line.y2,
                                 length, direction);
        return direction;
    }
    if (record.type != ElementType::Arc) {
        return 0;
    }
    const PathPoint start = StartOf(record);
    model::VectorLengthAngle(record.arc.cx, record.arc.cy, start.x, start.y, length, direction);
    // Travel is square to the radius at the start: with that radius at 0 degrees, a negative sweep
    // gives -90, folded to 270.
    return Fold(direction + (record.arc.sweep >= 0 ? 90.0 : -90.0));
}

double EllipseAngleOfPoint(double u, double v, double rb) {
    if (!(rb > 0)) {
        return 0;
    }
    // Clamping keeps asin in its domain when v lies past the radius, for instance through
    // rounding.
    const double sine = std::clamp(v, -rb, rb) / rb;
    const double a = std::asin(sine);
    // asin covers only the right half, so the left half is mirrored: a sine of 0.5 gives 150
    // degrees for u < 0 and 30 for u > 0. With u = 0 the mirrored form still gives 90 or 270.
    double angle = std::numbers::pi - a;
    if (u > 0) {
        angle = a < 0 ? a + 2 * std::numbers::pi : a;
    }
    return angle * DegreesPerRadian;
}

void ClipToLineExtent(const ElementRecord& line, IntersectionPoints& points) {
    model::KeepPointsOnLine(line, points, JoinTolerance);
}

void ClipToArcExtent(const ElementRecord& arc, IntersectionPoints& points) {
    model::KeepPointsOnArc(arc, points, ArcEndSlack);
}

int IntersectOnBoth(const ElementRecord& a, const ElementRecord& b, IntersectionPoints& points) {
    model::IntersectElements(a, b, points);
    // Each pass thins out what the previous one left, so the remaining points lie on both. Any
    // type but an arc is clipped as a line.
    for (const ElementRecord* element : {&a, &b}) {
        if (element->type == ElementType::Arc) {
            ClipToArcExtent(*element, points);
        } else {
            ClipToLineExtent(*element, points);
        }
    }
    return points.count > 0 ? 1 : 0;
}

int JoinElements(ElementRecord& a, ElementRecord& b) {
    IntersectionPoints points;
    if (model::IntersectElements(a, b, points) == 0) {
        return 3;
    }
    // The point is chosen before either element moves, because the choice depends on a's present
    // start and end.
    const PathPoint p = JoinPoint(a, b, points);
    MoveEndTo(a, p);
    MoveStartTo(b, p);
    return 0;
}

int OffsetOne(ElementRecord& record, double distance, int side) {
    if (record.type != ElementType::Line && record.type != ElementType::Arc) {
        return Drop(record);
    }
    // Values that are not finite are caught before any arithmetic. A NaN radius would pass the
    // comparisons in OffsetArc and stay in the path.
    if (!HasFiniteValues(record)) {
        return Drop(record);
    }
    if (record.type == ElementType::Line) {
        return OffsetLine(record, distance, side);
    }
    return OffsetArc(record, distance, side);
}

} // namespace cam
