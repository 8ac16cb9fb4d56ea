#pragma once
// The display side of the interactive commands: the rubber band's anchor and the temporary
// marked points.

#include "engine/model/drawing_state.h"

namespace display {
class CursorCommandHost;
}

namespace commands {

// Stores the point as the rubber band's anchor.
void StoreAnchor(model::DrawingPoint point);
// Removes the temporary marked points from every view and empties the table.
void ClearMarkedPoints(display::CursorCommandHost& marks);
// The same when the table holds any: a command's end leaves no marks behind and redraws nothing
// when there are none.
void ClearShownMarkedPoints(display::CursorCommandHost& marks);

} // namespace commands
