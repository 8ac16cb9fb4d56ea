#pragma once
// Reading the stroke medians of the Chinese character data: one JSON file per character, named
// by the character in UTF-8 ("日.json"), whose "medians" member lists the centre line of every
// stroke in writing order as [x, y] points in a 1024-unit box with y growing upward (the box
// runs from -124 to 900 in y, 0 being the baseline of the source fonts). The other members
// (stroke outlines and the like) are passed over.

#include <filesystem>
#include <optional>
#include <string_view>

#include "tools/qfx_generator/hershey_font.h"

namespace qfx_generator {

// The medians as a glyph in Hershey orientation (y negated, so it grows downward) with no side
// bearings; nullopt when the text is not such a file, or holds no stroke, more strokes or points
// than any character has, or coordinates far outside the box.
std::optional<HersheyGlyph> ParseMedianGlyph(std::string_view json);

// The glyph of a character from the data folder; nullopt when the data has no file for it or
// the file cannot be read as above.
std::optional<HersheyGlyph> ReadMedianGlyph(const std::filesystem::path& folder,
                                            std::string_view utf8Character);

} // namespace qfx_generator
