#pragma once
// The marked-point table (the small crosses that commands put on the drawing) and the kernel
// operations that fill it with intersection points and split lines and arcs at its points.

#include <array>
#include <cstdint>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace model {

inline constexpr int MarkedPointCapacity = 200;

// How the marked points are joined on the screen.
enum class MarkedPointConnection : int16_t {
    Separate = 0,
    Polyline = 1,      // an open polyline through the points in order
    Quadrilateral = 2, // the first four points joined in order and closed after the fourth
};

struct MarkedPointTable {
    int16_t count = 0;
    MarkedPointConnection connection = MarkedPointConnection::Separate;
    std::array<int16_t, MarkedPointCapacity> types{};
    std::array<double, MarkedPointCapacity> x{};
    std::array<double, MarkedPointCapacity> y{};
};

// True when a table point lies within 0.001 of (x, y) in both x and y.
bool IsMarkedPoint(const MarkedPointTable& table, double x, double y);

// Appends the intersections that lie on both elements and are not in the table yet (only x and
// y are written; the type entries stay). 0, or 1 as soon as the table is full.
int MarkIntersectionPoints(const ElementRecord& first, const ElementRecord& second,
                           MarkedPointTable& table);

// Append the pieces of the line (or arc) between the table's points to `list` (the current
// element list), skipping pieces of 0.001 or less. The line split sorts the table's points by
// their distance from the line's start; the type entries stay where they are.
void SplitLineAtMarkedPoints(const ElementRecord& line, MarkedPointTable& table, ElementList& list);
void SplitArcAtMarkedPoints(const ElementRecord& arc, const MarkedPointTable& table,
                            ElementList& list);

} // namespace model
