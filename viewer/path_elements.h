#pragma once
// The element records that make up a tool path in the viewer. A path is a chain of vertices:
// a line record holds one vertex (x, y and the height in x1, y1, x2; line type 0 a feed move,
// 1 a rapid move) and the move runs to it from the end of the record before; an arc record is an
// arc in the horizontal plane at a height. Auxiliary records hold the ends of the axis lines
// (x, y, z in x1, y1, x2; line type 0 the first end, 1 the second). These path records carry
// PathRecordMark in the head's reserved byte, which the element store keeps.
//
// Every other record is flat: a two-dimensional line (x1, y1)-(x2, y2) or an arc at one height.
// Hole points and the lines that stand for arcs in the ZX and YZ planes are flat lines whose
// height is in the line's work value (`line.direction`) and whose level number is in the layer
// word; the lines and arcs of drawings opened through the engine's readers are flat at height 0
// (their work value is 0 in a drawing). A flat record never joins a chain of vertices.

#include <cstdint>

#include "engine/model/element_record.h"

namespace viewer {

constexpr uint8_t FeedMoveLineType = 0;
constexpr uint8_t RapidMoveLineType = 1;
constexpr uint8_t AxisStartLineType = 0;
constexpr uint8_t AxisEndLineType = 1;
constexpr uint8_t AxisPen = 12;
constexpr uint8_t PathRecordMark = 1;

bool IsPathRecord(const model::ElementRecord& record);
// The height of a flat record: a line's work value, an arc's height.
double FlatRecordHeight(const model::ElementRecord& record);

// The height of a path arc. The store clears the line-type pitch of solid arcs, so the height
// lives in the arc's second free double, which the store keeps as it is.
double PathArcHeight(const model::ElementRecord& arc);
void SetPathArcHeight(model::ElementRecord& arc, double z);

model::ElementRecord MakePathVertex(double x, double y, double z, uint8_t lineType, uint8_t pen);
model::ElementRecord MakePathArc(double cx, double cy, double radius, double start, double sweep,
                                 double z, uint8_t pen);
model::ElementRecord MakeFlatLine(double x1, double y1, double x2, double y2, double z, uint8_t pen,
                                  uint16_t layer);
model::ElementRecord MakeAxisPoint(double x, double y, double z, uint8_t lineType);

// True when every coordinate of the record's own form is a finite number.
bool HasFiniteGeometry(const model::ElementRecord& record);

// The box of an arc record in its own two coordinates, from the start angle through the sweep
// with radius a; false (outputs untouched) for a record that is not an arc.
bool GetArcExtents(const model::ElementRecord& arc, double& minFirst, double& maxFirst,
                   double& minSecond, double& maxSecond);

// Scales both end points of a line record about (cx, cy); a factor of 0 or 1 leaves it as it is.
void ScaleElementAboutPoint(model::ElementRecord& element, double cx, double cy, double factor);

} // namespace viewer
