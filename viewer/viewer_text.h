#pragma once
// The viewer's text drawing: simpler than the engine's. Characters sit by their nominal widths
// only (a double-byte character the full width W, a single-byte one W / 2) plus the spacing;
// stroke-font glyphs are drawn with the engine's glyph drawer, TrueType characters as filled
// outlines of a font made from the drawing's face for the text's slot.

#include <cstdint>

#include "engine/display/screen_line.h"
#include "engine/model/element_record.h"
#include "viewer/render_frame.h"

namespace viewer {

// One text as a loop hands it over: the record in drawing units of the plane, the mapping of the
// loop, its request, and the line (pen, raster operation) to draw with. A search sets found.
struct ViewerTextJob {
    const model::ElementRecord* text = nullptr;
    DeviceFrame frame;
    uint8_t requestFlags = 0;
    uint8_t searchMode = 0;
    display::ScreenLine line;
    bool found = false;
};

// The lengths of a text of n characters: along its direction the sum of the character widths
// plus n - 1 spacings, down a column n heights plus n - 1 spacings.
struct TextRunLengths {
    double along = 0;
    double down = 0;
};
TextRunLengths MeasureTextRuns(const model::ElementRecord& text, double width, double height,
                               double spacingX, double spacingY);

// On the screen: the text's box when it is too small to read and the request asks for it, else
// its TrueType characters (drawing only) or its stroke glyphs.
void ViewerDrawStrokeText(ViewerTextJob& job);
// The TrueType part, with the spacing in device units along x and y.
void ViewerDrawTrueTypeText(ViewerTextJob& job, double spacingX, double spacingY);

} // namespace viewer
