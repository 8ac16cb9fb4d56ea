#include "engine/commands/command_feedback.h"

#include "engine/display/cursor_commands.h"
#include "engine/display/rubber_band.h"

namespace commands {

void StoreAnchor(model::DrawingPoint point) {
    display::DrawRubberBand(point.x, point.y, display::StorePointMode);
}

void ClearMarkedPoints(display::CursorCommandHost& marks) {
    display::RedrawAuxiliaryPoints(marks, 0);
    model::GlobalDrawingState().document.markedPoints.count = 0;
}

void ClearShownMarkedPoints(display::CursorCommandHost& marks) {
    if (model::GlobalDrawingState().document.markedPoints.count > 0) {
        ClearMarkedPoints(marks);
    }
}

} // namespace commands
