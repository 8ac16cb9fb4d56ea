#pragma once
// The viewer's cursor marks. The viewer has no drawing commands, so where the engine draws the
// cursor cross and the rubber band of the feedback mode in exclusive-or, the viewer's operations
// draw nothing: they keep the engine's drawn, hidden and suppressed flags, and where the engine
// puts a mark they still hand the cursor to the rubber band, whose mode stays 0, so the cursor is
// only recorded as point 0 of the document's rubber-band points.

namespace model {
struct DrawingState;
}

namespace viewer {

void ViewerHideCursorMark(model::DrawingState& state);
void ViewerShowCursorMark(model::DrawingState& state);
void ViewerEraseCursorMark(model::DrawingState& state);
void ViewerDrawCursorMark(model::DrawingState& state);

} // namespace viewer
