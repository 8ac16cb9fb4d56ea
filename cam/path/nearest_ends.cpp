#include "cam/path/nearest_ends.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cam {
namespace {

struct Grid {
    double x0 = 0;
    double y0 = 0;
    double cell = 1;
    int64_t columns = 1;
    int64_t rows = 1;
    std::vector<int32_t> first; // per cell, the first of its points in order; one more at the end
    std::vector<int32_t> order; // the point indices, cell by cell

    int64_t Column(double x) const { return Slot((x - x0) / cell, columns); }
    int64_t Row(double y) const { return Slot((y - y0) / cell, rows); }

    // Cells past either side (and points that are no number) go to the edge cells.
    static int64_t Slot(double at, int64_t count) {
        if (!(at > 0)) {
            return 0;
        }
        return at >= static_cast<double>(count) ? count - 1 : static_cast<int64_t>(at);
    }
};

Grid MakeGrid(std::span<const PlanePoint> points) {
    Grid grid;
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = x1;
    grid.x0 = std::numeric_limits<double>::infinity();
    grid.y0 = grid.x0;
    for (const PlanePoint& p : points) {
        grid.x0 = std::min(grid.x0, p.x);
        grid.y0 = std::min(grid.y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const double width = x1 - grid.x0;
    const double height = y1 - grid.y0;
    // About two points a cell over the box; a box without area gets one row or column.
    const double cells = std::max(1.0, static_cast<double>(points.size()) / 2);
    // A thin box gets cells no shorter than its length over the count, so that the cells never
    // outnumber the points by much.
    const double side = std::max({width, height, 1e-300});
    grid.cell = std::max(std::sqrt(width * height / cells), side / cells);
    if (std::isfinite(grid.cell) && grid.cell > 0) {
        grid.columns = Grid::Slot(width / grid.cell, static_cast<int64_t>(cells)) + 1;
        grid.rows = Grid::Slot(height / grid.cell, static_cast<int64_t>(cells)) + 1;
    }
    const auto cellCount = static_cast<size_t>(grid.columns * grid.rows);
    grid.first.assign(cellCount + 1, 0);
    std::vector<size_t> cellOf(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        cellOf[i] =
            static_cast<size_t>(grid.Row(points[i].y) * grid.columns + grid.Column(points[i].x));
        ++grid.first[cellOf[i] + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) {
        grid.first[c + 1] += grid.first[c];
    }
    grid.order.resize(points.size());
    std::vector<int32_t> next(grid.first.begin(), grid.first.end() - 1);
    for (size_t i = 0; i < points.size(); ++i) {
        grid.order[static_cast<size_t>(next[cellOf[i]]++)] = static_cast<int32_t>(i);
    }
    return grid;
}

struct Candidate {
    double distance;
    int32_t index;
};

} // namespace

std::vector<int32_t> NearestPoints(std::span<const PlanePoint> points, int k, bool skipPartner) {
    const auto count = static_cast<size_t>(k);
    std::vector<int32_t> nearest(points.size() * count, -1);
    if (points.empty() || k <= 0) {
        return nearest;
    }
    const Grid grid = MakeGrid(points);
    std::vector<Candidate> best;
    for (size_t i = 0; i < points.size(); ++i) {
        const PlanePoint p = points[i];
        const int64_t column = grid.Column(p.x);
        const int64_t row = grid.Row(p.y);
        best.clear();
        const auto consider = [&](int64_t c, int64_t r) {
            if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) {
                return;
            }
            const auto cell = static_cast<size_t>(r * grid.columns + c);
            // Once k points at no distance are found, no other can be nearer (a heap of one
            // point would otherwise cost a full scan per point).
            for (int32_t at = grid.first[cell];
                 at < grid.first[cell + 1] && !(best.size() == count && best.back().distance == 0);
                 ++at) {
                const int32_t j = grid.order[static_cast<size_t>(at)];
                if (static_cast<size_t>(j) == i ||
                    (skipPartner && static_cast<size_t>(j ^ 1) == i)) {
                    continue;
                }
                const double d = std::hypot(points[static_cast<size_t>(j)].x - p.x,
                                            points[static_cast<size_t>(j)].y - p.y);
                if (best.size() < count || d < best.back().distance) {
                    const auto place = std::upper_bound(
                        best.begin(), best.end(), d,
                        [](double value, const Candidate& c) { return value < c.distance; });
                    best.insert(place, {d, j});
                    if (best.size() > count) {
                        best.pop_back();
                    }
                }
            }
        };
        const int64_t rings = std::max(grid.columns, grid.rows);
        for (int64_t ring = 0; ring <= rings; ++ring) {
            // Every point of this ring and beyond lies at least (ring - 1) cells away.
            if (best.size() == count && best.back().distance < (ring - 1) * grid.cell) {
                break;
            }
            if (ring == 0) {
                consider(column, row);
                continue;
            }
            for (int64_t d = -ring; d <= ring; ++d) {
                consider(column + d, row - ring);
                consider(column + d, row + ring);
            }
            for (int64_t d = -ring + 1; d <= ring - 1; ++d) {
                consider(column - ring, row + d);
                consider(column + ring, row + d);
            }
        }
        for (size_t m = 0; m < best.size(); ++m) {
            nearest[i * count + m] = best[m].index;
        }
    }
    return nearest;
}

} // namespace cam
