#pragma once
// A new drawing in the global state: the empty drawing, the sheet a header gives, and the work
// table's defaults. Above both the drawing state and the default fonts, which a sheet applies.

#include <cstdint>

namespace model {

class DrawingDocument;

// Clears the document's part of the global state that a drawing's own work leaves behind (marked
// and rubber-band points, selection marks, relative origin, command buffers, view memories, the
// grid angle, the auxiliary display switch, the search position, the scale confirmation, the
// saved header, the layer names and titles), so that a document made next takes none of the
// drawing that was loaded before. The values the settings give every drawing (cursor step, point
// mark size, default fonts, option words, the layer order) stay.
void ClearDocumentWorkingValues();
// Sets the global state to a new, empty A3 drawing in millimetres at 1:1.
void InitNewDrawing();
// Applies the header to the global state: converts a header without the format tag, computes the
// unit factor, the paper in drawing units and the logical extents, resets the layer display and
// the draw requests, places the world window by the origin mode and applies the default fonts.
// Returns 1.
int SetUpDrawingSheet(DrawingDocument* document, int16_t originMode);
// The same without the default fonts, for a drawing that takes them once its file is read.
void SetUpSheet(int16_t originMode);
// Resets the global header, the layer names and the titles for a drawing started from the work
// table.
void SetDrawingDefaults();

} // namespace model
