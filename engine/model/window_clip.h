#pragma once
// Outcode tests and clipping of line records against an axis-parallel window. Points on the
// border count as inside.

#include "engine/model/element_record.h"

namespace model {

struct WindowRect {
    double x0 = 0; // xmin
    double y0 = 0; // ymin
    double x1 = 0; // xmax
    double y1 = 0; // ymax
};

// Outcode of a point: 1 left, 2 right, 4 below, 8 above, combined.
int PointOutcode(const WindowRect& window, double x, double y);

// 0 both ends inside, 2 both ends beyond one common side, 1 otherwise (crossing or undecided).
int ClassifyLineInWindow(const WindowRect& window, const ElementRecord& line);

// Cuts the line record to the window in place: 0 unchanged, 1 clipped, 2 wholly outside (the
// record may then already be partly moved).
int ClipLineToWindow(const WindowRect& window, ElementRecord& line);

// A ray (oneWay) or a construction line through (baseX, baseY) along (dx, dy), a vector of
// length 0 meaning +x, cut to the window: the line long enough to cross the window from wherever
// the base point lies, and no longer, so that nothing beyond the window reaches the drawing.
// false when it misses the window; the line record's coordinates are then left undefined.
bool ClipInfiniteLineToWindow(const WindowRect& window, double baseX, double baseY, double dx,
                              double dy, bool oneWay, ElementRecord& line);

// The line's y at x and x at y, on the record as it stands.
double LineYAtX(const ElementRecord& line, double x);
double LineXAtY(const ElementRecord& line, double y);

} // namespace model
