#pragma once
// What the editing commands that choose their elements with a window (delete, copy, move, scale
// and rotate) share: the two corner steps and their prompts, the selection of the window, the
// corners shown as marked points, the redraw at the end of an edit, and the placement that maps
// the chosen elements from a base point to a destination.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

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

} // namespace commands
