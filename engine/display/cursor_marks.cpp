/*
 * Draws a view's cursor cross and feedback rubber band in exclusive-or, so that drawing the same
 * values a second time takes them off again. The flag bits in the loaded cursor block and the
 * record of what the image holds have to change together, or a stray mark stays behind. Hide
 * leaves a bit that blocks Draw until Show, while Erase lets the next Draw bring the mark back. A
 * move erases the marks, sets the new position and draws; both passes go through
 * CursorMarkInOtherViews, which applies the operation to the given view before handing it on.
 */
#include "engine/display/cursor_marks.h"

#include "engine/display/display_layer.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/feedback_drawing.h"
#include "engine/display/truncation.h"
#include "engine/display/update_hints.h"
#include "engine/display/view_host.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"

namespace display {

namespace {

// True when at least one of the bits is set, so a combined mask asks for either state.
bool Has(uint16_t flags, uint16_t bits) {
    return (flags & bits) != 0;
}

// The rubber band gets the stored points, not the state's current ones. The cross style is read at
// each call, so a second draw cancels the cross only while the style is the one it was drawn with.
void DrawMarkWith(model::DrawingState& state, DrawnCursorMark& values) {
    DrawCursorCross(values.deviceX, values.deviceY, ProgramCursorStyle());
    CRubberBand(state, values.points).DrawFeedback(values.x, values.y, values.mode);
}

// Draws the mark again with the values it was drawn with.
void RemoveMark(model::DrawingState& state, DrawnCursorMark& image) {
    if (image.present && Layer().currentDrawDC != nullptr) {
        DrawMarkWith(state, image);
    }
    image.present = false;
}

// The mark with the current values; an old one goes first, so the image never holds two.
void PutMark(model::DrawingState& state, DrawnCursorMark& image) {
    RemoveMark(state, image);
    if (Layer().currentDrawDC == nullptr) {
        return;
    }
    const model::CursorBlock& cursor = state.view.cursor;
    DrawCursorCross(cursor.deviceX, cursor.deviceY, ProgramCursorStyle());
    // Drawn through the state's own points: a storing mode keeps the cursor there.
    CRubberBand(state).DrawFeedback(cursor.x, cursor.y, static_cast<int16_t>(cursor.feedbackMode));
    // Copied after the draw, so the points include what a storing mode has just kept there.
    image = {true,
             cursor.deviceX,
             cursor.deviceY,
             cursor.x,
             cursor.y,
             static_cast<int16_t>(cursor.feedbackMode),
             state.document.rubberBandPoints};
}

// Adapts SetCursorPosition's request to erase the other views' marks.
class MarkEraser : public ViewHost {
public:
    MarkEraser(CursorMarkHost& host, model::DrawingView* view) : m_host(host), m_view(view) {}
    void MessageBeep() override {}
    void InvalidateActiveView(bool) override {}
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    // The given view's own mark goes too: CursorMarkInOtherViews starts with that view and then
    // sends the hint.
    void EraseCursorMarkInOtherViews() override {
        CursorMarkInOtherViews(m_host, m_view, CursorMarkOperation::Erase);
    }

private:
    CursorMarkHost& m_host;
    model::DrawingView* m_view;
};

void MoveCursor(CursorMarkHost& host, double x, double y, bool inPaper) {
    model::DrawingView* active = host.ActiveMarkView();
    if (active == nullptr) {
        return;
    }
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    MarkEraser eraser(host, active);
    SetCursorPosition(view, state.view.cursor, state.view.gridPhase, GridSettingsOf(state), x, y,
                      inPaper, eraser);
    // Needed before the draw pass, which reads the state's work point and saves the context; until
    // here the new mapping and work point exist only in the local copy.
    StoreViewTransform(view, state);
    CursorMarkInOtherViews(host, active, CursorMarkOperation::Draw);
}

} // namespace

// Flags of 1 (drawn) become 4 (hidden), and another Hide leaves 4. Show then draws the mark and
// gives 1 again, so the calls do not nest: one Show ends several Hides.
void HideCursorMark(model::DrawingState& state, DrawnCursorMark& image) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (Has(flags, CursorMarkSuppressed)) {
        return;
    }
    if (Has(flags, CursorMarkDrawn)) {
        RemoveMark(state, image);
        flags &= ~CursorMarkDrawn;
    }
    flags |= CursorMarkHidden;
}

void ShowCursorMark(model::DrawingState& state, DrawnCursorMark& image) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (Has(flags, CursorMarkSuppressed)) {
        return;
    }
    if (!Has(flags, CursorMarkDrawn)) {
        PutMark(state, image);
        const model::CursorBlock& cursor = state.view.cursor;
        // The phase is taken afresh from where the cursor stands now, and only when the mark was
        // not already drawn.
        state.view.gridPhase =
            CursorGridPhase(cursor.x, cursor.y, cursor.feedbackMode, GridSettingsOf(state));
        flags |= CursorMarkDrawn;
    }
    flags &= ~CursorMarkHidden;
}

void EraseCursorMark(model::DrawingState& state, DrawnCursorMark& image) {
    uint16_t& flags = state.view.cursor.markFlags;
    // A hidden mark keeps its flags, so an erase and draw pair during a command step does not
    // bring it back early.
    if (Has(flags, CursorMarkDrawn) && !Has(flags, CursorMarkHidden | CursorMarkSuppressed)) {
        RemoveMark(state, image);
        flags &= ~CursorMarkDrawn;
    }
}

void DrawCursorMark(model::DrawingState& state, DrawnCursorMark& image) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (!Has(flags, CursorMarkHidden | CursorMarkSuppressed)) {
        // The drawn bit is not tested: PutMark first removes what the image holds, so a repeated
        // Draw moves the mark instead of cancelling it.
        PutMark(state, image);
        flags |= CursorMarkDrawn;
    }
}

void RestoreCursorMark(model::DrawingState& state, DrawnCursorMark& image,
                       const ViewTransform& view) {
    // Cleared before PutMark, which would otherwise draw the old mark onto the fresh image while
    // trying to remove it.
    image.present = false;
    model::CursorBlock& cursor = state.view.cursor;
    if (!Has(cursor.markFlags, CursorMarkDrawn)) {
        return;
    }
    // The pixel is derived again because the transform may differ from the one the cursor was
    // placed with. With a zero extent the old pixel stays.
    if (view.logicalWidth != 0 && view.logicalHeight != 0) {
        const PixelPoint pixel = MapToPixel(view, cursor.x, cursor.y);
        cursor.deviceX = Wrap16(pixel.x);
        cursor.deviceY = Wrap16(pixel.y);
    }
    PutMark(state, image);
}

int CursorMarkHint(CursorMarkOperation operation) {
    switch (operation) {
    case CursorMarkOperation::Hide:
        return HideCursorMarkHint;
    case CursorMarkOperation::Show:
        return ShowCursorMarkHint;
    case CursorMarkOperation::Erase:
        return EraseCursorMarkHint;
    case CursorMarkOperation::Draw:
        return DrawCursorMarkHint;
    }
    return RepaintHint;
}

bool CursorMarkOperationOf(int hint, CursorMarkOperation& operation) {
    for (CursorMarkOperation each : {CursorMarkOperation::Hide, CursorMarkOperation::Show,
                                     CursorMarkOperation::Erase, CursorMarkOperation::Draw}) {
        // Searches through CursorMarkHint itself, so the two directions cannot disagree. The
        // output is left untouched when no operation matches.
        if (CursorMarkHint(each) == hint) {
            operation = each;
            return true;
        }
    }
    return false;
}

void CursorMarkInAllViews(CursorMarkHost& host, CursorMarkOperation operation) {
    CursorMarkInOtherViews(host, host.ActiveMarkView(), operation);
}

void CursorMarkInOtherViews(CursorMarkHost& host, model::DrawingView* view,
                            CursorMarkOperation operation) {
    if (view == nullptr) {
        return;
    }
    host.ApplyCursorMark(*view, operation);
    model::DrawingState& state = model::GlobalDrawingState();
    // A copy, not a reference, because the receiving views load their own contexts into the same
    // global state.
    const model::DrawingPoint workPoint = state.view.workPoint;
    // Saved after the operation so that the changed flags are kept; the load below brings this
    // view's context back once the others have used the global state.
    model::SaveDocumentContext(view);
    host.SendCursorMarkHint(*view, CursorMarkHint(operation), workPoint);
    model::LoadDocumentContext(view);
}

void MoveCursorAndUpdateViews(CursorMarkHost& host, double x, double y) {
    MoveCursor(host, x, y, false);
}

void MoveCursorInPaperAndUpdateViews(CursorMarkHost& host, double x, double y) {
    MoveCursor(host, x, y, true);
}

} // namespace display
