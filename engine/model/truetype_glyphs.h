#pragma once
// Measuring TrueType glyphs of text records from their outlines. Every outline point, on the
// curve or a control point, counts as a vertex of its contour (no subdivision), and every contour
// closes back to its start: the ink box is that of the glyph's points, as the face's own glyph
// boxes are.

#include <cstdint>
#include <vector>

#include "engine/model/element_record.h"
#include "engine/model/glyph_profile.h"
#include "platform/font_engine.h"

namespace model {

// One glyph of the font with the measures the layout takes from it, in the font's units.
struct TrueTypeGlyph {
    platform::GlyphOutline outline;
    bool hasOutline = false;
    platform::AbcWidths abc;
    int cellIncX = 0;     // the advance, A + B + C
    int verticalUnit = 0; // (height + external leading) x advance / (A + B + C)
    int descent = 0;      // vertical unit x descent / (height + external leading)
};

// How outline points become drawing units: x = px h + tan(slant) y, y = (py + descent) v, then
// the pen offset moves the point along the writing direction (horizontal text) or down (vertical
// text); the ink box also turns the point by the text's direction.
struct OutlineScale {
    double horizontal = 0; // drawing units per font unit
    double vertical = 0;
    double descent = 0; // font units
    double penOffset = 0;
    double slant = 0; // degrees
};

// False when the font gives no metrics or no widths for the character. A character without an
// outline still gives its metrics, with hasOutline false. A glyph with an advance of 0 takes the
// cell height as its vertical unit.
bool LoadTrueTypeGlyph(uint16_t code, const platform::TrueTypeFont& font, TrueTypeGlyph& glyph);

// The box of the outline's points; all 0 for an outline without points.
InkBox TrueTypeGlyphInk(const ElementRecord& text, const platform::GlyphOutline& outline,
                        const OutlineScale& scale);

// The band profile of the outline's edges (unturned), left edges starting at 2 |w|.
GlyphProfile TrueTypeGlyphProfile(const ElementRecord& text, int widthClass,
                                  const platform::GlyphOutline& outline, const OutlineScale& scale,
                                  int bands);

// The nominal length of the characters over the sum of their advances in the font: drawing units
// per font unit across; 1 when the advances sum to 0.
double TrueTypeAdvanceScale(const ElementRecord& text, const platform::TrueTypeFont& font);

struct TrueTypeCharMetrics {
    uint16_t code = 0; // code page 932: a byte, or lead byte x 256 + trail byte
    double inkLeft = 0;
    double inkWidth = 0;
    double inkLeftRepeated = 0;
    double gap = 0; // to the previous character's ink, the smallest over the bands

    bool operator==(const TrueTypeCharMetrics&) const = default;
};

// Per character of the text, measured with a font made from the description without its
// escapement: ink left edge, ink width and the gap to the previous character (whose right edges
// start at |w|). Empty for an empty string or when no font can be made. A character without an
// outline counts as an empty glyph.
std::vector<TrueTypeCharMetrics> MeasureTrueTypeChars(const ElementRecord& text, int bands,
                                                      const platform::FontEngine& engine,
                                                      const platform::LogFont& description);

} // namespace model
