#pragma once
// Roots of the polynomials (degree 4 at most) that the ellipse intersections lead to.

#include <array>

namespace model {

inline constexpr int MaxPolynomialDegree = 4;

struct PolynomialRoots {
    std::array<double, MaxPolynomialDegree> re{};
    std::array<double, MaxPolynomialDegree> im{};
};

// coefficients[0 ... degree], highest power first; degree 1 to 4. Fills `degree` roots (real
// and imaginary parts). False for degree 0 (or out of range), a negative quadratic
// discriminant, or no convergence of the simultaneous iteration within 1000 sweeps.
bool SolvePolynomial(std::array<double, MaxPolynomialDegree + 1> coefficients, int degree,
                     PolynomialRoots& roots);

} // namespace model
