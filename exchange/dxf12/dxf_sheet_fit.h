#pragma once
// A drawing opened from a DXF or DWG file keeps the file's coordinates, which may lie anywhere.
// The fit makes the sheet as large as the drawing plus a margin of 10 millimetres on every side,
// resets the sheet's units and scales, and moves the drawing so that its lower-left corner lies
// 10 millimetres from the sheet's.

#include <optional>

#include "engine/model/window_clip.h"

namespace model {
struct ElementRecord;
}

namespace exchange {

struct DxfSheetRecord;

// The box a drawn element covers (a text's by its glyph box), or nothing for an element that
// does not count: a step marker, a deleted record, an auxiliary element, an element beyond the
// coordinate limit.
std::optional<model::WindowRect> DrawnElementBox(const model::ElementRecord& record);

// Grows box (nothing yet: the element's own box) to hold what a written file shows of the
// element: its drawn box, an auxiliary line's too. Boxes that are not finite, and elements the
// writers leave out for a point they reach beyond the numbers, are passed over.
void GrowByWrittenElement(std::optional<model::WindowRect>& box,
                          const model::ElementRecord& record);

// Fits the sheet of the current drawing to its live elements. When sheet is given it gets the
// new paper limits as well.
void FitSheetToImportedDrawing(DxfSheetRecord* sheet = nullptr);

// True when the live elements of the current drawing lie inside the rectangle (x0, y0) to
// (x1, y1), give or take a hundredth of its size, or when there are none: the header extents a
// file gave, placed as its elements were, hold what the file really holds.
bool ImportedDrawingWithin(double x0, double y0, double x1, double y1);

// The same fit for a file whose header left no extents: the elements read give them. A drawing
// without any element keeps its sheet; false then.
bool FitSheetToElementsRead();

// How many fits have run in this process; each one moves every element of the drawing.
int SheetFitCount();

} // namespace exchange
