#pragma once
// Building the image of a stroke font file from glyphs given as strokes: the placement of a
// glyph in Hershey orientation (from the Hershey fonts or the stroke medians) on the 128 x 128
// grid of the font, and the index and word lists of the file.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "tools/qfx_generator/hershey_font.h"

namespace qfx_generator {

// A point on the font's design grid.
struct GridPoint {
    double x = 0;
    double y = 0;
};

// Glyph word lists by JIS code.
using GlyphMap = std::map<uint16_t, std::vector<uint16_t>>;

// How Hershey units land on the grid: grid x = originX + x * scaleX and grid y = originY -
// y * scaleY (Hershey's y grows downward), rounded and kept inside 0..127.
struct GlyphPlacement {
    double originX = 64;
    double originY = 64;
    double scaleX = 1;
    double scaleY = 1;
};

// The glyph's words: a move to the start of every stroke and a draw to each further point;
// draws that land on the pen's own grid point are left out. Strokes that would take the list
// past the 255 words an index entry can count are left out.
std::vector<uint16_t> PlaceGlyph(const HersheyGlyph& glyph, const GlyphPlacement& placement);

// The glyph's words with every stroke simplified (Douglas-Peucker on the grid) just enough that
// the glyph fits the 255 words of an index entry; nullopt when even the coarsest tolerance
// leaves too many strokes.
std::optional<std::vector<uint16_t>> PlaceSimplifiedGlyph(const HersheyGlyph& glyph,
                                                          const GlyphPlacement& placement);

// The glyph shrunk by factor about the grid point (centreX, baseY), as the small kana are made
// from the large ones.
std::vector<uint16_t> ShrinkGlyph(const std::vector<uint16_t>& words, double factor, double centreX,
                                  double baseY);

// The file image: the index, then the default glyph once, then every glyph of the map in code
// order. Codes of the map that have no index entry are ignored; every other entry names the
// default glyph, except that an empty word list in the map gives an entry with no words.
std::vector<uint8_t> BuildStrokeFontImage(const GlyphMap& glyphs);

} // namespace qfx_generator
