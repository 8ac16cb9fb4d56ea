#pragma once
// A drawing opened from a DXF or DWG file keeps the file's coordinates, which may lie anywhere.
// The fit makes the sheet as large as the drawing plus a margin of 10 millimetres on every side,
// resets the sheet's units and scales, and moves the drawing so that its lower-left corner lies
// 10 millimetres from the sheet's.

namespace exchange {

struct DxfSheetRecord;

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

} // namespace exchange
