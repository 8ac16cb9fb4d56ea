/*
 * Builds lists of 16-bit stroke words, each a pen move or a draw to a grid point, for the
 * characters in the static tables, and stores them in a map by JIS code. AddNonKanji works through
 * Hershey runs, Hershey composites, drawn paths, derived glyphs and box drawing in that order,
 * because derived glyphs look up their bases in the map being filled. Put is the gate into the
 * map: it refuses an unknown character, an empty list or one over the word limit, and the first
 * refusal ends the run with false. Shapes are computed in doubles and return to words through
 * Word, which rounds and clamps them.
 */
#include "tools/qfx_generator/non_kanji_glyphs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "engine/model/stroke_font.h"
#include "tools/qfx_generator/hershey_font.h"
#include "tools/qfx_generator/jis_x0208.h"

namespace qfx_generator {
namespace {

// Letters of the Greek and Cyrillic faces, as tall as the Roman letters but a little narrower,
// for the wide Cyrillic capitals.
constexpr GlyphPlacement LetterPlacement{64, 127.0 / 2, 4.5, 127.0 / 32};
// Mathematical signs, centred on the middle of the cell like the Roman '+'.
constexpr GlyphPlacement SignPlacement{64, 127.0 / 2, 4.5, 4.5};
// The small shapes of the symbolic face, enlarged to the size of a kanji's main strokes.
constexpr GlyphPlacement ShapePlacement{64, 127.0 / 2, 6.5, 6.5};
// The section sign and the daggers, which reach below the baseline like the Roman letters.
constexpr GlyphPlacement DaggerPlacement{64, 127.0 / 2, 4, 127.0 / 32};

// FillOutlines also starts half of this above the lowest point, so the first hatch line lies
// inside the shape and not on its edge.
constexpr double HatchPitch = 3;
// Grid units between the three parallel lines of a heavy arm, so the outer two are 4 units apart.
// BoxDrawing also starts heavy arms this far behind the centre.
constexpr int HeavyOffset = 2;
// The longest angle one chord may span. A full circle takes 360 / 10 = 36 chords, or 37 words with
// the opening move, which counts against the glyph's word limit.
constexpr double ArcStepDegrees = 10;
constexpr int DotRadius = 2;

// Runs of characters drawn by consecutive glyphs of one Hershey font.
struct HersheyRun {
    // Written without separators. Each character may take several bytes, so the run is walked with
    // NextCharacter and not by byte.
    std::string_view characters;
    std::string_view font;
    // The glyph index of the first character; each following character takes the next index, so
    // "≦≧" from 6 uses 6 and 7.
    int firstIndex = 0;
    // Dereferenced without a check, so each row of the table has to name a placement.
    const GlyphPlacement* placement = nullptr;
};

// A run ends wherever the font's indices stop following the characters, which is why ± (1) and ×
// (3) have rows of their own although they share a font. Adding a character inside a run shifts
// the index of all those after it.
const HersheyRun HersheyRuns[] = {
    {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "greeks", 33, &LetterPlacement},
    {"αβγδεζηθικλμνξοπρστυφχψω", "greeks", 65, &LetterPlacement},
    {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩ", "cyrilc_1", 33, &LetterPlacement},
    {"абвгдежзийклмнопрстуфхцчшщ", "cyrilc_1", 65, &LetterPlacement},
    {"Э", "cyrillic", 35, &LetterPlacement},
    {"Ю", "cyrillic", 53, &LetterPlacement},
    {"ЪЯЬ", "cyrillic", 61, &LetterPlacement},
    {"ю", "cyrillic", 85, &LetterPlacement},
    {"ъяь", "cyrillic", 92, &LetterPlacement},
    {"±", "mathlow", 1, &SignPlacement},
    {"×", "mathlow", 3, &SignPlacement},
    {"≦≧", "mathlow", 6, &SignPlacement},
    {"≠≡", "mathlow", 31, &SignPlacement},
    {"∝∞°", "mathlow", 62, &SignPlacement},
    {"√", "mathlow", 66, &SignPlacement},
    {"⊂∪⊃∩∈→↑←↓∂∇", "mathlow", 68, &SignPlacement},
    {"∫", "mathlow", 80, &SignPlacement},
    {"∃", "mathlow", 86, &SignPlacement},
    {"÷∥⊥", "mathlow", 88, &SignPlacement},
    {"○□△◇☆", "symbolic", 40, &ShapePlacement},
    {"§†‡", "symbolic", 73, &DaggerPlacement},
    {"∴", "symbolic", 76, &SignPlacement},
};

// Letters made from a Hershey glyph and a few more strokes: Ё and ё with their two dots, Ы and
// ы from the soft sign and a bar, and э from the capital lowered to the small letters' height
// (the face has no small э).
struct HersheyComposite {
    std::string_view character;
    std::string_view font;
    int index = 0;
    // In font units, applied to the base glyph alone; the extra strokes are not moved. For Ы it
    // makes room on the right for the bar at x 10.
    int shiftX = 0;
    // In font units with y growing downwards, placed together with the base glyph. A stroke of a
    // single point comes out of PlaceGlyph as a dot, which is how Ё gets its two.
    std::vector<HersheyStroke> extra;
    double heightFactor = 1; // about the baseline
};

// The font row on which the letters stand. LetterPlacement takes it to 63.5 - 9 * 127 / 32, about
// 27.8, so grid row 28.
constexpr int HersheyBaseline = 9;

// The bars of Ы and ы end at y 9, the baseline, so they stand level with the soft sign beside
// them.
const HersheyComposite HersheyComposites[] = {
    {"Ё", "cyrilc_1", 38, 0, {{{-3, -15}}, {{3, -15}}}},
    {"ё", "cyrilc_1", 70, 0, {{{-3, -8}}, {{3, -8}}}},
    {"Ы", "cyrillic", 63, -4, {{{10, -12}, {10, 9}}}},
    {"ы", "cyrillic", 94, -4, {{{10, -5}, {10, 9}}}},
    {"э", "cyrillic", 67, 0, {}, 2.0 / 3},
};

struct DrawnGlyph {
    std::string_view character;
    std::string_view path;
    // Hatches the closed outlines of the path. Open strokes in the same path stay plain lines: in
    // ♪ the circle is filled and the stem is not.
    bool filled = false;
};

// Two short parallel ticks in the upper right corner of the cell, shared by the derived glyphs
// that carry this mark.
constexpr std::string_view Dakuten = "M 102 109 L 111 100 M 111 118 L 120 109";

// Paths in the notation DrawPath reads, with whole numbers only. A filled shape has to return to
// its exact starting point, as 【 does to 100 124, or FillOutlines does not see it as closed. A
// path with a syntax error gives no words and makes AddDrawnGlyphs fail.
const DrawnGlyph DrawnGlyphs[] = {
    {"・", "C 64 64 4", true},
    {"゛", "M 20 109 L 29 100 M 29 118 L 38 109"},
    {"゜", "C 28 110 8"},
    {"´", "M 56 84 L 76 108"},
    {"¨", "D 44 100 D 84 100"},
    {"￣", "M 4 120 L 124 120"},
    {"ヽ", "M 50 92 L 78 62"},
    {"ゝ", "M 44 94 L 74 70 L 78 62 L 70 56 L 48 44"},
    {"〃", "M 40 100 L 54 76 M 70 100 L 84 76"},
    {"々", "M 52 116 L 30 80 M 44 98 L 96 98 L 82 66 L 58 30 M 56 84 L 84 62"},
    {"〆", "M 34 100 L 66 100 L 56 74 L 30 40 M 42 90 L 98 34"},
    {"〇", "C 64 68 46"},
    {"―", "M 0 64 L 127 64"},
    {"‐", "M 40 64 L 88 64"},
    {"…", "D 24 30 D 64 30 D 104 30"},
    {"‥", "D 44 30 D 84 30"},
    {"‘", "M 70 118 L 62 106 L 62 98"},
    {"“", "M 58 118 L 50 106 L 50 98 M 82 118 L 74 106 L 74 98"},
    {"〔", "M 88 122 L 72 108 L 72 20 L 88 6"},
    {"〕", "M 40 122 L 56 108 L 56 20 L 40 6"},
    {"〈", "M 88 122 L 56 64 L 88 6"},
    {"〉", "M 40 122 L 72 64 L 40 6"},
    {"《", "M 84 122 L 52 64 L 84 6 M 100 122 L 68 64 L 100 6"},
    {"》", "M 28 122 L 60 64 L 28 6 M 44 122 L 76 64 L 44 6"},
    {"「", "M 100 122 L 64 122 L 64 52"},
    {"」", "M 64 76 L 64 6 L 28 6"},
    {"『", "M 104 124 L 56 124 L 56 44 L 70 44 L 70 110 L 104 110 L 104 124"},
    {"』", "M 24 4 L 72 4 L 72 84 L 58 84 L 58 18 L 24 18 L 24 4"},
    {"【", "M 100 124 L 66 124 L 62 100 L 62 28 L 66 4 L 100 4 L 82 24 L 78 64 L 82 104 L 100 124",
     true},
    {"】", "M 28 124 L 62 124 L 66 100 L 66 28 L 62 4 L 28 4 L 46 24 L 50 64 L 46 104 L 28 124",
     true},
    {"♂", "C 52 54 26 M 70 72 L 110 112 M 84 112 L 110 112 L 110 86"},
    {"♀", "C 64 84 28 M 64 56 L 64 8 M 42 30 L 86 30"},
    {"′", "M 72 116 L 58 88"},
    {"″", "M 60 116 L 46 88 M 84 116 L 70 88"},
    {"℃", "C 24 104 8 A 84 64 36 40 320"},
    {"￠", "A 66 60 32 40 320 M 72 108 L 60 12"},
    {"￡", "M 98 100 L 92 112 L 78 118 L 64 112 L 58 96 L 58 40 L 50 26 L 36 20 L 100 20 "
           "M 38 64 L 84 64"},
    {"◎", "C 64 64 46 C 64 64 28"},
    {"※", "M 36 92 L 92 36 M 36 36 L 92 92 D 64 108 D 64 20 D 20 64 D 108 64"},
    {"〒", "M 24 108 L 104 108 M 24 84 L 104 84 M 64 84 L 64 12"},
    {"〓", "M 12 88 L 116 88 L 116 72 L 12 72 L 12 88 M 12 56 L 116 56 L 116 40 L 12 40 L 12 56",
     true},
    {"∧", "M 28 24 L 64 104 L 100 24"},
    {"∨", "M 28 104 L 64 24 L 100 104"},
    {"￢", "M 24 80 L 104 80 L 104 52"},
    {"⇒", "M 16 76 L 100 76 M 16 52 L 100 52 M 80 100 L 112 64 L 80 28"},
    {"⇔", "M 40 76 L 88 76 M 40 52 L 88 52 M 80 100 L 112 64 L 80 28 M 48 100 L 16 64 L 48 28"},
    {"∀", "M 24 112 L 64 16 L 104 112 M 41 72 L 87 72"},
    {"∠", "M 100 104 L 24 24 L 108 24"},
    {"⌒", "A 64 36 50 30 150"},
    {"≒", "M 24 72 L 104 72 M 24 52 L 104 52 D 36 92 D 92 32"},
    {"≪", "M 64 100 L 20 64 L 64 28 M 104 100 L 60 64 L 104 28"},
    {"≫", "M 24 100 L 68 64 L 24 28 M 64 100 L 108 64 L 64 28"},
    {"∵", "D 36 96 D 92 96 D 64 36"},
    {"‰", "M 88 108 L 20 20 C 32 92 12 C 60 36 12 C 100 36 12"},
    {"♯", "M 50 114 L 50 14 M 78 118 L 78 18 M 28 78 L 100 90 M 28 42 L 100 54"},
    {"♭", "M 44 122 L 44 16 L 72 40 L 80 58 L 76 70 L 64 72 L 44 56"},
    {"♪", "M 78 40 L 78 118 L 100 96 C 64 38 14", true},
    {"¶", "M 62 16 L 62 112 M 84 16 L 84 112 L 56 112 L 42 106 L 36 92 L 42 78 L 56 72 L 62 72"},
    {"◯", "C 64 64 58"},
};

// Bits that can be combined, as in FlipY | Fill for ▼. Derive applies them in its own fixed order,
// with Fill last, whatever their values.
enum DerivedStep : unsigned {
    Fill = 1,
    MirrorX = 2, // across the middle of the cell
    FlipY = 4,   // upside down within the glyph's own height
    Twice = 8,   // two copies side by side
};

// Glyphs made from another one, with an optional path drawn over it.
struct DerivedGlyph {
    std::string_view character;
    // Has to be in the map by the time this row is reached, or AddDrawnGlyphs returns false.
    std::string_view base;
    unsigned steps = 0;
    // A path in DrawPath's notation, added after the steps, so it is neither mirrored nor filled.
    // Empty adds nothing.
    std::string_view extra;
};

// The bases come from three places: ～, Ａ and ウ from the faces already in the map, shapes such as ○
// and ⊂ from HersheyRuns, and ヽ and ゝ from DrawnGlyphs. A row may build on an earlier row, but not
// on a later one.
const DerivedGlyph DerivedGlyphs[] = {
    {"●", "○", Fill, {}},
    {"■", "□", Fill, {}},
    {"▲", "△", Fill, {}},
    {"▽", "△", FlipY, {}},
    {"▼", "△", FlipY | Fill, {}},
    {"◆", "◇", Fill, {}},
    {"★", "☆", Fill, {}},
    {"∋", "∈", MirrorX, {}},
    {"∽", "～", MirrorX, {}},
    {"⊆", "⊂", 0, "M 28 14 L 100 14"},
    {"⊇", "⊃", 0, "M 28 14 L 100 14"},
    {"∬", "∫", Twice, {}},
    {"Å", "Ａ", 0, "C 64 118 7"},
    {"ヴ", "ウ", 0, Dakuten},
    {"ヾ", "ヽ", 0, Dakuten},
    {"ゞ", "ゝ", 0, Dakuten},
};

// The box drawing characters and the weights of their arms (up, right, down, left).
constexpr std::string_view BoxCharacters = "─│┌┐┘└├┬┤┴┼━┃┏┓┛┗┣┳┫┻╋┠┯┨┷┿┝┰┥┸╂";
// Matched with BoxCharacters by position alone, so both lists must keep the same order and length.
// For example ┠ is "2120": heavy up, light right, heavy down, nothing left.
constexpr std::string_view BoxArms[] = {
    "0101", "1010", "0110", "0011", "1001", "1100", "1110", "0111", "1011", "1101", "1111",
    "0202", "2020", "0220", "0022", "2002", "2200", "2220", "0222", "2022", "2202", "2222",
    "2120", "0212", "2021", "1202", "1212", "1210", "0121", "1012", "2101", "2121",
};

// Encodes one pen step. Rounding comes before clamping, so a point outside the cell lands on its
// edge instead of overflowing the coordinate: with a grid of 128, x = -3.2 becomes 0 and 130
// becomes 127.
uint16_t Word(double x, double y, bool draw) {
    auto grid = [](double v) {
        return std::clamp(static_cast<int>(std::lround(v)), 0, model::StrokeGlyphGrid - 1);
    };
    return model::EncodeStrokeWord({grid(x), grid(y), draw, false});
}

// Appends an arc as a chain of chords, angles in degrees and counter-clockwise since y points up.
// The first point is a move, so the arc does not join on to the stroke before it.
void AppendArc(std::vector<uint16_t>& words, double cx, double cy, double r, double from,
               double to) {
    // Rounded up so that no chord spans more than the step: 40 to 320 degrees gives 28 chords of
    // 10 degrees. At least one step keeps the division below valid when both angles are equal.
    int steps = std::max(1, static_cast<int>(std::ceil((to - from) / ArcStepDegrees)));
    for (int i = 0; i <= steps; ++i) {
        double angle = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        // Each angle is worked out from i and not by adding up steps, so the last point is exactly
        // at the end angle. On a full circle it rounds to the same grid point as the first, which
        // FillOutlines needs to take the circle as closed.
        words.push_back(Word(cx + r * std::cos(angle), cy + r * std::sin(angle), i > 0));
    }
}

class PathReader {
public:
    explicit PathReader(std::string_view path) : m_path(path) {}

    // Returns the next character other than a space without judging it; ApplyCommand rejects
    // letters it does not know. nullopt means the path has ended, which is how DrawPath stops
    // normally.
    std::optional<char> Command() {
        SkipSpace();
        if (m_pos >= m_path.size()) {
            return std::nullopt;
        }
        return m_path[m_pos++];
    }
    // Reads a whole number, with a minus sign allowed. from_chars does not skip blanks itself,
    // hence SkipSpace first. Text that is no number, or one too large for int, gives nullopt.
    std::optional<int> Number() {
        SkipSpace();
        int value = 0;
        auto [end, error] =
            std::from_chars(m_path.data() + m_pos, m_path.data() + m_path.size(), value);
        if (error != std::errc()) {
            return std::nullopt;
        }
        m_pos = static_cast<size_t>(end - m_path.data());
        return value;
    }

private:
    void SkipSpace() {
        while (m_pos < m_path.size() && m_path[m_pos] == ' ') {
            ++m_pos;
        }
    }

    std::string_view m_path;
    size_t m_pos = 0;
};

// Reads count numbers into values; false when the path runs short.
bool ReadNumbers(PathReader& reader, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        std::optional<int> value = reader.Number();
        if (!value) {
            return false;
        }
        values[i] = *value;
    }
    return true;
}

// Reads the operands of one command and appends its words. False on an unknown letter or too few
// numbers; nothing has been appended for that command then.
bool ApplyCommand(char command, PathReader& reader, std::vector<uint16_t>& words) {
    int v[5] = {};
    switch (command) {
    case 'M':
    case 'L':
        if (!ReadNumbers(reader, v, 2)) {
            return false;
        }
        words.push_back(Word(v[0], v[1], command == 'L'));
        return true;
    case 'C':
    case 'D':
        if (!ReadNumbers(reader, v, command == 'C' ? 3 : 2)) {
            return false;
        }
        // A dot is a circle with a fixed radius, so it costs the same 37 words as a large circle.
        AppendArc(words, v[0], v[1], command == 'C' ? v[2] : DotRadius, 0, 360);
        return true;
    case 'A':
        if (!ReadNumbers(reader, v, 5)) {
            return false;
        }
        AppendArc(words, v[0], v[1], v[2], v[3], v[4]);
        return true;
    default:
        return false;
    }
}

// The strokes of a word list as grid points.
std::vector<std::vector<GridPoint>> Strokes(const std::vector<uint16_t>& words) {
    std::vector<std::vector<GridPoint>> strokes;
    for (uint16_t word : words) {
        model::StrokeWord step = model::DecodeStrokeWord(word);
        // A move opens a new stroke. A draw with no stroke before it opens one too, so back() is
        // never called on an empty list.
        if (!step.draw || strokes.empty()) {
            strokes.emplace_back();
        }
        strokes.back().push_back({static_cast<double>(step.x), static_cast<double>(step.y)});
    }
    return strokes;
}

// Maps every point through transform and keeps its move or draw flag, so the strokes stay divided
// as they were. The results pass through Word, so points pushed out of the cell are clamped to its
// edge.
std::vector<uint16_t> Transformed(const std::vector<uint16_t>& words, auto&& transform) {
    std::vector<uint16_t> result;
    for (uint16_t word : words) {
        model::StrokeWord step = model::DecodeStrokeWord(word);
        GridPoint point =
            transform(GridPoint{static_cast<double>(step.x), static_cast<double>(step.y)});
        result.push_back(Word(point.x, point.y, step.draw));
    }
    return result;
}

// Returns a changed copy; the base glyph in the map stays as it was. With no steps the copy equals
// the base, which suits glyphs such as ⊆ that only add a path.
std::vector<uint16_t> Derive(const std::vector<uint16_t>& base, unsigned steps) {
    std::vector<uint16_t> words = base;
    if ((steps & MirrorX) != 0) {
        words = Transformed(words, [](GridPoint p) { return GridPoint{127 - p.x, p.y}; });
    }
    if ((steps & FlipY) != 0) {
        // Start values the wrong way round, so the first point sets both.
        double low = 127;
        double high = 0;
        for (const auto& stroke : Strokes(words)) {
            for (const GridPoint& p : stroke) {
                low = std::min(low, p.y);
                high = std::max(high, p.y);
            }
        }
        // Mirroring within the glyph's own extent keeps its place in the cell: between y 20 and
        // 90, a point at 30 moves to 20 + 90 - 30 = 80.
        words = Transformed(words, [&](GridPoint p) { return GridPoint{p.x, low + high - p.y}; });
    }
    if ((steps & Twice) != 0) {
        // Each copy moves this far, so the two end up 32 units apart. The word count doubles, and
        // Put checks the result against the limit.
        constexpr double Apart = 16;
        std::vector<uint16_t> left = Transformed(words, [](GridPoint p) {
            return GridPoint{p.x - Apart, p.y};
        });
        std::vector<uint16_t> right = Transformed(words, [](GridPoint p) {
            return GridPoint{p.x + Apart, p.y};
        });
        words = left;
        words.insert(words.end(), right.begin(), right.end());
    }
    // Comes last so that the hatching is worked out on the final outline and its lines are not
    // themselves flipped or copied.
    if ((steps & Fill) != 0) {
        words = FillOutlines(words);
    }
    return words;
}

bool Put(GlyphMap& glyphs, std::string_view character, std::vector<uint16_t> words) {
    uint16_t code = JisCodeOf(character);
    // JisCodeOf gives 0 for a character without a code. Empty lists are refused because DrawPath
    // reports a malformed path that way.
    if (code == 0 || words.empty() || words.size() > model::MaxStrokeGlyphWords) {
        return false;
    }
    // Replaces a glyph already stored under this code, so these tables win over the faces that
    // were in the map before.
    glyphs[code] = std::move(words);
    return true;
}

class HersheyFonts {
public:
    explicit HersheyFonts(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // Reads a font file on first use and keeps it for later calls. The pointer stays valid as long
    // as this object, since map entries do not move and the glyph lists are not changed after
    // loading. nullptr means the font could not be read or has no such index.
    const HersheyGlyph* Glyph(std::string_view font, int index) {
        auto found = m_fonts.find(std::string(font));
        if (found == m_fonts.end()) {
            found = m_fonts
                        .emplace(std::string(font),
                                 ReadHersheyFont(m_folder / (std::string(font) + ".jhf")))
                        .first;
        }
        // A failed read is stored as an empty optional, so the file is not tried again.
        const std::optional<std::vector<HersheyGlyph>>& glyphs = found->second;
        if (!glyphs || index < 0 || static_cast<size_t>(index) >= glyphs->size()) {
            return nullptr;
        }
        return &(*glyphs)[static_cast<size_t>(index)];
    }

private:
    std::filesystem::path m_folder;
    std::map<std::string, std::optional<std::vector<HersheyGlyph>>> m_fonts;
};

bool AddHersheyGlyphs(HersheyFonts& fonts, GlyphMap& glyphs) {
    for (const HersheyRun& run : HersheyRuns) {
        size_t pos = 0;
        // index and pos advance together: NextCharacter moves pos past the character it returns
        // while the loop steps to the next glyph.
        for (int index = run.firstIndex; pos < run.characters.size(); ++index) {
            std::string_view character = NextCharacter(run.characters, pos);
            const HersheyGlyph* glyph = fonts.Glyph(run.font, index);
            if (!glyph || !Put(glyphs, character, PlaceGlyph(*glyph, *run.placement))) {
                return false;
            }
        }
    }
    for (const HersheyComposite& composite : HersheyComposites) {
        const HersheyGlyph* glyph = fonts.Glyph(composite.font, composite.index);
        if (!glyph) {
            return false;
        }
        // A copy, because the font's own glyph is shared through the cache and must not be
        // changed.
        HersheyGlyph combined = *glyph;
        for (HersheyStroke& stroke : combined.strokes) {
            for (HersheyPoint& point : stroke) {
                point.x += composite.shiftX;
                // Scales the height about the baseline, so points on it stay put. With a factor of
                // 2/3 a top at -12 goes to 9 + round(-21 * 2/3) = -5, the height where the bar of
                // ы begins. A factor of 1 changes nothing.
                point.y = HersheyBaseline +
                          static_cast<int>(
                              std::lround((point.y - HersheyBaseline) * composite.heightFactor));
            }
        }
        combined.strokes.insert(combined.strokes.end(), composite.extra.begin(),
                                composite.extra.end());
        if (!Put(glyphs, composite.character, PlaceGlyph(combined, LetterPlacement))) {
            return false;
        }
    }
    return true;
}

bool AddDrawnGlyphs(GlyphMap& glyphs) {
    for (const DrawnGlyph& drawn : DrawnGlyphs) {
        std::vector<uint16_t> words = DrawPath(drawn.path);
        if (!Put(glyphs, drawn.character, drawn.filled ? FillOutlines(words) : words)) {
            return false;
        }
    }
    // Runs after the drawn glyphs are stored, since some bases are among them.
    for (const DerivedGlyph& derived : DerivedGlyphs) {
        auto base = glyphs.find(JisCodeOf(derived.base));
        if (base == glyphs.end()) {
            return false;
        }
        std::vector<uint16_t> words = Derive(base->second, derived.steps);
        std::vector<uint16_t> extra = DrawPath(derived.extra);
        // The extra path starts with its own move, so it does not connect to the base's last
        // stroke.
        words.insert(words.end(), extra.begin(), extra.end());
        if (!Put(glyphs, derived.character, std::move(words))) {
            return false;
        }
    }
    size_t pos = 0;
    for (std::string_view arms : BoxArms) {
        if (!Put(glyphs, NextCharacter(BoxCharacters, pos), BoxDrawing(arms))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint16_t> DrawPath(std::string_view path) {
    std::vector<uint16_t> words;
    PathReader reader(path);
    while (std::optional<char> command = reader.Command()) {
        if (!ApplyCommand(*command, reader, words)) {
            // Drops what was drawn before the error as well, so callers never get half a glyph. An
            // empty path also ends with an empty list.
            return {};
        }
    }
    return words;
}

// Hatches with horizontal lines by the even-odd rule and appends them after the original words, so
// the outline itself is still drawn. Without a closed stroke low stays above high, the loop does
// not run and the words come back unchanged.
std::vector<uint16_t> FillOutlines(const std::vector<uint16_t>& words) {
    struct Edge {
        GridPoint a;
        GridPoint b;
    };
    std::vector<Edge> edges;
    double low = 127;
    double high = 0;
    for (const auto& stroke : Strokes(words)) {
        // Compares grid points exactly. Three or more points are needed, so a line drawn there and
        // back counts as closed, but it encloses nothing.
        bool closed = stroke.size() > 2 && stroke.front().x == stroke.back().x &&
                      stroke.front().y == stroke.back().y;
        for (size_t i = 1; closed && i < stroke.size(); ++i) {
            edges.push_back({stroke[i - 1], stroke[i]});
            low = std::min(low, stroke[i].y);
            high = std::max(high, stroke[i].y);
        }
    }
    std::vector<uint16_t> filled = words;
    // For 〓, with bars at y 40 to 56 and 72 to 88, the lines run at 41.5, 44.5 and so on. Those
    // from 56.5 to 71.5 cross no edge and leave the gap open.
    for (double y = low + HatchPitch / 2; y < high; y += HatchPitch) {
        std::vector<double> crossings;
        for (const Edge& edge : edges) {
            // Counts an edge when just one end lies above the line. A corner exactly on the line
            // is then not counted twice along a side, and level edges are skipped, so the division
            // below never has a zero divisor.
            if ((edge.a.y <= y) != (edge.b.y <= y)) {
                crossings.push_back(edge.a.x +
                                    (y - edge.a.y) * (edge.b.x - edge.a.x) / (edge.b.y - edge.a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit. An outline inside another one therefore
        // leaves a hole.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            filled.push_back(Word(crossings[i], y, false));
            filled.push_back(Word(crossings[i + 1], y, true));
        }
    }
    return filled;
}

// Draws each arm as lines from the centre to the cell's edge, where the neighbouring cell's arm
// carries on. A string shorter than four leaves the remaining arms out, and characters after the
// fourth are ignored.
std::vector<uint16_t> BoxDrawing(std::string_view arms) {
    constexpr int Centre = 64;
    constexpr int Ends[4][2] = {{Centre, 127}, {127, Centre}, {Centre, 0}, {0, Centre}};
    std::vector<uint16_t> words;
    for (size_t arm = 0; arm < 4 && arm < arms.size(); ++arm) {
        int weight = arms[arm] - '0';
        bool vertical = arm % 2 == 0;
        // Weight 2 gives offsets -2, 0 and 2, three parallel lines. Weight 1 starts at 0 and its
        // step of 5 passes the end at once, so one line. Weight 0 draws none.
        for (int offset = weight == 2 ? -HeavyOffset : 0; weight > 0 && offset <= HeavyOffset;
             offset += weight == 2 ? HeavyOffset : 2 * HeavyOffset + 1) {
            int dx = vertical ? offset : 0;
            int dy = vertical ? 0 : offset;
            // Heavy arms start at the far side of a crossing heavy line, so joints close.
            int back = weight == 2 ? HeavyOffset : 0;
            // A heavy right arm starts at x 62 and runs to 127, on rows 62, 64 and 66; a heavy
            // down arm starts at y 66. At ┏ the two therefore overlap and fill the corner. A light
            // arm starts at 64.
            int startX = Centre + dx - (vertical ? 0 : (Ends[arm][0] > Centre ? back : -back));
            int startY = Centre + dy - (vertical ? (Ends[arm][1] > Centre ? back : -back) : 0);
            words.push_back(Word(startX, startY, false));
            words.push_back(Word(Ends[arm][0] + dx, Ends[arm][1] + dy, true));
        }
    }
    return words;
}

// The order is needed: the derived glyphs use shapes that AddHersheyGlyphs stores. Glyphs are
// written straight into the map, so after a false result it holds those added before the failure.
bool AddNonKanji(const std::filesystem::path& hersheyFolder, GlyphMap& glyphs) {
    HersheyFonts fonts(hersheyFolder);
    return AddHersheyGlyphs(fonts, glyphs) && AddDrawnGlyphs(glyphs);
}

} // namespace qfx_generator
