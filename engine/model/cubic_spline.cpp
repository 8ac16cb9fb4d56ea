/*
 * Fits a cubic spline through points in the plane, treating x and y as two separate functions of
 * the chord length. AddPoint collects the points, Solve computes the span lengths and the
 * second-derivative terms, and PointInSpan evaluates the curve from them. Points added after a
 * Solve need another Solve before they count.
 */
#include "engine/model/cubic_spline.h"

#include <algorithm>
#include <cmath>

namespace model {

namespace {

// Chords shorter than this are treated as repeated points.
constexpr double RepeatedPointDistance = 1e-12;

// Row i stands for sub[i] * x[i - 1] + diag[i] * x[i] + sup[i] * x[i + 1], so the three vectors
// have equal length.
struct TridiagonalRows {
    std::vector<double> sub;
    std::vector<double> diag;
    std::vector<double> sup;
};

// Thomas algorithm; the first sub and the last super entry are not used.
std::vector<double> SolveTridiagonal(const TridiagonalRows& rows, std::vector<double> rhs) {
    const size_t n = rhs.size();
    std::vector<double> diag = rows.diag;
    for (size_t i = 1; i < n; ++i) {
        // There is no pivoting. SolveSigma makes each diagonal twice the sum of its neighbours,
        // which keeps the divisors away from zero for positive span lengths.
        const double factor = rows.sub[i] / diag[i - 1];
        diag[i] -= factor * rows.sup[i - 1];
        rhs[i] -= factor * rhs[i - 1];
    }
    rhs[n - 1] /= diag[n - 1];
    for (size_t i = n - 1; i-- > 0;) {
        rhs[i] = (rhs[i] - rows.sup[i] * rhs[i + 1]) / diag[i];
    }
    return rhs;
}

// Tridiagonal rows with the two corner entries of a cyclic system: sub[0] stands in the last
// column of row 0 and sup[n - 1] in the first column of the last row. Sherman-Morrison for
// three or more rows; two rows fold the corners onto the off-diagonals.
std::vector<double> SolveCyclic(TridiagonalRows rows, const std::vector<double>& rhs) {
    const size_t n = rhs.size();
    if (n == 2) {
        // With two unknowns the previous and the next neighbour are the same one, so their factors
        // add up. Two spans of 0.5 give the rows (2, 1) and (1, 2) with determinant 3.
        const double a = rows.diag[0], b = rows.sup[0] + rows.sub[0];
        const double c = rows.sub[1] + rows.sup[1], d = rows.diag[1];
        const double det = a * d - b * c;
        return {(rhs[0] * d - b * rhs[1]) / det, (a * rhs[1] - c * rhs[0]) / det};
    }
    const double beta = rows.sub[0];
    const double alpha = rows.sup[n - 1];
    // Taken before diag[0] changes. The minus sign doubles diag[0] in the next step instead of
    // cancelling it.
    const double gamma = -rows.diag[0];
    rows.diag[0] -= gamma;
    rows.diag[n - 1] -= alpha * beta / gamma;
    std::vector<double> x = SolveTridiagonal(rows, rhs);
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = alpha;
    const std::vector<double> z = SolveTridiagonal(rows, u);
    const double fact = (x[0] + beta * x[n - 1] / gamma) / (1.0 + z[0] + beta * z[n - 1] / gamma);
    for (size_t i = 0; i < n; ++i) {
        x[i] -= fact * z[i];
    }
    return x;
}

// The second-derivative terms (second derivative / 6) of one coordinate.
std::vector<double> SolveSigma(const std::vector<double>& h, const std::vector<double>& v,
                               bool closed) {
    const size_t spans = h.size();
    std::vector<double> sigma(spans + 1, 0.0);
    auto slope = [&](size_t i) { return (v[i + 1] - v[i]) / h[i]; };
    if (closed) {
        TridiagonalRows rows;
        std::vector<double> rhs;
        for (size_t i = 0; i < spans; ++i) {
            const size_t prev = (i + spans - 1) % spans;
            rows.sub.push_back(h[prev]);
            rows.diag.push_back(2.0 * (h[prev] + h[i]));
            rows.sup.push_back(h[i]);
            rhs.push_back(slope(i) - slope(prev));
        }
        const std::vector<double> solved = SolveCyclic(rows, rhs);
        std::copy(solved.begin(), solved.end(), sigma.begin());
        // A closed curve takes its last point as the first one again, so both share one term. The
        // caller has to supply that repeated point; nothing here checks it.
        sigma[spans] = sigma[0];
        return sigma;
    }
    // A single span has no inner point to solve for, and SolveTridiagonal cannot take an empty
    // system. The zeros make the span a straight line.
    if (spans < 2) {
        return sigma;
    }
    TridiagonalRows rows;
    std::vector<double> rhs;
    // Only inner points get a row. The end terms stay 0, so an open curve has no curvature at its
    // ends.
    for (size_t i = 1; i < spans; ++i) {
        rows.sub.push_back(h[i - 1]);
        rows.diag.push_back(2.0 * (h[i - 1] + h[i]));
        rows.sup.push_back(h[i]);
        rhs.push_back(slope(i) - slope(i - 1));
    }
    const std::vector<double> solved = SolveTridiagonal(rows, rhs);
    std::copy(solved.begin(), solved.end(), sigma.begin() + 1);
    return sigma;
}

} // namespace

void SplineThroughPoints::AddPoint(double x, double y) {
    if (!m_x.empty() && std::hypot(x - m_x.back(), y - m_y.back()) <= RepeatedPointDistance) {
        // Records for each point given which kept point stands for it: A, A, B yields 0, 0, 1.
        // Dropping repeats avoids spans of length zero, by which SolveSigma would divide.
        m_keptOf.push_back(m_x.size() - 1);
        return;
    }
    m_keptOf.push_back(m_x.size());
    m_x.push_back(x);
    m_y.push_back(y);
}

bool SplineThroughPoints::Solve(bool closed) {
    if (m_x.size() < 2) {
        return false;
    }
    std::vector<double> t(m_x.size(), 0.0);
    for (size_t i = 1; i < m_x.size(); ++i) {
        t[i] = t[i - 1] + std::hypot(m_x[i] - m_x[i - 1], m_y[i] - m_y[i - 1]);
    }
    const double total = t.back();
    m_h.clear();
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        // Lengths are shares of the whole: (0, 0), (3, 4), (3, 14) have chords 5 and 10 and give
        // 1/3 and 2/3.
        m_h.push_back(t[i + 1] / total - t[i] / total);
    }
    m_sigmaX = SolveSigma(m_h, m_x, closed);
    m_sigmaY = SolveSigma(m_h, m_y, closed);
    return true;
}

// Needs a successful Solve and a span below the number of spans; neither is checked. Fraction 0
// gives the span's first point. At fraction 1 the sigma terms cancel, as -(2 s0 + s1) + 3 s0 + (s1
// - s0) = 0, which leaves the second point.
void SplineThroughPoints::PointInSpan(size_t span, double fraction, double& x, double& y) const {
    const double h = m_h[span];
    const double d = fraction * h;
    auto value = [&](const std::vector<double>& v, const std::vector<double>& s) {
        const double s0 = s[span], s1 = s[span + 1];
        return v[span] + d * ((v[span + 1] - v[span]) / h - h * (2.0 * s0 + s1) +
                              d * (3.0 * s0 + d * (s1 - s0) / h));
    };
    x = value(m_x, m_sigmaX);
    y = value(m_y, m_sigmaY);
}

} // namespace model
