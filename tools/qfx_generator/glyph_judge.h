#pragma once
// The shape judge of a traced glyph: its polylines, taken back from the font grid onto the
// picture they were traced from and drawn with the source's stroke width, must cover most of
// the source's ink and put little ink beside it.

#include <cstdint>
#include <vector>

#include "tools/qfx_generator/ink_image.h"
#include "tools/qfx_generator/stroke_font_builder.h"

namespace qfx_generator {

inline constexpr double MinCoveredShare = 0.85;
inline constexpr double MaxOutsideShare = 0.10;

struct GlyphJudgement {
    double covered = 0; // share of the source's ink the drawn glyph covers
    double outside = 0; // share of the drawn glyph's ink that lies outside the source's ink

    bool Passes() const { return covered >= MinCoveredShare && outside <= MaxOutsideShare; }
};

// words: the glyph's words on the grid; source: the ink it was traced from (numbers removed);
// placement: how the pixels of the whole picture (x right, y down) land on the grid.
GlyphJudgement JudgeGlyph(const std::vector<uint16_t>& words, const InkImage& source,
                          double strokeWidth, const GlyphPlacement& placement);

// The words drawn with round pens of the given width into a picture the size of like.
InkImage DrawGlyphWords(const std::vector<uint16_t>& words, const InkImage& like,
                        double strokeWidth, const GlyphPlacement& placement);

} // namespace qfx_generator
