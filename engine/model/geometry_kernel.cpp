/*
 * Computes feet, directions, circles and arc points in double precision, and tests elements
 * against a rectangle. VectorLengthAngle is the base: the three-point circle, the angle on an arc
 * and the line test take their directions from it. ArcPointAt turns a parameter angle into a point
 * and serves both the end points and the arc test. Angles are passed in degrees and turned into
 * radians only at the trigonometric calls. No state is kept between calls.
 */
#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

#include <cmath>
#include <numbers>

namespace model {

namespace {

using platform::DegreesPerRadian;
using platform::RadiansPerDegree;
constexpr double ThreePointLimit = 1e-16;
constexpr double CircleRadiusSlack = 1e-16;
constexpr double InsidePull = 0.001;

bool InRect(const WindowRect& rect, double x, double y) {
    return x >= rect.x0 && x <= rect.x1 && y >= rect.y0 && y <= rect.y1;
}

// Each end is moved 0.001 along the line towards the other, so an end slightly past the border
// still counts. With a border at x = 10, a horizontal line ending at 10.0005 is tested at 9.9995.
int IsLineInsideRect(const LineTail& line, const WindowRect& rect) {
    double length = 0.0;
    double angle = 0.0;
    VectorLengthAngle(line.x1, line.y1, line.x2, line.y2, length, angle);
    const double dx = InsidePull * std::cos(angle * RadiansPerDegree);
    const double dy = InsidePull * std::sin(angle * RadiansPerDegree);
    return InRect(rect, line.x1 + dx, line.y1 + dy) && InRect(rect, line.x2 - dx, line.y2 - dy) ? 1
                                                                                                : 0;
}

int IsArcInsideRect(const ArcTail& arc, const WindowRect& rect) {
    // The pull is in degrees of parameter angle here and follows the sign of the sweep, so that
    // both ends move into the arc for clockwise arcs as well.
    const double pull = arc.sweep < 0.0 ? -InsidePull : InsidePull;
    double xs = 0.0, ys = 0.0, xe = 0.0, ye = 0.0;
    ArcPointAt(arc, arc.start + pull, xs, ys);
    ArcPointAt(arc, arc.start + arc.sweep - pull, xe, ye);
    return InRect(rect, xs, ys) && InRect(rect, xe, ye) ? 1 : 0;
}

} // namespace

double NormalizeDegrees(double angle) {
    // fmod keeps the sign of its argument: -390 gives -30, which becomes 330.
    double wrapped = std::fmod(angle, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    // A tiny negative angle wraps to 360 itself after rounding.
    return wrapped >= 360.0 ? wrapped - 360.0 : wrapped;
}

int PerpendicularFoot(PerpendicularFootRecord& r) {
    const double dx = r.x2 - r.x1;
    const double dy = r.y2 - r.y1;
    const double lengthSquared = dx * dx + dy * dy;
    // The foot fields are not written on this path.
    if (std::sqrt(lengthSquared) < DegenerateLength || lengthSquared == 0.0) {
        return 1;
    }
    // f is the dot product of direction and point, c the cross product of the two line points. For
    // the line (0, 2)-(10, 2) and the point (3, 7), f = 30 and c = -20, which gives the foot (3,
    // 2).
    const double f = dx * r.px + dy * r.py;
    const double c = r.x1 * r.y2 - r.x2 * r.y1;
    r.fx = (dx * f + dy * c) / lengthSquared;
    r.fy = (dy * f - dx * c) / lengthSquared;
    return 0;
}

int VectorLengthAngle(double x0, double y0, double x1, double y1, double& length, double& angle) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    length = std::sqrt(dx * dx + dy * dy);
    angle = 0.0;
    // Written as a negated comparison so that a NaN length also counts as degenerate.
    if (!(length >= DegenerateLength)) {
        return 1;
    }
    const double cosine = dx / length;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    if (cosine > 1.0) {
        angle = 0.0;
    } else if (cosine < -1.0) {
        angle = 180.0;
    } else {
        // acos covers only 0 to 180 degrees, so the sign of dy picks the half: (0, 0)->(0, -5)
        // gives 90 first and then 270.
        angle = std::acos(cosine) * DegreesPerRadian;
        // A tiny negative dy with a cosine of exactly 1 would give 360 itself.
        if (dy < 0.0 && angle > 0.0) {
            angle = 360.0 - angle;
        }
    }
    return 0;
}

int CircleFrom3Points(ThreePointArcRecord& r) {
    // Worked relative to the first point: squares of coordinates far from the origin (survey
    // drawings) would cost the centre its last digits.
    const double bx = r.x2 - r.x1;
    const double by = r.y2 - r.y1;
    const double ex = r.x3 - r.x1;
    const double ey = r.y3 - r.y1;
    // Twice the cross product of the two vectors from the first point; it is zero when the points
    // lie on one line.
    const double f = 2.0 * (bx * ey - by * ex);
    if (!(std::fabs(f) >= ThreePointLimit)) {
        return 1;
    }
    const double qb = bx * bx + by * by;
    const double qe = ex * ex + ey * ey;
    const double cx = r.x1 + (ey * qb - by * qe) / f;
    const double cy = r.y1 + (bx * qe - ex * qb) / f;
    double radius = 0.0, a1 = 0.0, a3 = 0.0, chord = 0.0, toMiddle = 0.0, unused = 0.0;
    if (VectorLengthAngle(cx, cy, r.x1, r.y1, radius, a1) != 0 ||
        VectorLengthAngle(cx, cy, r.x3, r.y3, unused, a3) != 0 ||
        VectorLengthAngle(r.x1, r.y1, r.x3, r.y3, unused, chord) != 0 ||
        VectorLengthAngle(r.x1, r.y1, r.x2, r.y2, unused, toMiddle) != 0) {
        return 1;
    }
    // The side of the chord on which the second point lies decides the direction of travel.
    // Directions jump at 360, so the difference is brought into -180 to 180 first: 10 - 350 = -340
    // becomes 20.
    double turn = toMiddle - chord;
    if (turn < -180.0) {
        turn += 360.0;
    } else if (turn > 180.0) {
        turn -= 360.0;
    }
    // A second point left of the chord means a clockwise arc. From (-1, 0) over (0, 1) to (1, 0)
    // the turn is 45, a1 is 180 and a3 is 0, so the sweep is -180.
    if (turn >= 0.0) {
        while (a3 > a1) {
            a3 -= 360.0;
        }
    } else {
        while (a3 < a1) {
            a3 += 360.0;
        }
    }
    r.arc.arc.cx = cx;
    r.arc.arc.cy = cy;
    r.arc.arc.ra = radius;
    r.arc.arc.rb = radius;
    r.arc.arc.start = a1;
    r.arc.arc.sweep = a3 - a1;
    r.arc.arc.rotation = 0.0;
    return 0;
}

int CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                      ArcTail& arc) {
    ThreePointArcRecord record;
    record.x1 = x1;
    record.y1 = y1;
    record.x2 = x2;
    record.y2 = y2;
    record.x3 = x3;
    record.y3 = y3;
    // Copied in first so that the fields the computation does not write come back unchanged.
    record.arc.arc = arc;
    if (CircleFrom3Points(record) != 0) {
        return 1;
    }
    arc = record.arc.arc;
    return 0;
}

// The angle t belongs to the ellipse before its rotation. The point is formed on the axes, then
// turned by the rotation and moved to the centre.
void ArcPointAt(const ArcTail& arc, double t, double& x, double& y) {
    const double rotation = arc.rotation * RadiansPerDegree;
    const double ax = arc.ra * std::cos(t * RadiansPerDegree);
    const double by = arc.rb * std::sin(t * RadiansPerDegree);
    x = arc.cx + std::cos(rotation) * ax - std::sin(rotation) * by;
    y = arc.cy + std::sin(rotation) * ax + std::cos(rotation) * by;
}

double AngleOnArc(const ElementRecord& record, double x, double y) {
    const ArcTail& arc = record.arc;
    if (record.type != ElementType::Arc || arc.ra == 0.0 || arc.rb == 0.0) {
        return 0.0;
    }
    double distance = 0.0, direction = 0.0;
    VectorLengthAngle(arc.cx, arc.cy, x, y, distance, direction);
    // On a circle the parameter angle equals the direction less the rotation, so no stretching is
    // needed.
    if (std::fabs(arc.ra - arc.rb) < CircleRadiusSlack) {
        return NormalizeDegrees(direction - arc.rotation);
    }
    // The ray's angle in the ellipse's own axes, stretched to the circle of radius a: the
    // parameter angle of the point where the ray meets the ellipse.
    const double psi = (direction - arc.rotation) * RadiansPerDegree;
    double unused = 0.0, parameter = 0.0;
    // With ra = 10, rb = 5 and no rotation, a ray at 45 degrees has its y doubled and gives a
    // parameter of about 63.4 degrees.
    VectorLengthAngle(0.0, 0.0, distance * std::cos(psi),
                      distance * std::sin(psi) * arc.ra / arc.rb, unused, parameter);
    return NormalizeDegrees(parameter);
}

void ArcEndPoints(const ElementRecord& record, double& xs, double& ys, double& xe, double& ye) {
    ArcPointAt(record.arc, record.arc.start, xs, ys);
    ArcPointAt(record.arc, record.arc.start + record.arc.sweep, xe, ye);
}

int IsElementInsideRect(const ElementRecord& element, const WindowRect& rect) {
    if (element.type == ElementType::Line) {
        return IsLineInsideRect(element.line, rect);
    }
    if (element.type == ElementType::Arc) {
        return IsArcInsideRect(element.arc, rect);
    }
    if (element.type == ElementType::Bitmap) {
        // Bitmap corners are tested where they are, without the pull used for lines and arcs.
        const BitmapTail& b = element.bitmap;
        return InRect(rect, b.x1, b.y1) && InRect(rect, b.x2, b.y2) ? 1 : 0;
    }
    return 0;
}

} // namespace model
