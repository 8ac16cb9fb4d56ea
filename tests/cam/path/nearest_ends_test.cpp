/*
 * Holds a grid-based nearest-point search to the answer of an exhaustive scan over five point
 * sets. The scan gives the sorted distances from a point, and the search's flat index table is
 * then read rank by rank against them. Distances are compared instead of indices, because tied or
 * coincident points leave more than one right index.
 */
#include "cam/path/nearest_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace cam {
namespace {

// The distances of the k nearest other points by looking at every point.
std::vector<double> BruteDistances(const std::vector<PlanePoint>& points, size_t i, int k,
                                   bool skipPartner) {
    std::vector<double> distances;
    for (size_t j = 0; j < points.size(); ++j) {
        // Flipping the lowest bit pairs the points as 0-1, 2-3 and so on: for i = 5 the partner
        // left out is 4.
        if (j != i && !(skipPartner && (j ^ 1) == i)) {
            distances.push_back(std::hypot(points[j].x - points[i].x, points[j].y - points[i].y));
        }
    }
    std::sort(distances.begin(), distances.end());
    // Fewer than k candidates leave a shorter list, and its length tells the test where the -1
    // slots begin.
    distances.resize(std::min(distances.size(), static_cast<size_t>(k)));
    return distances;
}

// Spread, clustered, collinear and coincident sets, and one too small for k: the grid finds
// neighbours as near as the full scan does, nearest first, the partner left out when asked.
TEST(NearestPoints, MatchesAFullScan) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> spread(0.0, 1000.0);
    std::normal_distribution<double> cluster(0.0, 0.01);
    std::vector<std::vector<PlanePoint>> sets(5);
    for (int i = 0; i < 700; ++i) {
        sets[0].push_back({spread(random), spread(random)});
        sets[1].push_back({i < 350 ? cluster(random) : 900 + cluster(random), cluster(random)});
        sets[2].push_back({spread(random), 3.0});
        sets[3].push_back({2.0, 2.0});
    }
    // With the partner skipped, points 0 and 1 have one neighbour each, while point 2 keeps two
    // because its partner index 3 does not exist.
    sets[4] = {{0, 0}, {1, 0}, {5, 5}};
    for (size_t s = 0; s < sets.size(); ++s) {
        const std::vector<PlanePoint>& points = sets[s];
        for (const bool skipPartner : {false, true}) {
            constexpr int K = 6;
            const std::vector<int32_t> nearest = NearestPoints(points, K, skipPartner);
            // A point owns K slots even when its neighbours run out, so rank m of point i sits at
            // i * K + m.
            ASSERT_EQ(nearest.size(), points.size() * K);
            for (size_t i = 0; i < points.size(); ++i) {
                const std::vector<double> expected = BruteDistances(points, i, K, skipPartner);
                for (size_t m = 0; m < static_cast<size_t>(K); ++m) {
                    const int32_t j = nearest[i * K + m];
                    if (m >= expected.size()) {
                        EXPECT_EQ(j, -1) << s << " " << i;
                        continue;
                    }
                    ASSERT_GE(j, 0) << s << " " << i;
                    EXPECT_NE(static_cast<size_t>(j), i);
                    const auto& p = points[static_cast<size_t>(j)];
                    EXPECT_DOUBLE_EQ(std::hypot(p.x - points[i].x, p.y - points[i].y), expected[m])
                        << "set " << s << " point " << i << " rank " << m;
                }
            }
        }
    }
}

} // namespace
} // namespace cam
