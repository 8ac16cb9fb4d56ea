#pragma once
// Which part of an arc can reach the window. An arc of huge radius is stepped finely along its
// whole sweep, though only a sliver of it may cross the window (or none): the renderer skips
// the arc when its bounding box misses the window, and steps only through the parameter angles
// under which the window is seen from the arc's centre.

#include "engine/model/window_clip.h"

namespace display {

// An arc as the screen shows it: its centre in pixels, its radii in drawing units, turned by
// rotation degrees and scaled to pixels per axis. Parameter angle t gives the point
// (cx + (u cos r - v sin r) scaleX, cy + (u sin r + v cos r) scaleY), u = ra cos t, v = rb sin t.
struct ScreenArc {
    double cx = 0;
    double cy = 0;
    double ra = 0;
    double rb = 0;
    double rotation = 0; // degrees
    double scaleX = 1;
    double scaleY = 1;
};

// The parameter angles (degrees) of the arc's points that can lie in the window: every angle,
// or the range from `low` through `high` (less than half a turn, repeated every turn).
class ArcAngleRange {
public:
    // Every angle may be visible.
    ArcAngleRange() = default;
    ArcAngleRange(double low, double high) : m_all(false), m_low(low), m_high(high) {}

    bool All() const { return m_all; }
    // True when angle, or an angle within margin degrees of it, is in the range.
    bool Near(double angle, double margin) const;
    // The first angle from angle on (backwards: down from it) within margin degrees of the range;
    // angle itself when it is near already.
    double NextNear(double angle, double margin, bool backwards) const;

private:
    bool m_all = true;
    double m_low = 0;
    double m_high = 0;
};

// True when the arc's bounding box (of its full ellipse) meets the window.
bool ArcBoxMeetsWindow(const ScreenArc& arc, const model::WindowRect& window);

// True when the window lies wholly inside the arc's full ellipse, so that no point of the arc can
// reach it: a huge circle around the view is drawn as nothing, not stepped around its whole turn.
bool WindowInsideArc(const ScreenArc& arc, const model::WindowRect& window);

// The angles under which the window is seen from the arc's centre; every angle when the window
// holds the centre or the radii are degenerate.
ArcAngleRange VisibleArcAngles(const ScreenArc& arc, const model::WindowRect& window);

} // namespace display
