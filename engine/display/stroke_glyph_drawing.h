#pragma once
// The stroke glyphs of texts as segments, and the output that every segment of a text goes
// through: clipped to the drawing window, then drawn into the polyline buffer or, in window
// search, tested against the window.

#include <cstdint>
#include <span>

namespace display {

struct TextDrawContext;

// A segment in drawing-window pixels (y up).
void OutputTextSegment16(TextDrawContext& context, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void OutputTextSegment(TextDrawContext& context, double x0, double y0, double x1, double y1);

// Where the fast drawer puts a glyph. A point (u, v) of the text's own axes in quarter pixels
// lies at origin + ((u c - v s) >> 16, (u s + v c) >> 16).
struct FastGlyphFrame {
    int32_t x = 0; // insertion point, pixels
    int32_t y = 0;
    int32_t cos = 16384; // of the direction, 16384 for 1
    int32_t sin = 0;
    int32_t slantSin = 0; // of the slant
    int32_t slantCos = 16384;
    int32_t w4 = 0; // cell, quarter pixels
    int32_t h4 = 0;
    int32_t along = 0; // the text cursor
    int32_t down = 0;
    bool vertical = false;
};

// Where the precise drawer puts a glyph, in drawing-window units.
struct GlyphFrame {
    double x = 0;
    double y = 0;
    double cos = 1;
    double sin = 0;
    double slantTan = 0;
    double w = 0;
    double h = 0;
    double along = 0;
    double down = 0;
    bool vertical = false;
};

// Width class 1 glyphs take half the cell across. Arc words are drawn as arcs unless the
// context's "SimpleCharView" is on.
void DrawStrokeGlyphFast(TextDrawContext& context, const FastGlyphFrame& frame,
                         std::span<const uint16_t> words, int widthClass);
void DrawStrokeGlyph(TextDrawContext& context, const GlyphFrame& frame,
                     std::span<const uint16_t> words, int widthClass);

} // namespace display
