#pragma once
// Texts on printed, preview and PDF pages. A text is drawn with the stroke font, whose strokes
// become page lines in the text's pen, or with the TrueType face of its font slot one character
// at a time. TrueType texts smaller than 8 pixels are printed with the stroke font, where a face
// could not draw them legibly anyway. In a dry run only the stroke outlines are tested against
// the tile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/model/stroke_font.h"
#include "platform/font_engine.h"
#include "print/page_render_state.h"

namespace print {

// Draws the text of the page state's element copy (still in world units).
void DrawPageText();

// The text being drawn, in device pixels (y up): its reference point with the page offset, cell
// and spacing, direction and slant, and how far the characters drawn so far have advanced.
struct PageTextFrame {
    double x = 0;
    double y = 0;
    double w = 0; // of a full-width character
    double h = 0;
    double spacingX = 0;
    double spacingY = 0;
    double cosA = 1;
    double sinA = 0;
    double slantTan = 0;
    double advX = 0; // along the writing direction of horizontal text
    double advY = 0; // downward for vertical text
    bool vertical = false;
};

// Grid units of a stroke glyph: full width W / 128 across and H / 128 up, half width W / 256
// across, half size W / 256 and H / 256.
enum class StrokeGlyphMode { HalfSize = 0, HalfWidth = 1, FullWidth = 2 };

// Draws glyph words at the frame's advance as page lines in the element's pen, clipped to the
// tile; arcs are cut into chords no further than a pixel from the circle.
void DrawStrokeGlyphOnPage(PageRenderState& state, const PageTextFrame& frame,
                           std::span<const uint16_t> words, StrokeGlyphMode mode);
// Loads the character's glyph and draws it; nothing for a character the font lacks.
void DrawStrokeCharOnPage(PageRenderState& state, const PageTextFrame& frame, uint16_t jisCode,
                          StrokeGlyphMode mode);

// The TrueType route: the characters in the face of the text's font slot, through
// DrawTrueTypeChar; in a dry run their stroke glyphs are tested instead.
void DrawPageTrueTypeText(PageRenderState& state, PageTextFrame& frame);

// Copies the glyph of the JIS code from the loaded stroke font into the buffer and returns its
// word count; 0 when the font does not hold the code, so that the character stays blank on pages.
size_t LoadStrokeGlyphForPage(uint16_t jisCode,
                              std::span<uint16_t, model::MaxStrokeGlyphWords> buffer);

// Widens or narrows the font of the description until the character's ink (its B width; the C
// width for the spaces and for a B width of 1) is target wide, or, where no width gives exactly
// that, the narrowest that is wider. The font last made, null when none could be made; the
// description keeps the width used.
std::unique_ptr<platform::TrueTypeFont> MeasureTrueTypeChar(const platform::FontEngine& engine,
                                                            uint16_t code, int target,
                                                            platform::LogFont& description);

} // namespace print
