/*
 * Builds, measures and scales the element records of a tool path. The same line fields serve
 * different kinds of record: a path vertex keeps its height in x2, a flat line keeps it in
 * direction and uses x2 as a coordinate. Code that reads a record must therefore know its kind
 * first, which the mark in the reserved byte tells.
 */
#include "viewer/path_elements.h"
#include "platform/angle_units.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace viewer {
namespace {

using model::ElementRecord;
using model::ElementType;

using platform::RadiansPerDegree;

ElementRecord LineRecord(ElementType type, uint8_t lineType, uint8_t pen, uint16_t layer) {
    ElementRecord r;
    r.type = type;
    r.lineType = lineType;
    r.pen = pen;
    r.layer = layer;
    // Depth is infinite by design, so HasFiniteGeometry must leave it out of its test.
    r.line.depth = HUGE_VAL;
    return r;
}

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

bool IsPathRecord(const ElementRecord& record) {
    return record.reserved == PathRecordMark;
}

// Meant for flat records and arcs only: for a path vertex, direction does not hold the height.
double FlatRecordHeight(const ElementRecord& record) {
    return record.type == ElementType::Arc ? PathArcHeight(record) : record.line.direction;
}

double PathArcHeight(const ElementRecord& arc) {
    return arc.arc.direction;
}

void SetPathArcHeight(ElementRecord& arc, double z) {
    arc.arc.direction = z;
}

ElementRecord MakePathVertex(double x, double y, double z, uint8_t lineType, uint8_t pen) {
    ElementRecord r = LineRecord(ElementType::Line, lineType, pen, 0);
    r.reserved = PathRecordMark;
    r.line.x1 = x;
    r.line.y1 = y;
    r.line.x2 = z;
    return r;
}

// Angles are in degrees and a negative sweep runs clockwise. Equal radii make the arc a circular
// one.
ElementRecord MakePathArc(double cx, double cy, double radius, double start, double sweep, double z,
                          uint8_t pen) {
    ElementRecord r;
    r.type = ElementType::Arc;
    r.reserved = PathRecordMark;
    r.lineType = FeedMoveLineType;
    r.pen = pen;
    r.arc.cx = cx;
    r.arc.cy = cy;
    r.arc.ra = radius;
    r.arc.rb = radius;
    r.arc.start = start;
    r.arc.sweep = sweep;
    r.arc.depth = HUGE_VAL;
    SetPathArcHeight(r, z);
    return r;
}

// Leaves the path mark unset, which is how a flat line is told from a vertex.
ElementRecord MakeFlatLine(double x1, double y1, double x2, double y2, double z, uint8_t pen,
                           uint16_t layer) {
    ElementRecord r = LineRecord(ElementType::Line, FeedMoveLineType, pen, layer);
    r.line.direction = z;
    r.line.x1 = x1;
    r.line.y1 = y1;
    r.line.x2 = x2;
    r.line.y2 = y2;
    return r;
}

ElementRecord MakeAxisPoint(double x, double y, double z, uint8_t lineType) {
    ElementRecord r = LineRecord(ElementType::Auxiliary, lineType, AxisPen, 0);
    r.reserved = PathRecordMark;
    r.line.x1 = x;
    r.line.y1 = y;
    r.line.x2 = z;
    return r;
}

bool HasFiniteGeometry(const ElementRecord& r) {
    if (r.type == ElementType::Arc) {
        const model::ArcTail& a = r.arc;
        return AllFinite({a.cx, a.cy, a.ra, a.rb, a.start, a.sweep, a.rotation, a.direction});
    }
    // For a vertex x2 is the height, so this test covers z as well.
    return AllFinite({r.line.x1, r.line.y1, r.line.x2, r.line.y2});
}

// The extremes of an arc lie at its two ends or where it crosses a multiple of 90 degrees, so only
// those points are measured.
bool GetArcExtents(const ElementRecord& arc, double& minFirst, double& maxFirst, double& minSecond,
                   double& maxSecond) {
    if (arc.type != ElementType::Arc) {
        return false;
    }
    const model::ArcTail& a = arc.arc;
    double a0 = a.start;
    double a1 = a.start + a.sweep;
    // A clockwise arc is turned round to run upwards: start 30 with sweep -90 becomes -60 to 30,
    // then 300 to 390, so the loop below finds the crossing at 360.
    if (a.sweep < 0) {
        std::swap(a0, a1);
        if (a0 < 0) {
            a0 += 360;
            a1 += 360;
        }
    }
    auto pointAt = [&a](double degrees, double& u, double& v) {
        u = a.cx + a.ra * std::cos(degrees * RadiansPerDegree);
        v = a.cy + a.ra * std::sin(degrees * RadiansPerDegree);
    };
    double u = 0;
    double v = 0;
    pointAt(a0, u, v);
    minFirst = maxFirst = u;
    minSecond = maxSecond = v;
    auto takeIn = [&](double degrees) {
        pointAt(degrees, u, v);
        minFirst = std::min(minFirst, u);
        maxFirst = std::max(maxFirst, u);
        minSecond = std::min(minSecond, v);
        maxSecond = std::max(maxSecond, v);
    };
    // Stopping at 630 is enough for a start from 0 to 360 and a sweep of at most one turn, since
    // 720 is the same point as 360.
    for (double quadrant = 90; quadrant <= 630; quadrant += 90) {
        if (quadrant > a0 && quadrant <= a1) {
            takeIn(quadrant);
        }
    }
    takeIn(a1);
    return true;
}

// Only for flat lines: in a vertex x2 is a height and would be scaled as an X. About 10 with
// factor 2, an X of 14 becomes 18. The height of a flat line is not scaled.
void ScaleElementAboutPoint(ElementRecord& element, double cx, double cy, double factor) {
    if (factor == 0 || factor == 1) {
        return;
    }
    model::LineTail& l = element.line;
    l.x1 = cx + (l.x1 - cx) * factor;
    l.y1 = cy + (l.y1 - cy) * factor;
    l.x2 = cx + (l.x2 - cx) * factor;
    l.y2 = cy + (l.y2 - cy) * factor;
}

} // namespace viewer
