#include "engine/model/arc_centre_from_radius.h"

#include <cmath>
#include <numbers>

#include "engine/model/geometry_kernel.h"
#include "platform/angle_units.h"

namespace model {
namespace {

using platform::RadiansPerDegree;
// A radius that misses half the chord by no more than this is taken as exactly half of it, so
// that a half circle whose ends were rounded still finds its centre on the chord.
constexpr double HalfChordTolerance = 1e-7;

} // namespace

double TriangleSignedArea(double ax, double ay, double bx, double by, double cx, double cy) {
    return ((cy - ay) * (bx - cx) + (ax - cx) * (by - cy)) / 2;
}

int ArcCentreFromRadius(double x1, double y1, double x2, double y2, double radius, int direction,
                        double& centreX, double& centreY) {
    double chord = 0;
    double angle = 0;
    if (model::VectorLengthAngle(x1, y1, x2, y2, chord, angle) != 0) {
        return 0;
    }
    double half = chord / 2;
    double reach = std::fabs(radius);
    if (!(reach >= half - HalfChordTolerance)) {
        return 0;
    }
    double offset = std::sqrt(std::fmax(0.0, reach * reach - half * half));
    if (!std::isfinite(offset)) {
        return 0;
    }
    double phi = angle * RadiansPerDegree;
    double midX = x1 + half * std::cos(phi);
    double midY = y1 + half * std::sin(phi);
    double leftX = midX - offset * std::sin(phi);
    double leftY = midY + offset * std::cos(phi);
    double rightX = midX + offset * std::sin(phi);
    double rightY = midY - offset * std::cos(phi);

    bool leftTurns = TriangleSignedArea(x1, y1, x2, y2, leftX, leftY) >= 0;
    bool positive = radius >= 0;
    bool takeRight = direction == ArcClockwise ? positive == leftTurns : positive != leftTurns;
    centreX = takeRight ? rightX : leftX;
    centreY = takeRight ? rightY : leftY;
    return 1;
}

} // namespace model
