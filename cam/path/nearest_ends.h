#pragma once
// The few nearest neighbours of every point of a set, found through a grid of cells that hold
// about two points each, so that the cut-order passes look at a handful of candidates per segment
// end instead of at every other end.

#include <cstdint>
#include <span>
#include <vector>

namespace cam {

struct PlanePoint {
    double x = 0;
    double y = 0;
};

// For each point i, the indices of its k nearest other points, nearest first, at i * k ...
// i * k + k - 1; -1 fills the places of a set with fewer than k + 1 points. Points whose index
// differs from i only in the lowest bit (the other end of the same segment) are left out when
// skipPartner is set.
std::vector<int32_t> NearestPoints(std::span<const PlanePoint> points, int k, bool skipPartner);

} // namespace cam
