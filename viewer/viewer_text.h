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

// The text's display cache mapped into drawing-window pixels: lengths in quarter pixels, angles
// in hundredths of a degree.
struct SmallTextMetrics {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w4 = 0;
    int32_t h4 = 0;
    int32_t sx4 = 0;
    int32_t sy4 = 0;
    int32_t angle100 = 0;
    int32_t slant100 = 0;
};
// The 2-D loop's path for small texts wholly inside the drawing rectangle: the box up to a
// cached height of 20, TrueType from there on (its font from the cached sizes), else the stroke
// glyphs.
void ViewerDrawSmallText(ViewerTextJob& job, const SmallTextMetrics& metrics);

// A text on a printed page: the frame maps the page window onto the page in dots (the print
// job's offsets included), the display layer's current device and view being the page's. During
// the count pass nothing is drawn in TrueType; any text marks the page as having content.
struct ViewerPageTextJob {
    const model::ElementRecord* text = nullptr;
    DeviceFrame frame;
    bool countPass = false;
    bool monochrome = false;
    display::ScreenLine line; // its colour is the text's pen
    bool hasContent = false;
};
// Stroke glyphs, or TrueType for a text with a font word whose cell is 8 page units or more.
void ViewerDrawText(ViewerPageTextJob& job);
// Opaque-free TrueType in the pen's display colour (black on a monochrome print), copied.
void ViewerDrawPageTrueTypeText(ViewerPageTextJob& job, double spacingX, double spacingY);

} // namespace viewer
