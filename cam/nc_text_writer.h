#pragma once
// Stroke-font texts in the drawing's NC export: every character's glyph of the program's stroke
// font becomes cuts and arcs, placed as the screen places it by the stroke-text layout setting
// ("STFont" of section "Condition"): 0 fixed cells; 1 and 2 the ink spread evenly over the
// nominal length (2 also widens each glyph along the writing direction); 3, 4, 5 set close by
// band profiles and 6, 7, 8 by ink boxes, each centred (3, 6), at the start (4, 7) or at the end
// (5, 8) of the nominal length. Characters the font has no glyph for write nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/element_record.h"
#include "engine/model/stroke_font.h"

namespace model {
struct TextCharacter;
}

namespace cam {

class NcProgramWriter;

// Layout settings outside 0 to 8 count as 0.
constexpr int MaxStrokeTextLayout = 8;

class NcTextWriter {
public:
    // drawingScale: the drawing's scale, which sets the chords of glyph arcs in slanted text.
    NcTextWriter(NcProgramWriter& program, const model::StrokeFont& font, int layout,
                 double drawingScale);

    // The text's glyphs, laid out by the layout setting. NcWriteDone or NcWriteFailed.
    int WriteNcText(const model::ElementRecord& text);
    // The first strokeCount words of the glyph buffer at the current offsets, character width and
    // height; widthKind 1 for a half-width character, 2 for a full-width one.
    int WriteNcGlyph(size_t strokeCount, int widthKind);
    // Copies the glyph of a JIS code into the glyph buffer and returns its word count; 0 when the
    // font has no glyph for the code.
    size_t LookUpNcGlyph(uint16_t jisCode);

private:
    struct GlyphCell;
    struct Placement;

    int WriteFixedCells(const std::vector<model::TextCharacter>& characters);
    int WritePlaced(const std::vector<model::TextCharacter>& characters);
    // The pitch and stretch of the layout; sets the line offset the first character starts at.
    Placement StartPlacement(int count);
    void BeforeGlyph(GlyphCell& cell, const Placement& placement, bool first);
    void AfterGlyph(const GlyphCell& cell);
    // Layout 2: the glyph widened along the writing direction by its share of the stretch.
    void StretchGlyph(GlyphCell& cell, double stretch);
    // Layouts 3 to 5: the glyph moved up to the previous one until their closest bands are as
    // far apart as the spacing says.
    void CloseUpByProfile(const GlyphCell& cell);
    void MeasureCell(GlyphCell& cell) const;
    int WriteCell(const GlyphCell& cell);
    int WriteGlyphArc(const model::StrokeWord& from, const model::StrokeWord& through,
                      const model::StrokeWord& to);
    int WriteSegment(const model::StrokeWord& from, const model::StrokeWord& to);
    // A glyph point (in grid units, possibly between grid points) where it lands on the drawing.
    struct Point {
        double x = 0;
        double y = 0;
    };
    Point Place(double gridX, double gridY) const;

    NcProgramWriter& m_program;
    const model::StrokeFont& m_font;
    int m_layout;
    double m_drawingScale;

    // The state of the text being written.
    model::ElementRecord m_text;
    bool m_vertical = false;
    double m_slantTan = 0;
    double m_cos = 1;
    double m_sin = 0;
    double m_width = 0;  // of the glyph being written
    double m_height = 0; // of the glyph being written
    double m_scaleX = 0; // glyph grid to drawing units
    double m_scaleY = 0;
    double m_lineOffset = 0;   // along horizontal text
    double m_columnOffset = 0; // down vertical text
    std::vector<double> m_previousRight;
    std::array<uint16_t, model::MaxStrokeGlyphWords> m_glyph{};
};

} // namespace cam
