/*
 * Keeps the drawn, hidden and suppressed bits of the cursor block up to date without drawing. Hide
 * and show switch the hidden bit, whereas erase and draw change only the drawn bit and do nothing
 * while the mark is hidden. The suppressed bit blocks all four. Showing and drawing pass the
 * cursor to the rubber band through RecordCursor.
 */
#include "viewer/viewer_cursor_marks.h"

#include "engine/display/cursor_marks.h"
#include "engine/display/display_layer.h"
#include "engine/model/drawing_state.h"

namespace viewer {

namespace {

// True when at least one of the bits is set, so a combined mask asks for "one or the other".
bool Has(uint16_t flags, uint16_t bits) {
    return (flags & bits) != 0;
}

// The rubber band for the cursor without a device to draw on: a storing mode keeps the cursor,
// any other draws nothing.
void RecordCursor(model::DrawingState& state) {
    display::DisplayLayer& layer = display::Layer();
    platform::DrawDevice* device = layer.currentDrawDC;
    // The device is taken away only for the call below and put back after it, since the layer is
    // shared.
    layer.currentDrawDC = nullptr;
    const model::CursorBlock& cursor = state.view.cursor;
    display::CRubberBand(state).DrawFeedback(cursor.x, cursor.y,
                                             static_cast<int16_t>(cursor.feedbackMode));
    layer.currentDrawDC = device;
}

} // namespace

void ViewerHideCursorMark(model::DrawingState& state) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (Has(flags, display::CursorMarkSuppressed)) {
        return;
    }
    // Clearing the drawn bit makes the next show record the cursor again.
    flags &= ~display::CursorMarkDrawn;
    flags |= display::CursorMarkHidden;
}

void ViewerShowCursorMark(model::DrawingState& state) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (Has(flags, display::CursorMarkSuppressed)) {
        return;
    }
    if (!Has(flags, display::CursorMarkDrawn)) {
        RecordCursor(state);
        flags |= display::CursorMarkDrawn;
    }
    flags &= ~display::CursorMarkHidden;
}

void ViewerEraseCursorMark(model::DrawingState& state) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (!Has(flags, display::CursorMarkHidden | display::CursorMarkSuppressed)) {
        flags &= ~display::CursorMarkDrawn;
    }
}

void ViewerDrawCursorMark(model::DrawingState& state) {
    uint16_t& flags = state.view.cursor.markFlags;
    if (!Has(flags, display::CursorMarkHidden | display::CursorMarkSuppressed)) {
        // Unlike showing, this records the cursor even when the mark already counts as drawn.
        RecordCursor(state);
        flags |= display::CursorMarkDrawn;
    }
}

} // namespace viewer
