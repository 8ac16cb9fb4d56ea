#pragma once
// Setting the cursor of a view: the cursor position and work point, its pixel in the drawing
// window, and the grid phase (the cursor position modulo the cursor step, along the rotated grid
// while the cursor mark draws marks along it); and the point a cursor-key step moves to.

#include <cstdint>

#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"

namespace display {

class ViewHost;

// The cursor block and the grid phase of the drawing state's view part.
using CursorBlock = model::CursorBlock;
using GridPhase = model::DrawingPoint;
using model::DrawingPoint;

// The cursor step (the pitch of the cursor grid) and the rotated grid: its angle in degrees and
// its origin.
struct GridSettings {
    double cursorStep = 0.1;
    double gridAngle = 0;
    double originX = 0;
    double originY = 0;
};

// Feedback modes whose cursor mark follows the rotated grid.
bool IsRotatedGridMode(uint16_t feedbackMode);

// (x mod p, y mod p) with a floor modulo; (u mod p, 0) along the rotated grid, u being the
// distance from the grid's origin along its direction. A step of 0 gives (0, 0).
GridPhase ComputeGridPhase(double x, double y, double cursorStep);
GridPhase ComputeRotatedGridPhase(double x, double y, const GridSettings& grid);
// The rotated form in the rotated-grid modes, the plain form otherwise.
GridPhase CursorGridPhase(double x, double y, uint16_t feedbackMode, const GridSettings& grid);

// The cursor for a pixel of the view's client area (x from its left edge, row from its top, both
// clamped to the drawing window): on the cursor grid shifted by the grid phase, or, along the
// rotated grid, projected on the grid's line through its origin and put on the cursor step
// there. The mapping must be recomputed; a step of 0 counts as 0.1.
DrawingPoint CursorAtPixel(const ViewTransform& view, int x, int row, const GridSettings& grid,
                           const GridPhase& phase, bool rotatedGrid);

// Sets the cursor: recomputes the mapping, erases the cursor marks of the other views, clamps
// (x, y) to the paper when asked, computes the grid phase (always the plain form), maps the
// cursor to its pixel (both 0 while the logical window has no width or height) and makes
// (x, y) the cursor position and the work point.
void SetCursorPosition(ViewTransform& view, CursorBlock& cursor, GridPhase& phase,
                       const GridSettings& grid, double x, double y, bool clamp, ViewHost& host);
// The same without erasing other views' marks, clamping to the world window, and with the grid
// phase of the cursor's feedback mode.
void SetCursorInWindow(ViewTransform& view, CursorBlock& cursor, GridPhase& phase,
                       const GridSettings& grid, double x, double y, bool clamp);

// a + b rounded to 15 significant decimal digits (a itself when b is 0), so that repeated
// cursor steps of 0.1 stay on the decimal grid.
double RoundTo15Digits(double a, double b);

// The point dx, dy cursor steps away from the cursor position. Along the rotated grid the step
// runs along the grid's direction from the start point of the current element, by dx when the
// key moved more across than up, else by dy.
DrawingPoint CursorKeyTarget(const CursorBlock& cursor, const GridSettings& grid, int16_t dx,
                             int16_t dy, double startX, double startY);

} // namespace display
