/*
 * Reads the stroke centre lines of one character from a small JSON file into a HersheyGlyph.
 * ReadMedianGlyph loads the file under a size limit and hands the text to ParseMedianGlyph, which
 * walks the top-level object once. The "medians" member goes down through ReadMedians, ReadStroke
 * and ReadPoint, and other members are stepped over by SkipValue. All of them advance the position
 * of one shared JsonReader, so a failed read is not retried: it ends the parse with nullopt.
 */
#include "tools/qfx_generator/median_strokes.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

namespace qfx_generator {
namespace {

constexpr size_t MaxFileBytes = 1 << 20;
constexpr int MaxNesting = 16;
constexpr size_t MaxStrokes = 64;
constexpr size_t MaxStrokePoints = 512;
// Wider than the 1024-unit box on each side, so points a little outside it are still accepted.
constexpr int MinCoordinate = -1024;
constexpr int MaxCoordinate = 2048;

// A bounded reader of the little JSON these files use: it walks the text once, never recurses
// deeper than MaxNesting and stops at the first thing it does not expect.
class JsonReader {
public:
    // Keeps only a view, and String returns slices of it, so the text must outlive the reader and
    // its results.
    explicit JsonReader(std::string_view text) : m_text(text) {}

    bool AtEnd() {
        SkipSpace();
        return m_pos == m_text.size();
    }

    // Consumes c (after white space) when it comes next.
    bool Take(char c) {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Returns the raw characters between the quotes, with escapes left undecoded.
    std::optional<std::string_view> String() {
        if (!Take('"')) {
            return std::nullopt;
        }
        size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. This step can pass the end of the text, which the >= test below catches.
            m_pos += m_text[m_pos] == '\\' ? 2 : 1;
        }
        if (m_pos >= m_text.size()) {
            return std::nullopt;
        }
        // The length is taken before m_pos moves past the closing quote: for "ab" at the start of
        // the text, start is 1 and m_pos is 3, giving 2 characters.
        return m_text.substr(start, m_pos++ - start);
    }

    // A number with an integral value; fractions are rounded toward zero.
    std::optional<int> Integer() {
        SkipSpace();
        double value = 0;
        const char* begin = m_text.data() + m_pos;
        auto [end, error] = std::from_chars(begin, m_text.data() + m_text.size(), value);
        // The range is tested while the value is still a double, because converting one that does
        // not fit an int is undefined.
        if (error != std::errc() || !std::isfinite(value) || value < MinCoordinate ||
            value > MaxCoordinate) {
            return std::nullopt;
        }
        m_pos += static_cast<size_t>(end - begin);
        return static_cast<int>(value);
    }

    // Steps over one value of any kind. depth counts the containers around it, and SkipContainer
    // passes depth + 1 for its elements, which bounds the recursion.
    bool SkipValue(int depth) {
        SkipSpace();
        if (depth > MaxNesting || m_pos >= m_text.size()) {
            return false;
        }
        char c = m_text[m_pos];
        if (c == '"') {
            return String().has_value();
        }
        if (c == '[' || c == '{') {
            return SkipContainer(depth);
        }
        // Numbers and words such as true run up to the next delimiter, their spelling unchecked.
        // An empty run fails, which rejects the missing element in "[1,]".
        size_t start = m_pos;
        while (m_pos < m_text.size() && std::string_view(",]} \t\r\n").find(m_text[m_pos]) ==
                                            std::string_view::npos) {
            ++m_pos;
        }
        return m_pos > start;
    }

private:
    void SkipSpace() {
        while (m_pos < m_text.size() && std::string_view(" \t\r\n").find(m_text[m_pos]) !=
                                            std::string_view::npos) {
            ++m_pos;
        }
    }

    // Expects m_pos on the opening bracket, as SkipValue has checked.
    bool SkipContainer(int depth) {
        bool object = m_text[m_pos++] == '{';
        char close = object ? '}' : ']';
        if (Take(close)) {
            return true;
        }
        do {
            if (object && (!String() || !Take(':'))) {
                return false;
            }
            if (!SkipValue(depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take(close);
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

std::optional<HersheyPoint> ReadPoint(JsonReader& reader) {
    if (!reader.Take('[')) {
        return std::nullopt;
    }
    std::optional<int> x = reader.Integer();
    if (!x || !reader.Take(',')) {
        return std::nullopt;
    }
    std::optional<int> y = reader.Integer();
    if (!y || !reader.Take(']')) {
        return std::nullopt;
    }
    // Negating y turns the upward axis of the data into the downward one of the Hershey glyphs:
    // [100, 900] becomes (100, -900).
    return HersheyPoint{*x, -*y};
}

// An empty stroke fails, since a point must follow the bracket.
std::optional<HersheyStroke> ReadStroke(JsonReader& reader) {
    HersheyStroke stroke;
    if (!reader.Take('[')) {
        return std::nullopt;
    }
    do {
        std::optional<HersheyPoint> point = ReadPoint(reader);
        // The limit is tested before adding, so 512 points pass and a 513th fails.
        if (!point || stroke.size() == MaxStrokePoints) {
            return std::nullopt;
        }
        stroke.push_back(*point);
    } while (reader.Take(','));
    if (!reader.Take(']')) {
        return std::nullopt;
    }
    return stroke;
}

// An empty list succeeds here and leaves the glyph without strokes, which ParseMedianGlyph then
// refuses. After a failure the glyph may hold some strokes and must be dropped.
bool ReadMedians(JsonReader& reader, HersheyGlyph& glyph) {
    if (!reader.Take('[')) {
        return false;
    }
    if (reader.Take(']')) {
        return true;
    }
    do {
        std::optional<HersheyStroke> stroke = ReadStroke(reader);
        if (!stroke || glyph.strokes.size() == MaxStrokes) {
            return false;
        }
        glyph.strokes.push_back(std::move(*stroke));
    } while (reader.Take(','));
    return reader.Take(']');
}

} // namespace

std::optional<HersheyGlyph> ParseMedianGlyph(std::string_view json) {
    JsonReader reader(json);
    HersheyGlyph glyph;
    bool found = false;
    if (!reader.Take('{')) {
        return std::nullopt;
    }
    if (!reader.Take('}')) {
        do {
            std::optional<std::string_view> key = reader.String();
            if (!key || !reader.Take(':')) {
                return std::nullopt;
            }
            bool medians = *key == "medians";
            // A second "medians" member fails before it is read; otherwise its strokes would be
            // appended to those of the first.
            if (medians ? found || !ReadMedians(reader, glyph) : !reader.SkipValue(1)) {
                return std::nullopt;
            }
            found = found || medians;
        } while (reader.Take(','));
        if (!reader.Take('}')) {
            return std::nullopt;
        }
    }
    // Text after the closing brace is refused, as is an object with no "medians" member.
    if (!reader.AtEnd() || glyph.strokes.empty()) {
        return std::nullopt;
    }
    return glyph;
}

std::optional<HersheyGlyph> ReadMedianGlyph(const std::filesystem::path& folder,
                                            std::string_view utf8Character) {
    // Building the name as a u8string makes the path take it as UTF-8, whatever the platform's
    // narrow encoding is.
    std::filesystem::path path =
        folder / std::filesystem::path(std::u8string(utf8Character.begin(), utf8Character.end()) +
                                       u8".json");
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (error || size > MaxFileBytes) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // Also fails when the file could not be opened or has become shorter than the size measured
    // above.
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        return std::nullopt;
    }
    return ParseMedianGlyph(text);
}

} // namespace qfx_generator
