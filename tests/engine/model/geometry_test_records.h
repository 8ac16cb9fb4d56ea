/*
 * Builds line and arc records from plain numbers, so that tests can write an element in one
 * expression; type, geometry and depth are set here, and the other fields keep what default
 * construction gives them.
 */
#pragma once
// Element records for the geometry kernel's tests.

#include <cmath>

#include "engine/model/element_record.h"

namespace model::test {

inline ElementRecord LineRecord(double x1, double y1, double x2, double y2) {
    ElementRecord r;
    r.type = ElementType::Line;
    r.line.x1 = x1;
    r.line.y1 = y1;
    r.line.x2 = x2;
    r.line.y2 = y2;
    r.line.depth = HUGE_VAL;
    return r;
}

inline ElementRecord ArcRecord(double cx, double cy, double ra, double rb, double start,
                               double sweep, double rotation = 0.0) {
    ElementRecord r;
    r.type = ElementType::Arc;
    r.arc.cx = cx;
    r.arc.cy = cy;
    r.arc.ra = ra;
    r.arc.rb = rb;
    r.arc.start = start;
    r.arc.sweep = sweep;
    r.arc.rotation = rotation;
    r.arc.depth = HUGE_VAL;
    return r;
}

inline ElementRecord CircleRecord(double cx, double cy, double r) {
    // Equal radii and a sweep of exactly 360 make the arc a full circle.
    return ArcRecord(cx, cy, r, r, 0.0, 360.0);
}

} // namespace model::test
