/*
 * Finds the common points of lines, circles and ellipses and afterwards trims them to the drawn
 * elements. IntersectElements empties the result and picks a branch by element type; the steps it
 * calls append through AddPoint and rely on that reset. A pair of lines is solved directly, while
 * a line with an arc, or two circles, becomes one conic cut by one line. Other ellipse pairs go
 * through a quartic whose real roots each give an axis-parallel line to cut with both conics.
 * KeepPointsOnLine and KeepPointsOnArc are separate later steps that compact the point list in
 * place.
 */
#include "engine/model/intersections.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "engine/model/geometry_kernel.h"
#include "engine/model/polynomial_solver.h"
#include "platform/angle_units.h"

namespace model {

namespace {

constexpr double RealRootSlack = 0.001;
constexpr double NoSweep = 1e-16;

// Polynomials of degree 4 at most, lowest power first.
using Polynomial = std::array<double, MaxPolynomialDegree + 1>;

Polynomial Multiply(const Polynomial& p, const Polynomial& q) {
    Polynomial product{};
    for (size_t i = 0; i < p.size(); ++i) {
        for (size_t j = 0; i + j < product.size(); ++j) {
            product[i + j] += p[i] * q[j];
        }
    }
    return product;
}

Polynomial Combine(std::initializer_list<std::pair<double, Polynomial>> terms) {
    Polynomial sum{};
    for (const auto& [factor, p] : terms) {
        for (size_t i = 0; i < sum.size(); ++i) {
            sum[i] += factor * p[i];
        }
    }
    return sum;
}

// Only finite points are kept; a point beyond the slots is counted but not stored.
void AddPoint(IntersectionPoints& points, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    ++points.found;
    if (points.count < IntersectionCapacity) {
        points.x[static_cast<size_t>(points.count)] = x;
        points.y[static_cast<size_t>(points.count)] = y;
        ++points.count;
    }
}

bool IsLineType(ElementType type) {
    return type == ElementType::Line || type == ElementType::Auxiliary;
}

struct LineEquation {
    double a;
    double b;
    double c;
};

LineEquation LineThrough(const LineTail& line) {
    const double a = line.y2 - line.y1;
    const double b = -(line.x2 - line.x1);
    return {a, b, -(a * line.x1 + b * line.y1)};
}

void SolveLinePair(const LineEquation& p, const LineEquation& q, IntersectionPoints& points) {
    const double det = p.a * q.b - p.b * q.a;
    // The determinant is the cross product of the two direction vectors, near zero for parallel
    // lines. Writing the test negated makes a NaN determinant return as well.
    if (!(std::fabs(det) >= DegenerateLength)) {
        return;
    }
    AddPoint(points, (p.b * q.c - q.b * p.c) / det, (q.a * p.c - p.a * q.c) / det);
}

bool IsVertical(const LineTail& line) {
    return std::fabs(line.x1 - line.x2) < AxisParallelSlack;
}
bool IsHorizontal(const LineTail& line) {
    return std::fabs(line.y1 - line.y2) < AxisParallelSlack;
}

// Axis-parallel lines give their own coordinate exactly, free of the solver's rounding.
void SnapToAxisLine(const LineTail& line, IntersectionPoints& points, int slots) {
    for (int i = 0; i < slots && i < points.count; ++i) {
        if (IsVertical(line)) {
            points.x[static_cast<size_t>(i)] = line.x1;
        }
        if (IsHorizontal(line)) {
            points.y[static_cast<size_t>(i)] = line.y1;
        }
    }
}

void IntersectLines(const LineTail& first, const LineTail& second, IntersectionPoints& points) {
    SolveLinePair(LineThrough(first), LineThrough(second), points);
    if (points.count == 0) {
        return;
    }
    if (IsVertical(first)) {
        points.x[0] = first.x1;
    }
    if (IsVertical(second)) {
        points.x[0] = second.x1;
    }
    if (IsHorizontal(first)) {
        points.y[0] = first.y1;
    }
    if (IsHorizontal(second)) {
        points.y[0] = second.y1;
    }
}

void IntersectLineConic(const LineTail& line, const ArcTail& arc, IntersectionPoints& points) {
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    if (!(std::fabs(arc.ra) >= DegenerateLength) || !(std::fabs(arc.rb) >= DegenerateLength) ||
        (std::fabs(dx) < DegenerateLength && std::fabs(dy) < DegenerateLength)) {
        return;
    }
    ConicCoefficients conic = ArcConic(arc);
    // Dividing by the larger difference keeps |m| at 1 or less and never divides by a negligible
    // length. From (0, 0) to (1, 4) the steep form x = 0.25 y + 0 is used.
    if (std::fabs(dy) >= std::fabs(dx)) {
        conic.m = dx / dy;
        conic.k = line.x1 - conic.m * line.y1;
        IntersectConicSteepLine(conic, points);
    } else {
        conic.m = dy / dx;
        conic.k = line.y1 - conic.m * line.x1;
        IntersectConicSlopeLine(conic, points);
    }
    SnapToAxisLine(line, points, 2);
}

// The common chord of two circles, cut with the larger circle.
void IntersectCircles(const ArcTail& first, const ArcTail& second, IntersectionPoints& points) {
    const double dx = second.cx - first.cx;
    const double dy = second.cy - first.cy;
    if (std::fabs(dx) < DegenerateLength && std::fabs(dy) < DegenerateLength) {
        return;
    }
    ConicCoefficients conic = ArcConic(first.ra > second.ra ? first : second);
    const double sumX = second.cx + first.cx;
    const double sumY = second.cy + first.cy;
    const double radii = second.ra * second.ra - first.ra * first.ra;
    // Subtracting the two circle equations removes the squares and leaves 2 dx x + 2 dy y = sumX
    // dx + sumY dy - radii, which is solved for x or y by the larger centre difference. Radii 5
    // around (0, 0) and (6, 0) give m = 0, k = 3 and the points (3, 4) and (3, -4).
    if (std::fabs(dx) > std::fabs(dy)) {
        conic.m = -dy / dx;
        conic.k = (sumX + (sumY * dy - radii) / dx) / 2.0;
        IntersectConicSteepLine(conic, points);
    } else {
        conic.m = -dx / dy;
        conic.k = (sumY + (sumX * dx - radii) / dy) / 2.0;
        IntersectConicSlopeLine(conic, points);
    }
}

void IntersectEllipses(const ArcTail& first, const ArcTail& second, IntersectionPoints& points) {
    for (const ArcTail* arc : {&first, &second}) {
        if (!(std::fabs(arc->ra) >= DegenerateLength) ||
            !(std::fabs(arc->rb) >= DegenerateLength)) {
            return;
        }
    }
    IntersectConics(ArcConic(first), ArcConic(second), points);
}

void DivideConic(ConicCoefficients& c, double divisor) {
    c.A /= divisor;
    c.B /= divisor;
    c.C /= divisor;
    c.D /= divisor;
    c.E /= divisor;
    c.F /= divisor;
}

// The conic with the roles of x and y exchanged, so that one piece of code serves both axes.
ConicCoefficients SwapAxes(const ConicCoefficients& c) {
    // A trades with C and D with E, while B and F are symmetric in x and y. The unchanged m and k
    // now read as y = m x + k.
    return {c.m, c.k, c.C, c.B, c.A, c.E, c.D, c.F};
}

// Stores a point found with the axes exchanged (swapped) or not.
void AddAxisPoint(IntersectionPoints& points, bool swapped, double u, double v) {
    if (swapped) {
        AddPoint(points, v, u);
    } else {
        AddPoint(points, u, v);
    }
}

// The conic cut with y = m x + k.
void IntersectConicLine(const ConicCoefficients& c, bool swapped, IntersectionPoints& points) {
    // Putting the line into the conic leaves a x^2 + 2 h x + rest = 0, and g is a quarter of its
    // discriminant. The circle x^2 + y^2 - 25 = 0 with y = 3 gives h = 0, a = 1, g = 16, hence x =
    // 4 and x = -4.
    const double h = (c.k * c.C + c.E) * c.m + c.k * c.B + c.D;
    const double a = c.m * (c.C * c.m + 2.0 * c.B) + c.A;
    double g = h * h - a * (c.k * (c.k * c.C + 2.0 * c.E) + c.F);
    // Near a tangent, rounding can push g slightly below zero; taking its size keeps the touching
    // point, and the test further down then adds it once instead of twice.
    if (std::fabs(g) < DegenerateLength) {
        g = std::fabs(g);
    }
    if (!(g >= 0.0)) {
        return;
    }
    const double first = (std::sqrt(g) - h) / a;
    AddAxisPoint(points, swapped, first, c.m * first + c.k);
    if (g >= DegenerateLength) {
        const double second = (-h - std::sqrt(g)) / a;
        AddAxisPoint(points, swapped, second, c.m * second + c.k);
    }
}

// Eliminating x between the two conics (each scaled to A = 1) leaves a quartic in y.
Polynomial QuarticInY(const ConicCoefficients& c1, const ConicCoefficients& c2) {
    // The difference of the conics is 2 l(y) x + n(y) = 0, because equal A cancels x^2.
    // Substituting x = -n / (2 l) in the first conic and multiplying by l^2 gives the four terms
    // below. No division by l remains, so conics with l = 0 still give a quartic, n^2 / 4, whose
    // roots come in equal pairs.
    const Polynomial n{c1.F - c2.F, 2.0 * (c1.E - c2.E), c1.C - c2.C, 0, 0};
    const Polynomial l{c1.D - c2.D, c1.B - c2.B, 0, 0, 0};
    const Polynomial y{0, 1, 0, 0, 0};
    const Polynomial rest{c1.F, 2.0 * c1.E, c1.C, 0, 0};
    const Polynomial nl = Multiply(n, l);
    return Combine({{c1.A / 4.0, Multiply(n, n)},
                    {-c1.B, Multiply(y, nl)},
                    {1.0, Multiply(rest, Multiply(l, l))},
                    {-c1.D, nl}});
}

// Solves the quartic after dropping negligible leading terms; the number of roots, 0 when the
// solver fails.
int SolveQuartic(const Polynomial& lowestFirst, PolynomialRoots& roots) {
    std::array<double, MaxPolynomialDegree + 1> highestFirst{};
    int degree = MaxPolynomialDegree;
    int lead = MaxPolynomialDegree;
    while (degree > 0 && std::fabs(lowestFirst[static_cast<size_t>(lead)]) < DegenerateLength) {
        --lead;
        --degree;
    }
    for (int i = 0; i <= degree; ++i) {
        highestFirst[static_cast<size_t>(i)] = lowestFirst[static_cast<size_t>(lead - i)];
    }
    return SolvePolynomial(highestFirst, degree, roots) ? degree : 0;
}

bool IsReal(const PolynomialRoots& roots, int i) {
    return std::fabs(roots.im[static_cast<size_t>(i)]) < RealRootSlack;
}

// Of two real roots closer than 0.001, the one nearer to being complex is dropped.
void DropDuplicateRoots(PolynomialRoots& roots, int count) {
    // A root kept twice would make IntersectConics cut the same line twice and report its points
    // twice; one cut already yields both points on that line.
    for (int i = 0; i < count; ++i) {
        if (!IsReal(roots, i)) {
            continue;
        }
        for (int j = i + 1; j < count; ++j) {
            if (!IsReal(roots, j) ||
                !(std::fabs(roots.re[static_cast<size_t>(i)] - roots.re[static_cast<size_t>(j)]) <
                  RealRootSlack)) {
                continue;
            }
            const bool dropI = std::fabs(roots.im[static_cast<size_t>(i)]) >
                               std::fabs(roots.im[static_cast<size_t>(j)]);
            // An imaginary part of exactly RealRootSlack fails the strict test in IsReal, which
            // marks the root as dropped without moving the others. With equal imaginary parts the
            // later root goes, so of 2.0000 and 2.0004 the second is removed.
            roots.im[static_cast<size_t>(dropI ? i : j)] = RealRootSlack;
            break;
        }
    }
}

} // namespace

// Builds the axis-aligned ellipse equation turned by rotation (in degrees) and moved to the
// centre; both radii must be nonzero. With radii 2 and 1 at the origin, unrotated, A = 0.25, C = 1
// and F = -1 scale to x^2 + 4 y^2 - 4 = 0. The sweep plays no part, and m and k stay 0 for the
// caller to fill.
ConicCoefficients ArcConic(const ArcTail& arc) {
    const double theta = arc.rotation * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double ra2 = arc.ra * arc.ra;
    const double rb2 = arc.rb * arc.rb;
    ConicCoefficients conic;
    conic.A = c * c / ra2 + s * s / rb2;
    conic.B = s * c / ra2 - s * c / rb2;
    conic.C = s * s / ra2 + c * c / rb2;
    conic.D = -(conic.A * arc.cx + conic.B * arc.cy);
    conic.E = -(conic.C * arc.cy + conic.B * arc.cx);
    conic.F =
        arc.cy * (conic.C * arc.cy + 2.0 * conic.B * arc.cx) + conic.A * arc.cx * arc.cx - 1.0;
    DivideConic(conic, conic.A);
    return conic;
}

void IntersectConicSlopeLine(const ConicCoefficients& c, IntersectionPoints& points) {
    IntersectConicLine(c, false, points);
}

void IntersectConicSteepLine(const ConicCoefficients& c, IntersectionPoints& points) {
    IntersectConicLine(SwapAxes(c), true, points);
}

void IntersectConics(ConicCoefficients first, ConicCoefficients second,
                     IntersectionPoints& points) {
    // The variable to be eliminated needs a square term in both conics, since each is divided by
    // that coefficient. x is preferred; y is the fallback.
    const bool inY =
        std::fabs(first.A) >= DegenerateLength && std::fabs(second.A) >= DegenerateLength;
    const bool inX =
        !inY && std::fabs(first.C) >= DegenerateLength && std::fabs(second.C) >= DegenerateLength;
    if (!inY && !inX) {
        return;
    }
    // Solving in x is solving in y with the axes exchanged.
    if (inX) {
        first = SwapAxes(first);
        second = SwapAxes(second);
    }
    DivideConic(first, first.A);
    DivideConic(second, second.A);
    PolynomialRoots roots;
    const int count = SolveQuartic(QuarticInY(first, second), roots);
    DropDuplicateRoots(roots, count);
    for (int i = 0; i < count; ++i) {
        if (!IsReal(roots, i)) {
            continue;
        }
        // Each real root fixes one coordinate, so both conics are cut with the level line y = root
        // in the working axes. The swapped flag stays false here; AddAxisPoint undoes the exchange
        // once, when the point is stored.
        first.m = second.m = 0.0;
        first.k = second.k = roots.re[static_cast<size_t>(i)];
        IntersectionPoints onFirst, onSecond;
        IntersectConicLine(first, false, onFirst);
        IntersectConicLine(second, false, onSecond);
        for (int p = 0; p < onFirst.count; ++p) {
            for (int q = 0; q < onSecond.count; ++q) {
                // A root only says that a common point may lie at this height; the pair counts
                // only if both conics have the same x there. For x^2 + 4 y^2 = 4 and x^2 + y^2 / 4
                // = 1 the root y = 0.894 gives x = 0.894 and -0.894 on both, so two points are
                // added.
                if (std::fabs(onFirst.x[static_cast<size_t>(p)] -
                              onSecond.x[static_cast<size_t>(q)]) < SamePointDistance) {
                    AddAxisPoint(points, inX, onFirst.x[static_cast<size_t>(p)],
                                 onFirst.y[static_cast<size_t>(p)]);
                }
            }
        }
    }
}

int IntersectElements(const ElementRecord& first, const ElementRecord& second,
                      IntersectionPoints& points) {
    points = IntersectionPoints{};
    const bool firstLine = IsLineType(first.type);
    const bool secondLine = IsLineType(second.type);
    const bool firstArc = first.type == ElementType::Arc;
    const bool secondArc = second.type == ElementType::Arc;
    if (firstLine && secondLine) {
        IntersectLines(first.line, second.line, points);
    } else if (firstLine && secondArc) {
        IntersectLineConic(first.line, second.arc, points);
    } else if (firstArc && secondLine) {
        IntersectLineConic(second.line, first.arc, points);
    } else if (firstArc && secondArc) {
        if (first.arc.ra == first.arc.rb && second.arc.ra == second.arc.rb) {
            IntersectCircles(first.arc, second.arc, points);
        } else {
            IntersectEllipses(first.arc, second.arc, points);
        }
    }
    return points.count;
}

void KeepPointsOnLine(const ElementRecord& record, IntersectionPoints& points, double axisSlack) {
    const LineTail& line = record.line;
    // A horizontal line from (0, 5) to (10, 5) is tested in x only, so rounding in the point's y
    // cannot reject it.
    const bool testX = std::fabs(line.x1 - line.x2) >= axisSlack;
    const bool testY = std::fabs(line.y1 - line.y2) >= axisSlack;
    auto within = [](double v, double a, double b) {
        return v >= std::min(a, b) && v <= std::max(a, b);
    };
    auto nearPoint = [](double x, double y, double px, double py) {
        return std::fabs(x - px) < SamePointDistance && std::fabs(y - py) < SamePointDistance;
    };
    int kept = 0;
    for (int i = 0; i < points.count; ++i) {
        const double x = points.x[static_cast<size_t>(i)];
        const double y = points.y[static_cast<size_t>(i)];
        const bool onSegment =
            (!testX || within(x, line.x1, line.x2)) && (!testY || within(y, line.y1, line.y2));
        if (onSegment || nearPoint(x, y, line.x1, line.y1) || nearPoint(x, y, line.x2, line.y2)) {
            // kept never runs ahead of i, so writing in place cannot overwrite a point still to be
            // read. found keeps its old value.
            points.x[static_cast<size_t>(kept)] = x;
            points.y[static_cast<size_t>(kept)] = y;
            ++kept;
        }
    }
    points.count = static_cast<int16_t>(kept);
}

void KeepPointsOnArc(const ElementRecord& record, IntersectionPoints& points, double endSlack) {
    const ArcTail& arc = record.arc;
    if (std::fabs(arc.sweep) >= platform::FullTurnDegrees) {
        return;
    }
    if (!(std::fabs(arc.sweep) >= NoSweep)) {
        points.count = 0;
        return;
    }
    double s = arc.start;
    double e = arc.start + arc.sweep;
    // A negative sweep is turned round so that the arc runs from s up to e by rising angle.
    if (arc.sweep < 0.0) {
        std::swap(s, e);
    }
    s = NormalizeDegrees(s);
    e = NormalizeDegrees(e);
    // An end at the seam is read as 360, so an arc from 270 with sweep 90 keeps s < e.
    if (std::fabs(e) < SamePointDistance) {
        e = platform::FullTurnDegrees;
    }
    const bool plain = s < e;
    // Angles near an end, also across the 0/360 seam, count as on the arc.
    auto nearAngle = [endSlack](double o, double end) {
        const double d = std::fabs(o - end);
        return d < endSlack || d > platform::FullTurnDegrees - endSlack;
    };
    int kept = 0;
    for (int i = 0; i < points.count; ++i) {
        const double x = points.x[static_cast<size_t>(i)];
        const double y = points.y[static_cast<size_t>(i)];
        const double o = AngleOnArc(record, x, y);
        // An arc across the seam wraps: start 350 and sweep 20 give s = 350 and e = 10, so 355 and
        // 5 pass and 100 does not.
        const bool inside = plain ? (s <= o && o <= e) : (o < e || o > s);
        if (nearAngle(o, s) || nearAngle(o, e) || inside) {
            points.x[static_cast<size_t>(kept)] = x;
            points.y[static_cast<size_t>(kept)] = y;
            ++kept;
        }
    }
    points.count = static_cast<int16_t>(kept);
}

} // namespace model
