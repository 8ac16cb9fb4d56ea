#pragma once
// The cut order of the machining path. The live lines and arcs of layer 0 form one sequence by
// their cut-order numbers; a pen-up move between two cutting elements (pens 1 to 4) is itself an
// element of the path, a connecting element (pens 5 to 7). Cutting elements also count in the
// order they were added (the cut sequence). Every element a drawing command adds is numbered
// after the last one in cut order here, with a connecting line inserted or moved so that the
// path stays continuous.

#include <cstdint>

#include "engine/model/element_list.h"
#include "engine/model/element_record.h"

namespace cam {

// Lines and arcs make up cut paths.
inline bool IsPathType(model::ElementType type) {
    return type == model::ElementType::Line || type == model::ElementType::Arc;
}

// What the connecting lines that the program inserts look like.
constexpr uint8_t ConnectingLinePen = 7;
constexpr uint8_t ConnectingLineType = 1; // dashed
constexpr double ConnectingLinePitch = 5.0;
// Two path points are one when both coordinates differ by less than this.
constexpr double PathPointTolerance = 1e-7;

// Pen classes of path elements.
bool IsCuttingPen(uint8_t pen);    // 1 to 4 (and 0)
bool IsConnectingPen(uint8_t pen); // 5 to 7

// The number of the live layer-0 line or arc with the highest cut order above -1 (of equal
// numbers the highest element number), copied into out when given; -1 when there is none or no
// list is ready.
int32_t LastInCutOrder(const model::ElementList& list, model::ElementRecord* out);
// The highest cut sequence of the live layer-0 cutting lines and arcs (its record copied into out
// when given); -1 when there is none or no list is ready.
int32_t LastInCutSequence(const model::ElementList& list, model::ElementRecord* out);

// False when AppendElement would refuse the record (invalid values, or the main layer while it is
// hidden) or no list is ready.
bool ListWouldStore(const model::ElementRecord& record);
// Appends a line, arc or text after the last element in cut order, inserting a connecting line
// from the end of the path to its start or moving the last connecting element there. Returns the
// new element's cut order + 1, or 0 when nothing was appended (a coordinate that is not finite,
// a connecting line that would end where it starts, or a record the list refuses); a refused
// record changes nothing. Other types are appended as they are: 1 when stored, 0 when not.
int32_t AppendWithCutOrder(model::ElementList& list, model::ElementRecord& record);

// The entry of the drawing commands: the record goes onto the current layer with the pen clamp
// of the editing steps, is appended with its cut order and is drawn in all views, with the
// connecting element before it. The result of AppendWithCutOrder.
int32_t AddDrawnElementAndDraw(model::ElementRecord& record);
int32_t AddDrawnElement(model::ElementRecord& record);

} // namespace cam
