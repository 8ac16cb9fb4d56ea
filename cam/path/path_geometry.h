#pragma once
// Geometry of single path elements that offsetting and joining share: lengths, tangents, the
// intersections of two elements clipped to their extents, the join of two elements at their
// intersection and the parallel offset of one element. Lengths in drawing units, angles in
// degrees.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "engine/model/element_record.h"

namespace model {
struct IntersectionPoints;
}

namespace cam {

struct PathPoint {
    double x = 0;
    double y = 0;
};

// True when every value is a finite number.
inline bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), model::IsFiniteReal);
}

// The points where a line or an arc starts and ends; (0, 0) for other types.
PathPoint StartOf(const model::ElementRecord& record);
PathPoint EndOf(const model::ElementRecord& record);

// A line's length, an arc's length along its sweep (a full circle at 360 degrees or more); 0 for
// other types.
double ElementLength(const model::ElementRecord& record);
// The direction of travel at the start, in [0, 360).
double StartTangentAngle(const model::ElementRecord& record);
// The parameter angle in [0, 360) of the point (u, v) of an ellipse in its own axes with the
// radius rb along v; 0 when rb is not positive.
double EllipseAngleOfPoint(double u, double v, double rb);

// Keep the points that lie on the line (within 0.001 of it) or on the arc's sweep.
void ClipToLineExtent(const model::ElementRecord& line, model::IntersectionPoints& points);
void ClipToArcExtent(const model::ElementRecord& arc, model::IntersectionPoints& points);
// The intersection points of two elements that lie on both; 1 when there is any.
int IntersectOnBoth(const model::ElementRecord& a, const model::ElementRecord& b,
                    model::IntersectionPoints& points);

// Ends a at, and starts b at, their intersection: 0, or 3 when they do not intersect (both are
// then left as they were).
int JoinElements(model::ElementRecord& a, model::ElementRecord& b);
// Offsets one element by the distance to one side (1 left, else right) as OffsetPath does: 0, or
// 1 when the element is dropped (state 2) instead.
int OffsetOne(model::ElementRecord& record, double distance, int side);

} // namespace cam
