/*
 * Turns points and angles given in an entity's own plane into drawing coordinates, and describes
 * ellipses from the vectors this gives. The constructor derives the plane's axes once from the
 * extrusion vector; ToDrawing and Direction then only combine them. SetArcFromConjugates needs no
 * axes, just a centre and two conjugate half-diameters already in drawing coordinates.
 */
#include "exchange/dxf12/dxf_object_axes.h"
#include "platform/angle_units.h"

#include <cmath>
#include <numbers>

namespace exchange {
namespace {

using platform::DegreesPerRadian;
// Below this share of the normal in x and y the plane's x axis is taken from the world's y axis.
constexpr double ArbitraryAxisLimit = 1.0 / 64.0;

DxfVector3 Cross(const DxfVector3& a, const DxfVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

DxfVector3 Unit(const DxfVector3& v) {
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

double Dot(DxfPoint a, DxfPoint b) {
    return a.x * b.x + a.y * b.y;
}

} // namespace

DxfObjectAxes::DxfObjectAxes(const DxfVector3& extrusion) {
    double length = std::sqrt(extrusion.x * extrusion.x + extrusion.y * extrusion.y +
                              extrusion.z * extrusion.z);
    // The negated test also catches NaN. Such vectors, and one straight up, leave the plane as the
    // drawing's own.
    if (!(length > 0) || !std::isfinite(length) ||
        (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0)) {
        return;
    }
    m_drawingPlane = false;
    m_normal = Unit(extrusion);
    bool nearWorldZ =
        std::fabs(m_normal.x) < ArbitraryAxisLimit && std::fabs(m_normal.y) < ArbitraryAxisLimit;
    // The chosen world axis is never parallel to the normal, so the cross product has a length to
    // divide by. Extrusion (0, 0, -1) gives x axis (-1, 0, 0) and y axis (0, 1, 0): x is mirrored.
    DxfVector3 world = nearWorldZ ? DxfVector3{0, 1, 0} : DxfVector3{0, 0, 1};
    m_axisX = Unit(Cross(world, m_normal));
    m_axisY = Unit(Cross(m_normal, m_axisX));
}

DxfPoint DxfObjectAxes::ToDrawing(double x, double y, double z) const {
    if (m_drawingPlane) {
        return {x, y};
    }
    return {x * m_axisX.x + y * m_axisY.x + z * m_normal.x,
            x * m_axisX.y + y * m_axisY.y + z * m_normal.y};
}

// In a tilted plane the result is foreshortened, so its length can be below 1.
DxfPoint DxfObjectAxes::Direction(double degrees) const {
    double r = degrees / DegreesPerRadian;
    return ToDrawing(std::cos(r), std::sin(r));
}

void SetArcFromConjugates(model::ArcTail& arc, DxfPoint centre, DxfPoint u, DxfPoint v,
                          double start, double sweep) {
    // The parameter t0 at which the point lies farthest from the centre gives the major axis.
    double t0 = 0.5 * std::atan2(2 * Dot(u, v), Dot(u, u) - Dot(v, v));
    double c = std::cos(t0);
    double s = std::sin(t0);
    DxfPoint major{u.x * c + v.x * s, u.y * c + v.y * s};
    DxfPoint minor{-u.x * s + v.x * c, -u.y * s + v.y * c};
    double t0Degrees = t0 * DegreesPerRadian;
    // Mirrored axes reverse the sense: u (-2, 0), v (0, 1), start 30, sweep 60 give rotation 180,
    // start -30, sweep -60.
    bool clockwise = major.x * minor.y - major.y * minor.x < 0;
    arc.cx = centre.x;
    arc.cy = centre.y;
    arc.ra = std::hypot(major.x, major.y);
    arc.rb = std::hypot(minor.x, minor.y);
    arc.rotation = DirectionDegrees(major);
    arc.start = clockwise ? t0Degrees - start : start - t0Degrees;
    arc.sweep = clockwise ? -sweep : sweep;
}

double DirectionDegrees(DxfPoint vector) {
    // With a negative zero, atan2 could return 180 here.
    if (vector.x == 0 && vector.y == 0) {
        return 0;
    }
    return std::atan2(vector.y, vector.x) * DegreesPerRadian;
}

} // namespace exchange
