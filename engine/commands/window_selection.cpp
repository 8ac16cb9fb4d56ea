/*
 * Turns two picked corners into a window, finds the drawing's elements in it and carries the
 * window commands from step to step. Each step function returns the number of the step to run
 * next, and state between calls lives in the global drawing state: the rubber-band anchor, the
 * marked points and the command work values. Copy and move go through steps 1 to 4, gathering the
 * selection twice: once to accept the window, and again when the base point is picked, to write it
 * to a stock file that is read back as the drag preview.
 */
#include "engine/commands/window_selection.h"

#include <algorithm>
#include <cmath>

#include "engine/commands/command_feedback.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/element_renderer.h"
#include "engine/display/search_window.h"
#include "engine/files/stock_file.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::ElementType;

// Connecting lines of the machining path carry pens 5 and up.
constexpr uint8_t FirstConnectingPen = 5;
// Marked points of the window corners.
constexpr int16_t CornerMarkKind = 2;
constexpr uint16_t CornerMarkCount = 4;
// Mode of RedrawAuxiliaryPoints that erases the marks.
constexpr int16_t EraseMarksMode = 2;
// Zoom code of a rebuild of the active view at the same zoom.
constexpr double RebuildViewZoomCode = -2;
constexpr double RadiansPerDegree = 0.017453292519943295;
// Step markers up to this kind bound an editing step.
constexpr uint16_t LastBoundaryKind = 10;
// Slots of the command work values that copy and move keep.
constexpr size_t WindowLowSlot = 0;
constexpr size_t WindowHighSlot = 2;
constexpr size_t BasePointSlot = 4;
constexpr size_t BoundSlot = 0;

// Both conditions are needed: a pen of 5 or more on another layer is an ordinary element and still
// counts.
bool IsConnectingLine(const ElementRecord& r) {
    return r.layer == model::MainLayer && r.pen >= FirstConnectingPen;
}

struct MappedPoint {
    double x;
    double y;
};

class PointMapper {
public:
    // The sine and cosine are worked out once here, so an element with several points is turned by
    // exactly the same values at each of them.
    explicit PointMapper(const PlacementTransform& p)
        : m_p(p), m_cos(std::cos(p.rotation * RadiansPerDegree)),
          m_sin(std::sin(p.rotation * RadiansPerDegree)) {}

    // Overwrites its arguments, so both offsets are taken before x changes. With base (10, 0),
    // destination (0, 0), scale 2 and rotation 90, the point (12, 0) has offset (2, 0) and lands
    // on (0, 4).
    void Map(double& x, double& y) const {
        const double dx = x - m_p.baseX;
        const double dy = y - m_p.baseY;
        x = m_p.scale * (dx * m_cos - dy * m_sin) + m_p.destinationX;
        y = m_p.scale * (dx * m_sin + dy * m_cos) + m_p.destinationY;
    }

private:
    // Held by reference: the placement must outlive the mapper, so don't build one from a
    // temporary.
    const PlacementTransform& m_p;
    double m_cos;
    double m_sin;
};

// Only the centre goes through the mapper; the half sizes are scaled apart from it, so a rotation
// moves the frame without tilting it. A frame from x 0 to 4 at scale 1.5 has half width 3 and ends
// 3 to each side of the mapped centre.
void PlaceBitmap(const PointMapper& mapper, double scale, model::BitmapTail& b) {
    double cx = (b.x1 + b.x2) / 2;
    double cy = (b.y1 + b.y2) / 2;
    const double halfWidth = (b.x2 - b.x1) / 2 * scale;
    const double halfHeight = (b.y2 - b.y1) / 2 * scale;
    mapper.Map(cx, cy);
    b.x1 = cx - halfWidth;
    b.x2 = cx + halfWidth;
    b.y1 = cy - halfHeight;
    b.y2 = cy + halfHeight;
}

// A step marker keeps its kind in the layer field, hence the comparison of layer with a kind.
// Element -1, which WindowHits passes for a hit on record 0, is no boundary and is not read.
bool IsBoundaryMarker(const model::ElementList& list, int32_t element) {
    ElementRecord r;
    return element >= 0 && model::ReadElement(list, element, r) == model::ListDone &&
           model::IsStepMarker(r) && r.layer <= LastBoundaryKind;
}

// Visits the elements of records 0 to last that the window selects, in log order, with whether
// the search that found each one passed a step boundary.
template <typename Visit>
void SearchWindow(const SelectionWindow& window, int16_t kind, int32_t last, Visit&& visit) {
    model::DrawingState& s = model::GlobalDrawingState();
    if (s.currentElementList == nullptr) {
        return;
    }
    // A negative or too large last becomes the final record. For an empty list that gives -1, and
    // the loop below does not run.
    if (last < 0 || last >= s.currentElementList->recordCount) {
        last = s.currentElementList->recordCount - 1;
    }
    model::WindowLimits world;
    model::IntWindow logical;
    model::ClampRectToPaper(window.x1, window.y1, window.x2, window.y2, world, logical);
    const display::SearchWindowScope scope(world, logical);
    const auto mode = static_cast<uint8_t>(kind);
    for (int32_t first = 0; first <= last;) {
        // Reset before each search, so the flag tells only about the records between the previous
        // hit and this one.
        s.document.stepBoundaryPassed = 0;
        const int32_t e = display::FindElementInWindow(first, last, mode);
        // A result outside the searched range means nothing more was found. The check also
        // guarantees that first grows on each pass, so the loop ends.
        if (e < first || e > last) {
            return;
        }
        visit(e, s.document.stepBoundaryPassed != 0);
        first = e + 1;
    }
}

void ShowDragPreview(const PlacementCommandContext& context, const std::filesystem::path& path) {
    model::DrawingState& s = model::GlobalDrawingState();
    model::FeedbackPlacement& placement = s.feedbackPlacement;
    // Cleared before the stock file is read, so that nothing of an earlier preview or its offset
    // carries over into the new one.
    placement.count = 0;
    placement.baseX = 0;
    placement.baseY = 0;
    files::ReadStockFile(path);
    input::ShowPrompt(context.frame.host, NewBasePointPrompt);
    input::SetRubberBand(RubberDragSelection);
}

} // namespace

// Accepts the corners in either order: (5, 1) and (2, 4) give the window 2, 1, 5, 4. The equality
// test is exact, so a very thin window is still a window.
std::optional<SelectionWindow> MakeSelectionWindow(model::DrawingPoint a, model::DrawingPoint b) {
    if (a.x == b.x || a.y == b.y) {
        return std::nullopt;
    }
    return SelectionWindow{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                           std::max(a.y, b.y)};
}

std::vector<int32_t> ElementsInWindow(const SelectionWindow& window, int16_t kind, int32_t last) {
    std::vector<int32_t> found;
    SearchWindow(window, kind, last, [&](int32_t e, bool) { found.push_back(e); });
    return found;
}

std::vector<WindowHit> WindowHits(const SelectionWindow& window, int16_t kind, int32_t last) {
    std::vector<WindowHit> hits;
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    SearchWindow(window, kind, last, [&](int32_t e, bool passed) {
        // The list pointer is safe to dereference here because SearchWindow returns without
        // visiting when there is no current list.
        hits.push_back({e, passed || IsBoundaryMarker(*list, e - 1)});
    });
    return hits;
}

// Call it right before appending, after Found has seen the hit. Several boundaries met since the
// last new record collapse into one flag, and so into one marker.
void SeparatorRule::BeforeNewRecord() {
    if (m_pending) {
        model::AppendStepMarker(model::StepMarkerKind::GroupSeparator, 0);
        m_pending = false;
    }
}

// The element numbers come from a search of the current element list, so list has to be that same
// list. Connecting lines reach the sink without being counted, so a result of 0 does not mean that
// the sink received nothing.
int CollectWindowSelection(const model::ElementList& list, const SelectionWindow& window,
                           int16_t kind, const SelectionSink* sink, std::optional<int32_t> bound) {
    const int32_t last = bound ? *bound - 1 : -1;
    int counted = 0;
    // A bound of 0 gives last -1, which ElementsInWindow would take as the whole list, so that
    // case skips the search. A bound of 5 searches records 0 to 4.
    if (!bound || last >= 0) {
        for (const int32_t e : ElementsInWindow(window, kind, last)) {
            ElementRecord r;
            if (model::ReadElement(list, e, r) != model::ListDone ||
                r.type == ElementType::Auxiliary) {
                continue;
            }
            counted += IsConnectingLine(r) ? 0 : 1;
            if (sink != nullptr) {
                (*sink)(r, e);
            }
        }
    }
    // Runs even when nothing was searched. Corners marked earlier are gone from the table
    // afterwards, so callers that want them shown mark them after this call, as TakeBasePoint
    // does.
    model::GlobalDrawingState().document.markedPoints.count = 0;
    return counted;
}

// The corners have to go into an empty table: KeepOnlyWindowCorners cuts the table to its first
// four entries and does not look at what they are.
void MarkWindowCorners(display::CursorCommandHost& marks, const SelectionWindow& w) {
    display::AddAuxiliaryPoint(marks, w.x1, w.y1, CornerMarkKind);
    display::AddAuxiliaryPoint(marks, w.x1, w.y2, CornerMarkKind);
    display::AddAuxiliaryPoint(marks, w.x2, w.y2, CornerMarkKind);
    display::AddAuxiliaryPoint(marks, w.x2, w.y1, CornerMarkKind);
}

// The count is lowered only after the first redraw, which still needs the full table to reach the
// marks being dropped.
void KeepOnlyWindowCorners(display::CursorCommandHost& marks) {
    model::MarkedPointTable& points = model::GlobalDrawingState().document.markedPoints;
    if (points.count <= CornerMarkCount) {
        return;
    }
    display::RedrawAuxiliaryPoints(marks, EraseMarksMode);
    points.count = CornerMarkCount;
    display::RedrawAuxiliaryPoints(marks, EraseMarksMode);
}

void StartWindowCommand(input::CommandHost& routing, int commandId) {
    input::ShowPrompts(routing, input::DrawModeText, commandId, WindowFirstCornerPrompt);
    routing.SetSelectionModeAvailability(WindowSelectionOnly);
}

void EndWindowCommand(display::CursorCommandHost& marks) {
    ClearShownMarkedPoints(marks);
    model::UpdateSelectionMarks(-1, model::MarksClear);
}

// The returned 1 or 2 is the next step. On a step back nothing is stored and the prompt stays.
int16_t WindowFirstCornerStep(input::CommandHost& routing, int16_t event) {
    if (event == input::StepBackEvent) {
        return 1;
    }
    StoreAnchor(input::CursorPoint());
    input::SetRubberBand(RubberWindow);
    input::ShowPrompt(routing, WindowDiagonalCornerPrompt);
    return 2;
}

int16_t WindowStepBack(input::CommandHost& routing) {
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(routing, WindowFirstCornerPrompt);
    return 1;
}

std::optional<SelectionWindow> DiagonalCornerWindow() {
    return MakeSelectionWindow(model::GlobalDrawingState().document.rubberBandPoints[0],
                               input::CursorPoint());
}

// The repaint flag chooses between rebuilding the view and redrawing the records. It is reset
// outside the option test, so a request made while the option is off does not linger until a later
// edit.
void RedrawAfterEdit(input::CommandHost& routing) {
    model::DrawingState& s = model::GlobalDrawingState();
    if (s.editingOptions.cleanRedraw) {
        if (s.repaintFlag != 0) {
            routing.ApplyZoom(RebuildViewZoomCode);
        } else if (s.currentElementList != nullptr && s.currentElementList->recordCount > 0) {
            model::ElementList& list = *s.currentElementList;
            model::ActiveViewUpdates().DrawAndUpdateViews(list, 0, list.recordCount - 1,
                                                          s.defaultDrawRequest);
        }
    }
    s.repaintFlag = 0;
}

// Positions go through the mapper, while lengths are only multiplied by the scale and angles only
// have the rotation added. The angle fields are therefore in degrees, like the placement's
// rotation.
void ApplyPlacementTransform(const PlacementTransform& placement, ElementRecord& record) {
    const PointMapper mapper(placement);
    switch (record.type) {
    case ElementType::Auxiliary:
    case ElementType::Line:
        mapper.Map(record.line.x1, record.line.y1);
        mapper.Map(record.line.x2, record.line.y2);
        break;
    case ElementType::Arc:
        mapper.Map(record.arc.cx, record.arc.cy);
        record.arc.ra *= placement.scale;
        record.arc.rb *= placement.scale;
        record.arc.rotation += placement.rotation;
        break;
    case ElementType::Text:
        mapper.Map(record.text.x, record.text.y);
        record.text.width *= placement.scale;
        record.text.height *= placement.scale;
        record.text.spacing *= placement.scale;
        record.text.direction += placement.rotation;
        break;
    case ElementType::Bitmap:
        PlaceBitmap(mapper, placement.scale, record.bitmap);
        break;
    default:
        break;
    }
}

// The record is taken by value, so giving it a new picture block leaves the caller's record with
// its own.
void AppendPlacedRecord(model::ElementList& list, ElementRecord record) {
    const bool bitmap = record.type == ElementType::Bitmap && record.bitmap.blockId != 0;
    if (bitmap) {
        record.bitmap.blockId = model::GlobalBitmapBlocks().Duplicate(record.bitmap.blockId);
    }
    record.state = model::StateDeletedInStep;
    const int32_t before = list.recordCount;
    // Success needs both the result code and a grown record count. Otherwise no record owns the
    // duplicated picture block, and it is freed below.
    const bool stored =
        model::AppendElement(list, record) == model::ListDone && list.recordCount > before;
    if (bitmap && !stored) {
        model::GlobalBitmapBlocks().Free(record.bitmap.blockId);
    }
}

// The steps are separate calls, so the window has to outlast this one; KeptWindow must read the
// same two slots in the same order.
void KeepWindow(const SelectionWindow& window) {
    input::SetWorkPoint(WindowLowSlot, {window.x1, window.y1});
    input::SetWorkPoint(WindowHighSlot, {window.x2, window.y2});
}

SelectionWindow KeptWindow() {
    const model::DrawingPoint low = input::WorkPoint(WindowLowSlot);
    const model::DrawingPoint high = input::WorkPoint(WindowHighSlot);
    return {low.x, low.y, high.x, high.y};
}

void KeepBasePoint(model::DrawingPoint point) {
    input::SetWorkPoint(BasePointSlot, point);
}

model::DrawingPoint KeptBasePoint() {
    return input::WorkPoint(BasePointSlot);
}

// The bound is the number of the first record left out, not of the last one included;
// CollectWindowSelection subtracts 1 from it.
void KeepBound(int32_t bound) {
    model::GlobalDrawingState().document.commandWork.numbers[BoundSlot] = bound;
}

int32_t KeptBound() {
    return model::GlobalDrawingState().document.commandWork.numbers[BoundSlot];
}

int16_t PlacementFirstCornerStep(const PlacementCommandContext& context, int commandId,
                                 int16_t event) {
    if (context.takeOverOtherViews) {
        context.takeOverOtherViews(commandId);
    }
    return WindowFirstCornerStep(context.frame.host, event);
}

int16_t DiagonalCornerStep(input::CommandHost& routing, int16_t event,
                           const std::function<void(const SelectionWindow&)>& work) {
    if (event == input::StepBackEvent) {
        return WindowStepBack(routing);
    }
    const std::optional<SelectionWindow> window = DiagonalCornerWindow();
    if (!window) {
        return 2;
    }
    // The prompt and rubber band are already those of step 1 when work runs, so whatever work
    // shows or sets afterwards stays in place.
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(routing, WindowFirstCornerPrompt);
    work(*window);
    return 1;
}

// Counts without a sink, just to see whether the window is worth taking. A window holding only
// connecting lines or auxiliary elements counts 0 and is refused. The count also empties the
// marked points, which leaves the table ready for AskBasePoint.
std::optional<SelectionWindow> AcceptedWindow() {
    const std::optional<SelectionWindow> window = DiagonalCornerWindow();
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (!window || list == nullptr ||
        CollectWindowSelection(*list, *window, WindowTouchingKind, nullptr) == 0) {
        return std::nullopt;
    }
    return window;
}

int16_t AskBasePoint(const PlacementCommandContext& context, const SelectionWindow& window) {
    KeepWindow(window);
    MarkWindowCorners(context.marks, window);
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(context.frame.host, BasePointPrompt);
    return 3;
}

int16_t BackToDiagonalCorner(const PlacementCommandContext& context) {
    ClearMarkedPoints(context.marks);
    input::SetRubberBand(RubberWindow);
    // The first corner is still the first rubber-band point, the one DiagonalCornerWindow pairs
    // with the cursor, so only the opposite corner has to be picked again.
    StoreAnchor(model::GlobalDrawingState().document.rubberBandPoints[0]);
    input::ShowPrompt(context.frame.host, WindowDiagonalCornerPrompt);
    return 2;
}

// The base point is stored before anything can fail. The old marks are cleared first because the
// gathering empties their table; the corners are marked again once it has succeeded.
int16_t TakeBasePoint(const PlacementCommandContext& context, std::optional<int32_t> bound,
                      const SelectionWriter& write) {
    const model::DrawingPoint base = input::CursorPoint();
    KeepBasePoint(base);
    ClearMarkedPoints(context.marks);
    const SelectionWindow window = KeptWindow();
    std::vector<ElementRecord> selection;
    const SelectionSink sink = [&](const ElementRecord& r, int32_t) { selection.push_back(r); };
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    // Only the window was kept from step 2, so the elements are searched again, now limited by the
    // bound. The sink copies the records, so the writer does not depend on the list.
    if (list == nullptr ||
        CollectWindowSelection(*list, window, WindowTouchingKind, &sink, bound) == 0) {
        return BackToDiagonalCorner(context);
    }
    MarkWindowCorners(context.marks, window);
    const std::filesystem::path path = context.stockFile ? context.stockFile() : "";
    // The empty path is tested first, so the writer is never called without a file. On failure
    // BackToDiagonalCorner also removes the corners just marked.
    if (path.empty() || write(path, base, selection) != files::StockWritten) {
        return BackToDiagonalCorner(context);
    }
    model::UpdateSelectionMarks(-1, model::MarksClear);
    ShowDragPreview(context, path);
    return 4;
}

int16_t DestinationStepBack(const PlacementCommandContext& context) {
    KeepOnlyWindowCorners(context.marks);
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(context.frame.host, BasePointPrompt);
    return 3;
}

// Unlike ShowDragPreview it leaves the preview's count alone and does not read the stock file, so
// the preview already loaded is used again with its offset set back to zero.
void ResumeDragPreview(const PlacementCommandContext& context) {
    MarkWindowCorners(context.marks, KeptWindow());
    model::FeedbackPlacement& placement = model::GlobalDrawingState().feedbackPlacement;
    placement.baseX = 0;
    placement.baseY = 0;
    input::SetRubberBand(RubberDragSelection);
    input::ShowPrompt(context.frame.host, NewBasePointPrompt);
}

int16_t WriteTransformedSelectionToStock(const std::filesystem::path& path,
                                         model::DrawingPoint base,
                                         std::span<const model::ElementRecord> records,
                                         double rotation, double scale) {
    // Mapping to destination (0, 0) makes the coordinates relative to the base point: with base
    // (10, 5), scale 2 and no rotation, (12, 5) becomes (4, 0). The write below therefore passes
    // (0, 0) as its base; passing the real one would subtract it twice.
    const PlacementTransform placement{base.x, base.y, 0, 0, scale, rotation};
    std::vector<ElementRecord> mapped(records.begin(), records.end());
    for (ElementRecord& r : mapped) {
        // Works on the copies, so the state and geometry of the caller's records stay as they
        // were.
        r.state = 0;
        ApplyPlacementTransform(placement, r);
    }
    return files::WriteSelectionToStock(path, {0, 0}, mapped);
}

} // namespace commands
