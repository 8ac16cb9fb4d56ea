#pragma once
// What the editing commands that choose their elements with a window (delete, copy, move, scale
// and rotate) share: the two corner steps and their prompts, the selection of the window, the
// corners shown as marked points, the redraw at the end of an edit, and the placement that maps
// the chosen elements from a base point to a destination.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/input/command_frame.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"

namespace display {
class CursorCommandHost;
}

namespace input {
class CommandHost;
}

namespace commands {

// Prompts of the window steps.
inline constexpr int WindowFirstCornerPrompt = 22006;    // "範囲枠角点を指定してください。"
inline constexpr int WindowDiagonalCornerPrompt = 22007; // "範囲枠対角点を指定してください。"
inline constexpr int BasePointPrompt = 22018;            // "基点を指定してください。"
inline constexpr int NewBasePointPrompt = 22019;         // "新基点を指定してください。"

// Rubber-band modes: the rectangle from the anchor, and the drag of the preview pairs.
inline constexpr uint16_t RubberWindow = 2;
inline constexpr uint16_t RubberDragSelection = 20;

// The selection kind the editing commands pass: elements at least partly inside the window.
inline constexpr int16_t WindowTouchingKind = 1;
// Only selection mode 1 ("枠内のすべて") is offered.
inline constexpr std::array<int16_t, 7> WindowSelectionOnly{1, 0, 0, 0, 0, 0, 0};

// The corners in order: x1 <= x2 and y1 <= y2.
struct SelectionWindow {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The window of two corners; nullopt when they share an x or a y.
std::optional<SelectionWindow> MakeSelectionWindow(model::DrawingPoint a, model::DrawingPoint b);

// The elements of records 0 to last (the whole list when last is negative) that the window
// selects, as the view draws them, in log order. Deleted records, step markers and elements the
// view does not draw are never selected.
std::vector<int32_t> ElementsInWindow(const SelectionWindow& window, int16_t kind, int32_t last);

// A selected element, and whether the search that found it passed a step boundary (a step marker
// of kind 10 or less) or the record just before it is one.
struct WindowHit {
    int32_t element = 0;
    bool afterBoundary = false;
};
std::vector<WindowHit> WindowHits(const SelectionWindow& window, int16_t kind, int32_t last);

// The separator markers between the new records of a copy or a move: a hit after a boundary asks
// for one kind-2 marker before the next new record, never two in a row.
class SeparatorRule {
public:
    void Found(const WindowHit& hit) { m_pending = m_pending || hit.afterBoundary; }
    void BeforeNewRecord();

private:
    bool m_pending = false;
};

// Appends a copied or moved record hidden (state 3), for the step's RevertCurrentStep; a bitmap
// gets its own picture block, so that each record frees its own. A record the store refuses is
// left out.
void AppendPlacedRecord(model::ElementList& list, model::ElementRecord record);

// Receives a copy of each selected element that is not auxiliary, with its element number.
using SelectionSink = std::function<void(const model::ElementRecord& record, int32_t element)>;

// The number of selected elements that count: auxiliary elements and the connecting lines of the
// machining path (layer 0, pen 5 or more) do not. Every selected element but the auxiliary ones
// goes to sink, when one is given. With a bound only records below it are searched. The marked
// points are emptied at the end.
int CollectWindowSelection(const model::ElementList& list, const SelectionWindow& window,
                           int16_t kind, const SelectionSink* sink,
                           std::optional<int32_t> bound = std::nullopt);

// The corners as four marked points of kind 2: (x1, y1), (x1, y2), (x2, y2), (x2, y1).
void MarkWindowCorners(display::CursorCommandHost& marks, const SelectionWindow& window);
// Drops every marked point but the four corners.
void KeepOnlyWindowCorners(display::CursorCommandHost& marks);

// The start call of a window command: prompt panes "作図" / the command / 22006 and only the
// window selection mode offered.
void StartWindowCommand(input::CommandHost& routing, int commandId);
// The end call: marked points and selection marks cleared.
void EndWindowCommand(display::CursorCommandHost& marks);
// Step 1: a step back stays at 1; a point becomes the anchor of the window's rubber band. The
// next step.
int16_t WindowFirstCornerStep(input::CommandHost& routing, int16_t event);
// The step back of step 2: rubber band off, prompt 22006, step 1.
int16_t WindowStepBack(input::CommandHost& routing);
// Step 2's window: the anchor and the cursor; nullopt for a degenerate window.
std::optional<SelectionWindow> DiagonalCornerWindow();
// Step 2 of a command that works on each window in turn: a step back goes to step 1 and a
// degenerate window stays at 2; otherwise the rubber band goes off, prompt 22006 shows and work
// runs on the window before step 1 comes again. The next step.
int16_t DiagonalCornerStep(input::CommandHost& routing, int16_t event,
                           const std::function<void(const SelectionWindow&)>& work);

// After a move or a delete, with "DispClean" on: the whole drawing redrawn in all views, or the
// view rebuilt when the drawing asked for a full refresh. The request is cleared either way.
void RedrawAfterEdit(input::CommandHost& routing);

// Maps elements from a base point to a destination, scaled and turned (degrees, counter-clockwise)
// about the base point.
struct PlacementTransform {
    double baseX = 0;
    double baseY = 0;
    double destinationX = 0;
    double destinationY = 0;
    double scale = 1;
    double rotation = 0;
};

// Lines and auxiliary elements map both ends; arcs their centre, radii and rotation; texts their
// point, sizes and direction; bitmaps their frame's centre and size (the frame stays upright).
// Other types stay as they are.
void ApplyPlacementTransform(const PlacementTransform& placement, model::ElementRecord& record);

// What copy and move reach around them.
struct PlacementCommandContext {
    input::CommandFrame frame;         // prompt bar, steps, dialogs, the drawn-element entry
    display::CursorCommandHost& marks; // the marked points
    // The stock file of the drag preview; an empty path fails the write.
    std::function<std::filesystem::path()> stockFile;
    // The designated-layer mode (11010): new records go onto the current layer.
    std::function<bool()> specifiedLayer;
    // The other views end their command and take this one at step 1; may be empty.
    std::function<void(int commandId)> takeOverOtherViews;
    // The views of the other documents go back to step 1 with the current prompt; may be empty.
    std::function<void()> restartOtherViews;
};

// What copy and move keep between calls, in the document's command work values: the window, the
// base point and the element-count bound of the copy.
void KeepWindow(const SelectionWindow& window);
SelectionWindow KeptWindow();
void KeepBasePoint(model::DrawingPoint point);
model::DrawingPoint KeptBasePoint();
void KeepBound(int32_t bound);
int32_t KeptBound();

// Step 1 of copy and move: the other views take the command over, then the first corner.
int16_t PlacementFirstCornerStep(const PlacementCommandContext& context, int commandId,
                                 int16_t event);
// Step 2's window for copy and move: not degenerate, and selecting at least one element that
// counts among all records; nullopt when the click is ignored.
std::optional<SelectionWindow> AcceptedWindow();
// The window taken: kept, its corners marked, the rubber band off, prompt 22018. Step 3.
int16_t AskBasePoint(const PlacementCommandContext& context, const SelectionWindow& window);
// Back at the diagonal corner: marked points cleared, the rectangle from the anchor, prompt
// 22007. Step 2.
int16_t BackToDiagonalCorner(const PlacementCommandContext& context);

// Writes the selection gathered at the base point to the stock file; a result of
// files::WriteStockFile's kind.
using SelectionWriter = std::function<int16_t(const std::filesystem::path& path,
                                              model::DrawingPoint base,
                                              std::span<const model::ElementRecord> records)>;
// Step 3's point: the selection (below bound, when given) gathered and written relative to the
// cursor, read back as the drag preview that follows the cursor, prompt 22019; step 4. When
// nothing counts or the write fails: BackToDiagonalCorner.
int16_t TakeBasePoint(const PlacementCommandContext& context, std::optional<int32_t> bound,
                      const SelectionWriter& write);
// Step 4's step back: only the corners kept, the rubber band off, prompt 22018. Step 3.
int16_t DestinationStepBack(const PlacementCommandContext& context);
// The drag preview started again after a placement: corners marked, preview from (0, 0),
// prompt 22019.
void ResumeDragPreview(const PlacementCommandContext& context);

// The preview of scale-rotate-move: the records mapped about the base point to (0, 0), scaled
// and turned, then written as the copy writes them.
int16_t WriteTransformedSelectionToStock(const std::filesystem::path& path,
                                         model::DrawingPoint base,
                                         std::span<const model::ElementRecord> records,
                                         double rotation, double scale);

} // namespace commands
