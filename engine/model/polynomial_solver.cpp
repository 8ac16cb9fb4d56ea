#include "engine/model/polynomial_solver.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace model {

namespace {

constexpr double NormaliseThreshold = 1e-16;
constexpr double QuadraticDiscriminantSlack = 0.001;
constexpr double ConvergedCorrection = 1e-7;
constexpr int MaxSweeps = 1000;

using Complex = std::complex<double>;

// Radius of the circle on which the simultaneous iteration starts, from the monic
// coefficients a[2 ... n]. When all of those are 0 the polynomial is z^(n-1) (z + a1), and
// a start circle of radius 0 would put every start value on the origin, where the iteration
// cannot move; the radius then comes from a1.
double StartRadius(const std::array<double, MaxPolynomialDegree + 1>& a, int n) {
    double largest = 0.0;
    for (int k = 2; k <= n; ++k) {
        largest = std::max(largest, std::pow(std::fabs(a[static_cast<size_t>(k)]), 1.0 / k));
    }
    if (largest == 0.0) {
        largest = std::fabs(a[1]);
    }
    return n * largest;
}

bool SolveQuadratic(const std::array<double, MaxPolynomialDegree + 1>& a, PolynomialRoots& roots) {
    double disc = a[1] * a[1] / 4.0 - a[0] * a[2];
    if (std::fabs(disc) < QuadraticDiscriminantSlack) {
        disc = std::fabs(disc);
    }
    if (disc < 0.0) {
        return false;
    }
    const double root = std::sqrt(disc);
    roots.re[0] = (root - a[1] / 2.0) / a[0];
    roots.re[1] = (-a[1] / 2.0 - root) / a[0];
    roots.im[0] = roots.im[1] = 0.0;
    return true;
}

// Durand-Kerner: every root is corrected in turn, each using the others as already corrected
// in the same sweep.
bool SolveSimultaneous(const std::array<double, MaxPolynomialDegree + 1>& a, int n,
                       PolynomialRoots& roots) {
    const double radius = StartRadius(a, n);
    std::array<Complex, MaxPolynomialDegree> z;
    for (int i = 0; i < n; ++i) {
        z[static_cast<size_t>(i)] = std::polar(radius, (2 * i + 1) * std::numbers::pi / n);
    }
    for (int sweep = 0; sweep < MaxSweeps; ++sweep) {
        bool converged = true;
        for (int j = 0; j < n; ++j) {
            const Complex zj = z[static_cast<size_t>(j)];
            Complex p = 1.0;
            for (int k = 1; k <= n; ++k) {
                p = p * zj + a[static_cast<size_t>(k)];
            }
            Complex q = 1.0;
            for (int k = 0; k < n; ++k) {
                if (k != j) {
                    q *= zj - z[static_cast<size_t>(k)];
                }
            }
            const Complex correction = std::norm(q) == 0.0 ? Complex{} : p / q;
            z[static_cast<size_t>(j)] -= correction;
            converged = converged && std::fabs(correction.real()) <= ConvergedCorrection &&
                        std::fabs(correction.imag()) <= ConvergedCorrection;
        }
        if (converged) {
            for (int i = 0; i < n; ++i) {
                roots.re[static_cast<size_t>(i)] = z[static_cast<size_t>(i)].real();
                roots.im[static_cast<size_t>(i)] = z[static_cast<size_t>(i)].imag();
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool SolvePolynomial(std::array<double, MaxPolynomialDegree + 1> coefficients, int degree,
                     PolynomialRoots& roots) {
    if (degree < 1 || degree > MaxPolynomialDegree) {
        return false;
    }
    auto& a = coefficients;
    if (std::fabs(a[0]) > NormaliseThreshold) {
        const double lead = a[0];
        for (int k = 0; k <= degree; ++k) {
            a[static_cast<size_t>(k)] /= lead;
        }
    }
    if (degree == 1) {
        roots.re[0] = -a[1] / a[0];
        roots.im[0] = 0.0;
        return true;
    }
    if (degree == 2) {
        return SolveQuadratic(a, roots);
    }
    return SolveSimultaneous(a, degree, roots);
}

} // namespace model
