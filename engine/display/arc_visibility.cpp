#include "engine/display/arc_visibility.h"

#include <algorithm>
#include <cmath>

#include "platform/angle_units.h"

namespace display {
namespace {

using platform::DegreesPerRadian;
using platform::RadiansPerDegree;

constexpr double FullTurn = 360;

// angle - from brought into [0, 360).
double TurnOffset(double angle, double from) {
    double offset = std::fmod(angle - from, FullTurn);
    return offset < 0 ? offset + FullTurn : offset;
}

} // namespace

bool ArcAngleRange::Near(double angle, double margin) const {
    return m_all || TurnOffset(angle, m_low - margin) <= m_high - m_low + 2 * margin;
}

double ArcAngleRange::NextNear(double angle, double margin, bool backwards) const {
    if (Near(angle, margin)) {
        return angle;
    }
    if (backwards) {
        return angle - TurnOffset(angle, m_high + margin);
    }
    return angle + TurnOffset(m_low - margin, angle);
}

bool ArcBoxMeetsWindow(const ScreenArc& arc, const model::WindowRect& window) {
    const double reach = std::max(std::fabs(arc.ra), std::fabs(arc.rb));
    const double reachX = reach * std::fabs(arc.scaleX);
    const double reachY = reach * std::fabs(arc.scaleY);
    return arc.cx + reachX >= window.x0 && arc.cx - reachX <= window.x1 &&
           arc.cy + reachY >= window.y0 && arc.cy - reachY <= window.y1;
}

bool WindowInsideArc(const ScreenArc& arc, const model::WindowRect& window) {
    if (!(std::fabs(arc.ra) > 0) || !(std::fabs(arc.rb) > 0) || !(std::fabs(arc.scaleX) > 0) ||
        !(std::fabs(arc.scaleY) > 0)) {
        return false;
    }
    const double c = std::cos(arc.rotation * RadiansPerDegree);
    const double s = std::sin(arc.rotation * RadiansPerDegree);
    // The ellipse's inside is convex: the window is in it when its four corners are, seen in the
    // frame where the ellipse is the unit circle (with a margin for the rounding of that frame).
    const double xs[] = {window.x0, window.x1, window.x1, window.x0};
    const double ys[] = {window.y0, window.y0, window.y1, window.y1};
    for (int i = 0; i < 4; ++i) {
        const double dx = (xs[i] - arc.cx) / arc.scaleX;
        const double dy = (ys[i] - arc.cy) / arc.scaleY;
        const double u = (dx * c + dy * s) / arc.ra;
        const double v = (dy * c - dx * s) / arc.rb;
        if (!(u * u + v * v < 1 - 1e-9)) {
            return false;
        }
    }
    return true;
}

ArcAngleRange VisibleArcAngles(const ScreenArc& arc, const model::WindowRect& window) {
    const bool holdsCentre =
        arc.cx >= window.x0 && arc.cx <= window.x1 && arc.cy >= window.y0 && arc.cy <= window.y1;
    if (holdsCentre || !(std::fabs(arc.ra) > 0) || !(std::fabs(arc.rb) > 0) ||
        !(std::fabs(arc.scaleX) > 0) || !(std::fabs(arc.scaleY) > 0)) {
        return {};
    }
    const double c = std::cos(arc.rotation * RadiansPerDegree);
    const double s = std::sin(arc.rotation * RadiansPerDegree);
    // The window seen in the frame where the ellipse is the unit circle: a convex shape without
    // the centre, so its angles span less than half a turn, from corner to corner.
    const double xs[] = {window.x0, window.x1, window.x1, window.x0};
    const double ys[] = {window.y0, window.y0, window.y1, window.y1};
    double first = 0;
    double low = 0;
    double high = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = (xs[i] - arc.cx) / arc.scaleX;
        const double dy = (ys[i] - arc.cy) / arc.scaleY;
        const double u = (dx * c + dy * s) / arc.ra;
        const double v = (dy * c - dx * s) / arc.rb;
        double angle = std::atan2(v, u) * DegreesPerRadian;
        if (i == 0) {
            first = low = high = angle;
            continue;
        }
        angle = first + std::remainder(angle - first, FullTurn);
        low = std::min(low, angle);
        high = std::max(high, angle);
    }
    return {low, high};
}

} // namespace display
