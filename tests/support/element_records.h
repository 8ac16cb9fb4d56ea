#pragma once
// Element records for tests, filled field by field as the editor fills them: geometry from the
// arguments, the head and the line-type values from a small set of attributes whose defaults are
// those of a newly drawn line (pen 1, solid, layer 0, the machine's default depth).

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/model/element_record.h"

namespace test_support {

struct RecordAttributes {
    uint8_t pen = 1;
    uint8_t lineType = 0; // the flag byte of a text
    uint16_t layer = 0;
    double pitch = 0;        // lines and arcs
    double depth = HUGE_VAL; // lines and arcs; HUGE_VAL stands for the machine's default
};

inline void ApplyHead(model::ElementRecord& r, const RecordAttributes& attributes) {
    r.pen = attributes.pen;
    r.lineType = attributes.lineType;
    r.layer = attributes.layer;
}

inline model::ElementRecord LineRecord(double x1, double y1, double x2, double y2,
                                       const RecordAttributes& attributes = {}) {
    model::ElementRecord r;
    r.type = model::ElementType::Line;
    ApplyHead(r, attributes);
    r.line.x1 = x1;
    r.line.y1 = y1;
    r.line.x2 = x2;
    r.line.y2 = y2;
    r.line.pitch = attributes.pitch;
    r.line.depth = attributes.depth;
    return r;
}

inline model::ElementRecord ArcRecord(double cx, double cy, double ra, double rb, double start,
                                      double sweep, double rotation = 0,
                                      const RecordAttributes& attributes = {}) {
    model::ElementRecord r;
    r.type = model::ElementType::Arc;
    ApplyHead(r, attributes);
    r.arc.cx = cx;
    r.arc.cy = cy;
    r.arc.ra = ra;
    r.arc.rb = rb;
    r.arc.start = start;
    r.arc.sweep = sweep;
    r.arc.rotation = rotation;
    r.arc.pitch = attributes.pitch;
    r.arc.depth = attributes.depth;
    return r;
}

inline model::ElementRecord CircleRecord(double cx, double cy, double radius,
                                         const RecordAttributes& attributes = {}) {
    return ArcRecord(cx, cy, radius, radius, 0, 360, 0, attributes);
}

// The text's place, size and string come in its tail, e.g. {.x = 10, .width = 4, .string = "A"}.
inline model::ElementRecord TextRecord(model::TextTail text,
                                       const RecordAttributes& attributes = {}) {
    model::ElementRecord r;
    r.type = model::ElementType::Text;
    ApplyHead(r, attributes);
    r.text = std::move(text);
    return r;
}

inline model::ElementRecord BitmapRecord(double x1, double y1, double x2, double y2,
                                         uint32_t blockId = 0,
                                         const RecordAttributes& attributes = {}) {
    model::ElementRecord r;
    r.type = model::ElementType::Bitmap;
    ApplyHead(r, attributes);
    r.bitmap.x1 = x1;
    r.bitmap.y1 = y1;
    r.bitmap.x2 = x2;
    r.bitmap.y2 = y2;
    r.bitmap.blockId = blockId;
    return r;
}

} // namespace test_support
