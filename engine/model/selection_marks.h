#pragma once
// The selection marks (the elements a command has collected, drawn highlighted in every view)
// and the two set operations of the copy, move, delete and parameter commands: clamping a
// picking rectangle to the paper, and applying an operation to the elements a rectangle selects,
// cutting those that cross its sides.
//
// The marks live in the drawing state (SelectionMarkList); they are drawn through the view
// updates. What the display adds (the highlight style, drawing into the current view only and the
// window search of its element walk) comes through SelectionDisplay, which the display installs.

#include <cstdint>

#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"

namespace model {

struct DrawRequest;

// Highlight in the element's own colours, drawn with line widths.
constexpr uint8_t PenModeHighlightOwnColours = 4;

// Modes of UpdateSelectionMarks.
enum SelectionMarkMode : int16_t {
    MarksClear = 0,
    MarksAdd = 1,
    MarksRedraw = 2,
    MarksRemove = 3,
    MarksDropLast = 4,
    MarksAddWithArrows = 5,
};

// Searches of the display's element walk over the current world window.
enum class WindowSearch : uint8_t {
    Touching = 1, // the first element that lies at least partly inside
    Inside = 2,   // the first element that lies wholly inside
};

class SelectionDisplay {
public:
    virtual ~SelectionDisplay() = default;

    // "DispMode" of section "Condition": highlights use the element's own colours.
    virtual bool HighlightInOwnColours() const = 0;
    // The line-width display flag of the drawing code.
    virtual bool LineWidthDisplay() const = 0;
    virtual void SetLineWidthDisplay(bool on) = 0;
    // Draws elements first to last on the current drawing device only.
    virtual void DrawElementRange(ElementList& list, int32_t first, int32_t last,
                                  const DrawRequest& request) = 0;
    // The first element of first..last that the search finds, or -1; sets the drawing state's
    // step-boundary flag when the walk passes a step boundary.
    virtual int32_t FindElementInWindow(int32_t first, int32_t last, WindowSearch search) = 0;
};

// The installed display, or one that highlights with pen mode 1, draws nothing into the current
// view and finds nothing.
SelectionDisplay& ActiveSelectionDisplay();
// Installs a display owned by the caller; null puts the default one back.
void InstallSelectionDisplay(SelectionDisplay* display);

// Marks, unmarks and redraws elements in every view of the active document (modes above).
void UpdateSelectionMarks(int32_t element, int16_t mode);
// The same list drawn on the current drawing device only: 0 clears, 1 marks (pen mode 1), 2
// redraws every mark.
void UpdateSelectionMarksInView(int32_t element, int16_t mode);

// Orders the corners, clamps them to the paper, and gives the rectangle in drawing units and
// as a logical window {0, 0, w, h, w, h}.
void ClampRectToPaper(double x0, double y0, double x1, double y1, WindowLimits& world,
                      IntWindow& logical);

// Operations of CutElementsByRectangle on the elements a rectangle selects: 1 delete, 2 copy, 3
// delete and copy, 4 hide the inside and delete what crosses; copies and pieces are appended
// hidden (state 3) for the command's RevertCurrentStep.
enum RectangleOperation : int16_t {
    RectangleDelete = 1,
    RectangleCopy = 2,
    RectangleDeleteAndCopy = 3,
    RectangleHideInside = 4,
};

// Walks elements first to last - 1 that the current world window (narrowed to the rectangle by
// the caller) touches. The element number after the last one handled, or last when first >=
// last.
int32_t CutElementsByRectangle(int32_t first, int32_t last, double x0, double y0, double x1,
                               double y1, int16_t operation);

} // namespace model
