#pragma once
// Two-dimensional computations on element records and points that editing, snapping, drawing,
// text layout, CAM output and the importers share: feet of perpendiculars, vector lengths and
// directions, circles through three points, angles and points on elliptic arcs, and the
// inside-rectangle test of window selection. Values are drawing units; angles are degrees.
// Results follow the kernel's convention: 0 done, 1 degenerate input; nothing throws.

#include "engine/model/element_record.h"
#include "engine/model/window_clip.h"

namespace model {

// Tolerances shared by the kernel.
inline constexpr double DegenerateLength = 1e-7;   // lengths and determinants below are degenerate
inline constexpr double SamePointDistance = 0.001; // closer in both x and y: one point
inline constexpr double AxisParallelSlack = 1e-10; // horizontal and vertical lines

// A line (x1, y1)-(x2, y2), a point (px, py), and the foot (fx, fy) written back.
struct PerpendicularFootRecord {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double px = 0;
    double py = 0;
    double fx = 0;
    double fy = 0;
};

// Three points and the arc through them; only the arc's centre, radii, start, sweep and
// rotation are written, its other fields stay as the caller set them.
struct ThreePointArcRecord {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double x3 = 0;
    double y3 = 0;
    ElementRecord arc;
};

// The foot of the perpendicular from the point on the infinite line; 1 when the line is
// degenerate.
int PerpendicularFoot(PerpendicularFootRecord& record);

// Length (always written) and direction in [0, 360) of the vector (x0, y0)->(x1, y1); 1 with
// angle 0 when the length is below 1e-7.
int VectorLengthAngle(double x0, double y0, double x1, double y1, double& length, double& angle);

// The circle through three points as an arc from the first point through the second to the
// third (negative sweep for clockwise); 1 when the points are collinear or two coincide.
int CircleFrom3Points(ThreePointArcRecord& record);
// The same for three points given one by one: the arc's centre, radii, start and sweep go into
// arc, its other fields stay as they were; 1 (arc untouched) when there is no circle.
int CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                      ArcTail& arc);

// The point of an arc record at parameter angle t (degrees).
void ArcPointAt(const ArcTail& arc, double t, double& x, double& y);

// The parameter angle in [0, 360) of the arc's ray through (x, y); 0 for records that are not
// arcs or have a zero radius.
double AngleOnArc(const ElementRecord& arc, double x, double y);

// The points at the start angle and at start + sweep.
void ArcEndPoints(const ElementRecord& arc, double& xs, double& ys, double& xe, double& ye);

// 1 when the element lies inside the rectangle (borders included), judged by its two ends
// pulled 0.001 inwards; auxiliary elements and texts give 0. A bitmap is inside when both
// corners of its placement rectangle are; other types give 0.
int IsElementInsideRect(const ElementRecord& element, const WindowRect& rect);

// An angle in degrees brought into [0, 360).
double NormalizeDegrees(double angle);

} // namespace model
