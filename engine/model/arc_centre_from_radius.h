#pragma once
// The centre of a circular arc given by its two ends, a radius and a direction, as NC programs
// and Gerber files state arcs with an R word.

namespace model {

// Directions as the G codes that name them.
constexpr int ArcClockwise = 2;
constexpr int ArcCounterClockwise = 3;

// Twice-halved cross product: positive when a, b, c turn counter-clockwise.
double TriangleSignedArea(double ax, double ay, double bx, double by, double cx, double cy);

// The centre at the distance |radius| from (x1, y1) and (x2, y2): for a radius of 0 or more the
// one that makes the arc from the first point to the second in the given direction at most a
// half circle (right of the chord for clockwise, left for counter-clockwise), for a negative
// radius the other one. 1 with the centre written; 0 with nothing written when the two points
// are closer than 1e-7 or the radius is shorter than half the chord, so that no centre exists.
int ArcCentreFromRadius(double x1, double y1, double x2, double y2, double radius, int direction,
                        double& centreX, double& centreY);

} // namespace model
