/*
 * Reads Hershey font text into glyphs, one record at a time. Each record has a fixed-width head
 * holding a count of coordinate pairs, followed by the pairs themselves, which may run over
 * several lines. The lines are joined until the count is met, then decoded into side bearings and
 * strokes. One malformed record rejects the whole font.
 */
#include "tools/qfx_generator/hershey_font.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace qfx_generator {
namespace {

// These columns are skipped without being read, so glyphs are known only by their order in the
// text.
constexpr size_t NumberColumns = 5;
constexpr size_t CountColumns = 3;
constexpr size_t HeadColumns = NumberColumns + CountColumns;

// Coordinates are letters counted from R as zero: M is -5 and W is 5.
int PairValue(char c) {
    return static_cast<unsigned char>(c) - 'R';
}

// The leading spaces are dropped by hand because from_chars does not skip them. The whole field
// must be used up, so "1 2" is refused. Refusing counts below 1 guarantees DecodePairs its first
// pair.
std::optional<int> ParseCount(std::string_view field) {
    while (!field.empty() && field.front() == ' ') {
        field.remove_prefix(1);
    }
    int count = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), count);
    if (error != std::errc() || end != field.data() + field.size() || count < 1) {
        return std::nullopt;
    }
    return count;
}

// Needs at least two characters: the first pair is the left and right edge, not a point.
HersheyGlyph DecodePairs(std::string_view pairs) {
    HersheyGlyph glyph;
    glyph.left = PairValue(pairs[0]);
    glyph.right = PairValue(pairs[1]);
    HersheyStroke stroke;
    for (size_t i = 2; i + 1 < pairs.size(); i += 2) {
        // The pair " R" lifts the pen and is no coordinate; repeated or trailing lifts add no
        // empty strokes.
        if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
            if (!stroke.empty()) {
                glyph.strokes.push_back(std::move(stroke));
            }
            // A moved-from vector has unspecified contents, so it must be cleared before reuse.
            stroke.clear();
            continue;
        }
        stroke.push_back({PairValue(pairs[i]), PairValue(pairs[i + 1])});
    }
    if (!stroke.empty()) {
        glyph.strokes.push_back(std::move(stroke));
    }
    return glyph;
}

// The next line of text from pos, without its line end; pos moves past it.
std::string_view NextLine(std::string_view text, size_t& pos) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::string_view line = text.substr(pos, end - pos);
    // Without a final newline pos stops at the text's end, which ends the caller's loops.
    pos = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

std::optional<std::vector<HersheyGlyph>> ParseHersheyFont(std::string_view text) {
    std::vector<HersheyGlyph> glyphs;
    size_t pos = 0;
    while (pos < text.size()) {
        std::string record(NextLine(text, pos));
        if (record.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        if (record.size() < HeadColumns) {
            return std::nullopt;
        }
        std::optional<int> count = ParseCount(std::string_view(record).substr(NumberColumns, 3));
        if (!count) {
            return std::nullopt;
        }
        // The count includes the edge pair: a count of 9 needs 8 + 18 = 26 characters.
        size_t length = HeadColumns + 2 * static_cast<size_t>(*count);
        while (record.size() < length && pos < text.size()) {
            record += NextLine(text, pos);
        }
        if (record.size() < length) {
            return std::nullopt;
        }
        glyphs.push_back(DecodePairs(std::string_view(record).substr(HeadColumns, length)));
    }
    return glyphs;
}

// An unreadable file and a malformed one both give nullopt; an empty file gives an empty list.
std::optional<std::vector<HersheyGlyph>> ReadHersheyFont(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseHersheyFont(text);
}

} // namespace qfx_generator
