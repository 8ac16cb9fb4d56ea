#pragma once
// The kanji of the stroke-order font as glyphs of the stroke font: each glyph's outline filled at
// the working size, its stroke-order numbers taken away, its centre lines traced and placed on
// the grid where the Hershey kanji sit.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/qfx_generator/centre_lines.h"
#include "tools/qfx_generator/glyph_judge.h"
#include "tools/qfx_generator/ink_image.h"
#include "tools/qfx_generator/outline_font.h"
#include "tools/qfx_generator/stroke_font_builder.h"

namespace qfx_generator {

// The picture's pixels on the grid: 0.11 grid units per font unit (1/1024 em), the em's middle
// (512 units across, 380 up, the middle of the ink of its kanji) on grid (66, 68), the middle of
// the Hershey kanji.
inline constexpr double TracedScale = 0.11 * 1024 / OutlinePixelsPerEm;
inline constexpr GlyphPlacement TracedPlacement{66 - 0.11 * 512, 68 + 0.11 * (880 - 380),
                                                TracedScale, TracedScale};
// The same for the traced polylines' sub-pixels.
inline constexpr GlyphPlacement TracedLinePlacement{
    TracedPlacement.originX, TracedPlacement.originY, TracedScale / CentreLineSubdivision,
    TracedScale / CentreLineSubdivision};

struct TracedGlyph {
    InkImage strokes; // the source's ink, numbers removed
    CentreLines lines;
    // How the picture's pixels land on the grid: TracedPlacement moved by less than half a grid
    // unit, so that as many of the glyph's points as can fall on grid points.
    GlyphPlacement placement;
    std::vector<uint16_t> words; // on the grid, within the word budget
    GlyphJudgement judgement;    // of the words against the strokes
};

// nullopt when the font has no glyph for the character or its centre lines do not fit the
// word budget.
std::optional<TracedGlyph> TraceKanji(const OutlineFont& font, char32_t character);

} // namespace qfx_generator
