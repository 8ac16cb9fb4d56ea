#pragma once
// Intersections of lines, circles and ellipses given as element records. Every branch works on
// the underlying infinite lines and complete ellipses; KeepPointsOnLine and KeepPointsOnArc then
// keep the points that lie on the elements themselves.

#include <array>
#include <cstdint>

#include "engine/model/element_record.h"
#include "engine/model/geometry_kernel.h"

namespace model {

inline constexpr int IntersectionCapacity = 8;

// The result of the intersection functions. Near-degenerate ellipse pairs can produce more
// points than the eight slots hold: the slots keep the first eight, `count` says how many are
// held and `found` how many the computation produced.
struct IntersectionPoints {
    int16_t count = 0;
    std::array<double, IntersectionCapacity> x{};
    std::array<double, IntersectionCapacity> y{};
    int16_t found = 0;
};

// The conic A x^2 + 2B xy + C y^2 + 2D x + 2E y + F = 0, and a line that is cut with it:
// y = m x + k (IntersectConicSlopeLine) or x = m y + k (IntersectConicSteepLine).
struct ConicCoefficients {
    double m = 0;
    double k = 0;
    double A = 0;
    double B = 0;
    double C = 0;
    double D = 0;
    double E = 0;
    double F = 0;
};

// All intersections of two elements (auxiliary elements count as lines; types other than
// lines and arcs give none). Returns the count held in `points`.
int IntersectElements(const ElementRecord& first, const ElementRecord& second,
                      IntersectionPoints& points);

// Keeps the points that lie on the line segment or within 0.001 of an end. The segment's range
// in x (or y) is tested only where its ends differ by axisSlack or more.
void KeepPointsOnLine(const ElementRecord& line, IntersectionPoints& points,
                      double axisSlack = DegenerateLength);
// Keeps the points whose angle lies within the arc's sweep, or within endSlack degrees of an end.
void KeepPointsOnArc(const ElementRecord& arc, IntersectionPoints& points,
                     double endSlack = SamePointDistance);

// The steps below are the parts IntersectElements is made of.

// The conic of an arc's complete ellipse, scaled so that A = 1.
ConicCoefficients ArcConic(const ArcTail& arc);
// Appends the points where the conic meets its line (two, one for a near tangent, or none).
void IntersectConicSlopeLine(const ConicCoefficients& conic, IntersectionPoints& points);
void IntersectConicSteepLine(const ConicCoefficients& conic, IntersectionPoints& points);
// Appends the common points of two conics, through a quartic in y (or in x).
void IntersectConics(ConicCoefficients first, ConicCoefficients second, IntersectionPoints& points);

} // namespace model
