#pragma once
// The viewer's two screen-line primitives beside the engine's (engine/display/screen_line.h).
// They differ in two ways: a segment whose ends coincide is not widened to a pixel-long line
// (a tool path has many zero-length moves, and widening them paints pixels that are not on the
// path), and dashed lines are set point by point in their colour rather than combined through
// the raster operation, so a dashed line drawn twice with the exclusive-or pens stays visible.

#include "engine/display/screen_line.h"
#include "platform/draw_device.h"

namespace viewer {

// The colour of the points of a dashed line of a colour index: the exclusive-or table's entry
// under the feedback and thin pen sets, the background colour in monochrome copy output, else the
// viewer's colour.
platform::Color ViewerLineColor(int colorIndex);

// Adds the segment (drawing-window pixels, y up) to the engine's open polyline buffer; while the
// buffer is in its dashed state the segment's points are set at once along the line.
void ViewerAddLineToPolyline(const display::ScreenLine& line);

// One segment in device coordinates as they stand, with the line's raster operation.
void ViewerDrawRopLine(const display::ScreenLine& line);

} // namespace viewer
