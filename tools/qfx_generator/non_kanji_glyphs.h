#pragma once
// The non-kanji of JIS X 0208 that neither the Roman nor the Japanese Hershey face has: Greek
// and Cyrillic letters and mathematical signs from the other Hershey fonts, filled and mirrored
// shapes made from those, box drawing, and the marks and brackets of Japanese text drawn here
// on the glyph grid.

#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/qfx_generator/stroke_font_builder.h"

namespace qfx_generator {

// The words of a path on the grid (x right, y up, 0..127):
//   M x y        move to (x, y)           L x y       draw to (x, y)
//   C x y r      a circle                 D x y       a dot (a circle of radius 2)
//   A x y r a b  an arc counter-clockwise from angle a to angle b (degrees)
// An empty list when the path is malformed.
std::vector<uint16_t> DrawPath(std::string_view path);

// The words with the closed outlines they draw hatched across at a 3-unit pitch.
std::vector<uint16_t> FillOutlines(const std::vector<uint16_t>& words);

// Box drawing from the weights of its four arms from the centre to the cell's edges, in the
// order up, right, down, left: '0' none, '1' light, '2' heavy.
std::vector<uint16_t> BoxDrawing(std::string_view arms);

// Adds the glyphs to those of the Roman and Japanese faces already in glyphs (some are made
// from those); false when a Hershey font is missing or malformed.
bool AddNonKanji(const std::filesystem::path& hersheyFolder, GlyphMap& glyphs);

} // namespace qfx_generator
