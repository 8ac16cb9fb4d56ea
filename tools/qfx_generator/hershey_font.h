#pragma once
// Reading the Hershey fonts in the James Hurt format (".jhf"): one glyph per record, a 5-column
// glyph number, a 3-column count of coordinate pairs, then the pairs as two characters each,
// every value being its character code minus that of 'R'. The first pair gives the glyph's left
// and right extent; a pair " R" lifts the pen. Records longer than a line continue on the next
// lines. Hershey's y axis grows downward.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace qfx_generator {

struct HersheyPoint {
    int x = 0;
    int y = 0;

    bool operator==(const HersheyPoint&) const = default;
};

using HersheyStroke = std::vector<HersheyPoint>;

struct HersheyGlyph {
    int left = 0;
    int right = 0;
    std::vector<HersheyStroke> strokes;
};

// The glyphs of the text in file order; nullopt when a record is malformed.
std::optional<std::vector<HersheyGlyph>> ParseHersheyFont(std::string_view text);
std::optional<std::vector<HersheyGlyph>> ReadHersheyFont(const std::filesystem::path& path);

} // namespace qfx_generator
