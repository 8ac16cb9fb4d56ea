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

} // namespace commands
