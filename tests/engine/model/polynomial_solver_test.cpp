/*
 * Checks SolvePolynomial for degrees 1 to 4, for complex roots and for the inputs it refuses.
 * Coefficients go in with the highest power first, and a degree n uses the first n + 1 of the
 * five. The roots come back as parallel re and im arrays, of which the first n entries count.
 */
#include "engine/model/polynomial_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using model::PolynomialRoots;
using model::SolvePolynomial;

namespace {

// Sorting frees the comparison from the order in which the solver finds the roots; entries past n
// are left out.
std::vector<double> SortedRealParts(const PolynomialRoots& roots, int n) {
    std::vector<double> re(roots.re.begin(), roots.re.begin() + n);
    std::sort(re.begin(), re.end());
    return re;
}

} // namespace

TEST(SolvePolynomial, FindsTheRootsOfEachDegree) {
    struct Case {
        const char* name;
        std::array<double, 5> coefficients;
        int degree;
        std::vector<double> roots;
    };
    // The rows that are not monic are multiples of others, so they must give the same roots: 2,
    // -10, 12 is twice 1, -5, 6.
    const Case cases[] = {
        {"linear", {2, -3, 0, 0, 0}, 1, {1.5}},
        {"quadratic", {1, -5, 6, 0, 0}, 2, {2, 3}},
        {"quadratic not monic", {2, -10, 12, 0, 0}, 2, {2, 3}},
        {"cubic", {1, -6, 11, -6, 0}, 3, {1, 2, 3}},
        {"quartic", {1, -10, 35, -50, 24}, 4, {1, 2, 3, 4}},
        {"quartic not monic", {-3, 30, -105, 150, -72}, 4, {1, 2, 3, 4}},
        {"quartic with spread roots", {1, 38.5, -2117.5, 7043, 64260}, 4, {-70, -4, 8.5, 27}},
        // Only a1 is non-zero below the lead: z^2 (z + 2).
        {"cubic with a double root at zero", {1, 2, 0, 0, 0}, 3, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolynomialRoots roots;
        ASSERT_TRUE(SolvePolynomial(c.coefficients, c.degree, roots));
        const std::vector<double> re = SortedRealParts(roots, c.degree);
        for (int i = 0; i < c.degree; ++i) {
            EXPECT_NEAR(re[static_cast<size_t>(i)], c.roots[static_cast<size_t>(i)], 1e-6);
            EXPECT_NEAR(roots.im[static_cast<size_t>(i)], 0.0, 1e-6);
        }
    }
}

TEST(SolvePolynomial, GivesComplexRootsOfHigherDegrees) {
    // (z^2 + 1)(z - 2): roots i, -i and 2.
    PolynomialRoots roots;
    ASSERT_TRUE(SolvePolynomial({1, -2, 1, -2, 0}, 3, roots));
    int complex = 0;
    for (int i = 0; i < 3; ++i) {
        // The imaginary parts are 1, -1 and 0, so 0.5 separates the pair from the real root
        // wherever each one is stored.
        if (std::fabs(roots.im[static_cast<size_t>(i)]) > 0.5) {
            ++complex;
            EXPECT_NEAR(roots.re[static_cast<size_t>(i)], 0.0, 1e-7);
            EXPECT_NEAR(std::fabs(roots.im[static_cast<size_t>(i)]), 1.0, 1e-7);
        } else {
            EXPECT_NEAR(roots.re[static_cast<size_t>(i)], 2.0, 1e-7);
        }
    }
    // Without this count, three real roots of 2 would pass the loop.
    EXPECT_EQ(complex, 2);
}

TEST(SolvePolynomial, FailsWithoutRealAnswer) {
    PolynomialRoots roots;
    // Refused are a constant, a quadratic with roots i and -i, and a degree that needs more than
    // five coefficients. A cubic with the same complex pair succeeds above.
    EXPECT_FALSE(SolvePolynomial({5, 0, 0, 0, 0}, 0, roots));
    EXPECT_FALSE(SolvePolynomial({1, 0, 1, 0, 0}, 2, roots));
    EXPECT_FALSE(SolvePolynomial({1, 0, 0, 0, 0}, 5, roots));
}

TEST(SolvePolynomial, NearlyTouchingQuadraticCountsAsTouching) {
    // Discriminant -0.0004 lies within the 0.001 of slack and is taken as +0.0004.
    PolynomialRoots roots;
    // Half of -2 squared is 1, and 1 - 1.0004 = -0.0004. The root of 0.0004 is 0.02, which gives
    // 1.02 and 0.98, larger root first.
    ASSERT_TRUE(SolvePolynomial({1, -2, 1.0004, 0, 0}, 2, roots));
    EXPECT_NEAR(roots.re[0], 1.02, 1e-12);
    EXPECT_NEAR(roots.re[1], 0.98, 1e-12);
}
