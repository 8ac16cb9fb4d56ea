#pragma once
// Interpolating cubic splines through a point list, parameterised by chord length, with natural
// ends (open curves) or periodic conditions (closed curves). Used by the curve evaluator.

#include <cstddef>
#include <vector>

namespace model {

class SplineThroughPoints {
public:
    // A point equal to the previous one is merged with it: a zero chord has no parameter range
    // and would turn the whole spline into NaNs.
    void AddPoint(double x, double y);
    size_t PointCount() const { return m_keptOf.size(); }
    double LastX() const { return m_x.back(); }
    double LastY() const { return m_y.back(); }

    // Computes the parameters and second-derivative terms; false when fewer than two distinct
    // points were added. A closed spline expects its last point to repeat the first.
    bool Solve(bool closed);

    // The span that begins at added point i (duplicates share their predecessor's span).
    size_t SpanOfPoint(size_t i) const { return m_keptOf[i]; }
    // The point at `fraction` (0 ... 1) of the parameter range of a span.
    void PointInSpan(size_t span, double fraction, double& x, double& y) const;

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<size_t> m_keptOf;
    std::vector<double> m_h;
    std::vector<double> m_sigmaX;
    std::vector<double> m_sigmaY;
};

} // namespace model
