#pragma once
// The cursor mark of a view: the cursor cross at the cursor's pixel and the rubber band of the
// feedback mode at the cursor position, drawn in exclusive-or on the view's image. Three bits of
// the cursor block say where it stands: drawn, hidden until shown again (while a command step
// runs), and suppressed. A view keeps the values its mark was drawn with, so the mark is always
// removed with exactly those values even when the cursor, the mode or the points changed since.
//
// The routines of one view draw on the current drawing device through the current view
// transform, with the view's context loaded. The routines for all views do the operation in one
// view and pass it to the document's other views by update hints, around saving and loading that
// view's context.

#include <cstdint>

#include "engine/display/rubber_band.h"

namespace model {
class DrawingView;
struct DrawingState;
} // namespace model

namespace display {

struct ViewTransform;

inline constexpr uint16_t CursorMarkDrawn = 1;
inline constexpr uint16_t CursorMarkHidden = 4;
inline constexpr uint16_t CursorMarkSuppressed = 8;

// What a view's image holds of the mark: the values it was drawn with.
struct DrawnCursorMark {
    bool present = false;
    int16_t deviceX = 0;
    int16_t deviceY = 0;
    double x = 0;
    double y = 0;
    int16_t mode = 0;
    RubberBandPoints points{};
};

// The four operations of one view on the loaded state and its image. Without a current drawing
// device the flags change and nothing is drawn (the image is painted anew later).
void HideCursorMark(model::DrawingState& state, DrawnCursorMark& image);
void ShowCursorMark(model::DrawingState& state, DrawnCursorMark& image);
void EraseCursorMark(model::DrawingState& state, DrawnCursorMark& image);
void DrawCursorMark(model::DrawingState& state, DrawnCursorMark& image);

// After the view's image was painted anew (it holds no mark): the mark again where the flags
// say it is drawn, at the cursor's pixel in the view transform.
void RestoreCursorMark(model::DrawingState& state, DrawnCursorMark& image,
                       const ViewTransform& view);

enum class CursorMarkOperation { Hide, Show, Erase, Draw };

// The update hint that passes an operation to the other views.
int CursorMarkHint(CursorMarkOperation operation);
// The operation an update hint asks for; false for other hints.
bool CursorMarkOperationOf(int hint, CursorMarkOperation& operation);

// What the routines for all views need of the windows.
class CursorMarkHost {
public:
    virtual ~CursorMarkHost() = default;
    // Null when no view is active.
    virtual model::DrawingView* ActiveMarkView() = 0;
    // The operation on the view's own image, its context being loaded.
    virtual void ApplyCursorMark(model::DrawingView& view, CursorMarkOperation operation) = 0;
    // The hint to every other view of the sender's document, which loads its own context; the
    // sender's work point goes along (the views take it as their cursor on hint 2035).
    virtual void SendCursorMarkHint(model::DrawingView& sender, int hint,
                                    const model::DrawingPoint& workPoint) = 0;
};

// The operation in the active view, then in the document's other views.
void CursorMarkInAllViews(CursorMarkHost& host, CursorMarkOperation operation);
// The operation for the given view, whose context is loaded, then in its document's other views
// (Hide-, Show-, Erase- and DrawCursorMarkInOtherViews). A null view does nothing.
void CursorMarkInOtherViews(CursorMarkHost& host, model::DrawingView* view,
                            CursorMarkOperation operation);

// Sets the cursor of the active view (clamped to the paper for the second) after erasing the
// marks, and draws the marks of the document's views at the new place.
void MoveCursorAndUpdateViews(CursorMarkHost& host, double x, double y);
void MoveCursorInPaperAndUpdateViews(CursorMarkHost& host, double x, double y);

} // namespace display
