#pragma once
// Line and arc records for the tests of path offsetting and gap closing.

#include <cstdint>

#include "engine/model/element_record.h"

namespace cam::testing {

inline model::ElementRecord Line(double x1, double y1, double x2, double y2, uint8_t pen = 1) {
    model::ElementRecord record;
    record.type = model::ElementType::Line;
    record.pen = pen;
    record.line.x1 = x1;
    record.line.y1 = y1;
    record.line.x2 = x2;
    record.line.y2 = y2;
    return record;
}

inline model::ElementRecord Arc(double cx, double cy, double r, double start, double sweep,
                                uint8_t pen = 1) {
    model::ElementRecord record;
    record.type = model::ElementType::Arc;
    record.pen = pen;
    record.arc.cx = cx;
    record.arc.cy = cy;
    record.arc.ra = r;
    record.arc.rb = r;
    record.arc.start = start;
    record.arc.sweep = sweep;
    return record;
}

} // namespace cam::testing
