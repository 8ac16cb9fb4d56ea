/*
 * Appends new elements to an element list as the next step of the path, and moves or adds a pen-up
 * link where a new element does not start at the path's end. A drawn element first gets its state,
 * layer and pen, then must pass the storage checks; only then is the last path record looked up,
 * the gap dealt with and the element stored with its numbers. These numbers are worked out from
 * the live records at every append, so deletions leave no counter to correct. The append flag, the
 * erase mode and the pen display flags are shared state, switched briefly and put back.
 */
#include "cam/path/cut_order.h"

#include <algorithm>
#include <cmath>

#include "cam/path/path_geometry.h"
#include "cam/path/tool_path.h"
#include "engine/model/draw_request.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/view_update_sink.h"

namespace cam {
namespace {

using model::ElementList;
using model::ElementRecord;
using model::ElementType;

constexpr uint8_t MaxPen = 12;
constexpr uint8_t MaxAuxiliaryPen = 13;

bool IsLive(const model::StoredElementRecord& record) {
    return (record.State() & model::StateDeletedBit) == 0;
}

bool IsPathRecord(const model::StoredElementRecord& record) {
    return IsLive(record) && record.Layer() == model::MainLayer && IsPathType(record.Type());
}

// Each axis is tested on its own and the limit is strict, so a distance of exactly the tolerance
// already counts as a gap.
bool SamePoint(const PathPoint& a, const PathPoint& b) {
    return std::fabs(a.x - b.x) < PathPointTolerance && std::fabs(a.y - b.y) < PathPointTolerance;
}

bool HasFiniteGeometry(const ElementRecord& r) {
    switch (r.type) {
    case ElementType::Line:
        return AllFinite({r.line.x1, r.line.y1, r.line.x2, r.line.y2, r.line.pitch});
    case ElementType::Arc:
        return AllFinite({r.arc.cx, r.arc.cy, r.arc.ra, r.arc.rb, r.arc.start, r.arc.sweep,
                          r.arc.rotation, r.arc.pitch});
    default:
        return AllFinite({r.text.x, r.text.y, r.text.width, r.text.height, r.text.spacing,
                          r.text.direction, r.text.slant});
    }
}

PathPoint ArcPoint(const model::ArcTail& arc, double angle) {
    PathPoint p;
    model::ArcPointAt(arc, angle, p.x, p.y);
    return p;
}

PathPoint RecordStart(const ElementRecord& r) {
    switch (r.type) {
    case ElementType::Line:
        return {r.line.x1, r.line.y1};
    case ElementType::Arc:
        return ArcPoint(r.arc, r.arc.start);
    default:
        return {r.text.x, r.text.y};
    }
}

PathPoint RecordEnd(const ElementRecord& r) {
    if (r.type == ElementType::Arc) {
        return ArcPoint(r.arc, r.arc.start + r.arc.sweep);
    }
    return {r.line.x2, r.line.y2};
}

// Appends with the record's own cut order and cut sequence; true when the list stored it.
bool AppendKeepingCutOrder(ElementList& list, ElementRecord& record) {
    // The flag sits in the shared context and is switched off straight after the append; left on,
    // it would also govern later appends. ListDone alone is not taken as proof of storage: the
    // record count must have grown too.
    model::ElementListContext& context = model::ActiveElementListContext();
    const int32_t before = list.recordCount;
    context.SetKeepCutOrderOnAppend(true);
    const int result = model::AppendElement(list, record);
    context.SetKeepCutOrderOnAppend(false);
    return result == model::ListDone && list.recordCount > before;
}

// Has to run while the list still holds the old geometry, because the views draw the erasure from
// the record. The pick request is shared, so its pen mode goes back to normal for the next user.
void EraseFromViews(ElementList& list, int32_t number) {
    model::DrawRequest& pick = model::GlobalDrawingState().pickDrawRequest;
    pick.penMode = model::PenModeErase;
    model::ActiveViewUpdates().DrawAndUpdateViews(list, number, number, pick);
    pick.penMode = model::PenModeNormal;
}

// The path's last connecting element is deleted and appended again ending at `to`, with its
// numbers. A connecting arc becomes a line from its start: a pen-up move is always a line.
void MoveConnectingEnd(ElementList& list, int32_t number, ElementRecord last, PathPoint to) {
    EraseFromViews(list, number);
    ElementRecord deleted = last;
    deleted.state = model::StateDeleted;
    model::ReplaceElement(list, number, deleted);
    model::AppendStepMarker(model::StepMarkerKind::Reference, number);
    // The conversion comes before the new end is written, since x2 and y2 are fields of a line.
    // Start, cut order and cut sequence stay as they were.
    CToolPath::TurnArcIntoLine(last);
    last.state = model::StateAdded;
    last.line.x2 = to.x;
    last.line.y2 = to.y;
    AppendKeepingCutOrder(list, last);
}

// A connecting line from the end of the path to the start of the next element, built in the
// drawing state's connecting-line buffer, on the layer of the element it leads to: a path
// rebuilt on layer 0 keeps its connecting lines there whatever the current layer.
void AppendConnectingLine(ElementList& list, PathPoint from, PathPoint to, int32_t cutOrder,
                          uint16_t layer) {
    model::DrawingState& state = model::GlobalDrawingState();
    const model::CurrentAttributes& head = state.currentAttributes;
    ElementRecord& line = state.document.recordBuffers.connectingLine;
    line = ElementRecord{};
    line.state = model::StateAdded;
    line.type = ElementType::Line;
    line.lineType = ConnectingLineType;
    line.pen = ConnectingLinePen;
    line.reserved = head.reserved;
    line.layer = layer;
    line.cutOrder = cutOrder;
    line.cutSequence = 0;
    line.work = 0;
    line.line = model::LineTail{from.x, from.y, to.x, to.y, ConnectingLinePitch, 0, HUGE_VAL, 0, 0};
    AppendKeepingCutOrder(list, line);
}

// Other types take no part in the cut order. The result is 1 when stored and 0 when not, not an
// order number.
int32_t AppendOtherType(ElementList& list, ElementRecord& record) {
    const int32_t before = list.recordCount;
    const int result = model::AppendElement(list, record);
    return result == model::ListDone && list.recordCount > before ? 1 : 0;
}

struct LastFound {
    int32_t number = -1;
    int32_t key = -1;
};

// Walks the path records from the last to the first and keeps the one whose key is strictly
// the greatest above -1, so that of equal keys the highest element number wins.
template <typename Accept, typename Key>
LastFound FindLastBy(const ElementList& list, ElementRecord* out, Accept accept, Key key) {
    // Number and key both stay -1, and out is left untouched, when the list is not ready or no
    // record qualifies.
    LastFound found;
    if (!model::ActiveElementListContext().ElementListReady() || list.index == nullptr) {
        return found;
    }
    model::CElementIterator it(list);
    ElementRecord candidate;
    for (int32_t n = list.recordCount - 1; n >= 0; --n) {
        const model::StoredElementRecord stored = it.GetRecord(n);
        if (!IsPathRecord(stored) || !accept(stored)) {
            continue;
        }
        stored.ReadRecord(candidate);
        if (key(candidate) > found.key) {
            found = {n, key(candidate)};
            if (out != nullptr) {
                *out = candidate;
            }
        }
    }
    return found;
}

} // namespace

// Pen 0 passes as well; a caller that must exclude it has to test for it separately.
bool IsCuttingPen(uint8_t pen) {
    return pen <= 4;
}

// Pens above 7 are neither cutting nor connecting: such an element gets cut sequence 0, yet a gap
// before it is still bridged by a connecting line.
bool IsConnectingPen(uint8_t pen) {
    return pen >= 5 && pen <= 7;
}

int32_t LastInCutOrder(const ElementList& list, ElementRecord* out) {
    return FindLastBy(
               list, out, [](const model::StoredElementRecord&) { return true; },
               [](const ElementRecord& r) { return r.cutOrder; })
        .number;
}

// Returns the greatest cut sequence itself, not an element number as LastInCutOrder does; -1 means
// there is no cutting element yet.
int32_t LastInCutSequence(const ElementList& list, ElementRecord* out) {
    return FindLastBy(
               list, out, [](const model::StoredElementRecord& r) { return IsCuttingPen(r.Pen()); },
               [](const ElementRecord& r) { return r.cutSequence; })
        .key;
}

int32_t AppendWithCutOrder(ElementList& list, ElementRecord& record) {
    if (!IsPathType(record.type) && record.type != ElementType::Text) {
        return AppendOtherType(list, record);
    }
    // Refusal has to come before the path is touched, otherwise a link could be moved or added for
    // an element that is then not stored.
    if (!HasFiniteGeometry(record) || !ListWouldStore(record)) {
        return 0;
    }
    const PathPoint start = RecordStart(record);
    ElementRecord last;
    const int32_t lastNumber = LastInCutOrder(list, &last);
    const int32_t lastSequence = LastInCutSequence(list, nullptr);
    int32_t n = 0;
    // With a last cut order of 7, an element that meets the end or follows a moved link gets 8 and
    // the result is 9. If a connecting line is inserted, the line takes 8, the element 9, and the
    // result is 10. On an empty path the element gets 0 and the result is 1, so 0 is free to mean
    // nothing stored.
    if (lastNumber >= 0) {
        const PathPoint end = RecordEnd(last);
        const int32_t c = last.cutOrder;
        n = c + 1;
        if (SamePoint(end, start)) {
            // The new element continues the path.
        } else if (IsConnectingPen(last.pen)) {
            MoveConnectingEnd(list, lastNumber, last, start);
        } else if (IsConnectingPen(record.pen)) {
            // A connecting line is pulled back to the path's end instead of getting another link
            // before it. If that leaves it without length, nothing is stored, though the caller's
            // record already has the new start.
            if (record.type == ElementType::Line) {
                record.line.x1 = end.x;
                record.line.y1 = end.y;
                if (SamePoint({record.line.x2, record.line.y2}, end)) {
                    return 0;
                }
            }
        } else {
            AppendConnectingLine(list, end, start, c + 1, record.layer);
            n = c + 2;
        }
    }
    record.cutOrder = n;
    // Only cutting pens advance the sequence, which begins at 1; connecting lines and other pens
    // carry 0.
    record.cutSequence = !IsCuttingPen(record.pen) ? 0 : lastSequence == -1 ? 1 : lastSequence + 1;
    return AppendKeepingCutOrder(list, record) ? n + 1 : 0;
}

bool ListWouldStore(const ElementRecord& record) {
    model::ElementListContext& context = model::ActiveElementListContext();
    if (!context.ElementListReady()) {
        return false;
    }
    if (record.layer == model::MainLayer && !context.MainLayerShown()) {
        return false;
    }
    // The check works on a copy, so the caller's record keeps its values whatever the normalising
    // changes.
    ElementRecord working = record;
    return model::NormaliseElementRecord(working, model::RecordCheck::Append);
}

int32_t AddDrawnElementAndDraw(ElementRecord& record) {
    model::DrawingState& state = model::GlobalDrawingState();
    record.state = model::StateAdded;
    record.layer = state.currentAttributes.layer;
    const uint8_t limit = record.type == ElementType::Auxiliary ? MaxAuxiliaryPen : MaxPen;
    // A pen above the limit is turned into a layer: a line with pen 15 goes to layer 14 with pen
    // 12. This precedes the append, which tests the layer and hands it on to a connecting line.
    if (record.pen > limit) {
        record.layer = static_cast<uint16_t>(record.pen - 1);
        record.pen = limit;
    }
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
    case ElementType::Arc:
    case ElementType::Text:
    case ElementType::Bitmap:
        record.work = 0;
        break;
    }
    // An element of a hidden pen is still drawn once when it is added.
    model::LayerDisplayTable& display = state.document.layerDisplay;
    const uint8_t pen = record.pen;
    const bool penHidden = !display.IsPenShown(pen);
    if (penHidden) {
        display.penFlags[pen - 1] |= model::PenShown;
    }
    ElementList& list = *state.currentElementList;
    const int32_t result = AppendWithCutOrder(list, record);
    if (result > 0) {
        // One append can add two records, a connecting line and then the element, so the last two
        // are drawn; the lower bound covers a list of one.
        const int32_t lastRecord = list.recordCount - 1;
        model::ActiveViewUpdates().DrawAndUpdateViews(list, std::max(0, lastRecord - 1), lastRecord,
                                                      state.defaultDrawRequest);
    }
    if (penHidden) {
        display.penFlags[pen - 1] &= static_cast<uint8_t>(~model::PenShown);
    }
    return result;
}

int32_t AddDrawnElement(ElementRecord& record) {
    return AddDrawnElementAndDraw(record);
}

} // namespace cam
