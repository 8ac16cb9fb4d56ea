/*
 * Measures text records in drawing units: character counts, nominal lengths, the box of the frame
 * and the ink of the glyphs. For glyph work the string is split into characters that carry both a
 * code page code for TrueType outlines and a JIS code for stroke glyphs. Stroke words become line
 * segments, which give either an ink box or a band profile; TrueType outlines go through helpers
 * to the same two results. MeasureTextGlyphs adds up ink boxes with signed sizes, while
 * MeasureTextInk packs band profiles with absolute ones. Stroke glyphs pass through a shared
 * buffer, so each is measured before the next is loaded.
 */
#include "engine/model/text_metrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/model/font_slots.h"
#include "engine/model/geometry_kernel.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/stroke_font.h"
#include "engine/model/text_runs.h"
#include "engine/model/truetype_glyphs.h"
#include "platform/angle_units.h"
#include "platform/font_engine.h"

namespace model {
namespace {

using platform::RadiansPerDegree;

struct Point {
    double x = 0;
    double y = 0;
};

// Glyph units per drawing unit of a width class: class 2 w / 128 across, class 1 w / 256, class
// 0 both / 256.
struct StrokeScale {
    double x = 0;
    double y = 0;
};

// A negative size gives a negative factor, so the scaled points land mirrored on the other side of
// the origin.
StrokeScale ScaleOfClass(double width, double height, int widthClass) {
    if (widthClass == FullWidthClass) {
        return {width / 128, height / 128};
    }
    if (widthClass == HalfWidthClass) {
        return {width / 256, height / 128};
    }
    return {width / 256, height / 256};
}

Point ScaledPoint(uint16_t word, const StrokeScale& scale) {
    StrokeWord step = DecodeStrokeWord(word);
    return {step.x * scale.x, step.y * scale.y};
}

// Only the return code matters here, 0 meaning that a circle was found; the record is dropped
// afterwards.
bool CircleThrough(const Point& a, const Point& b, const Point& c) {
    ThreePointArcRecord record;
    record.x1 = a.x;
    record.y1 = a.y;
    record.x2 = b.x;
    record.y2 = b.y;
    record.x3 = c.x;
    record.y3 = c.y;
    return CircleFrom3Points(record) == 0;
}

// The strokes of a glyph as segments. An arc word with arcs shown takes the next word with it:
// the two chords through its point when the three points make a circle, else the straight
// stroke to the next point. An arc word without a next word is a plain draw.
std::vector<GlyphSegment> StrokeSegments(std::span<const uint16_t> words, const StrokeScale& scale,
                                         bool showArcs) {
    std::vector<GlyphSegment> segments;
    Point pen;
    for (size_t i = 0; i < words.size(); ++i) {
        StrokeWord step = DecodeStrokeWord(words[i]);
        Point point = ScaledPoint(words[i], scale);
        // A move yields no segment, so a point that is only moved to does not count as ink.
        if (!step.draw) {
            pen = point;
            continue;
        }
        if (step.arc && showArcs && i + 1 < words.size()) {
            // The next word is taken for its point alone, whatever its own draw and arc bits say.
            // The two chords reach the arc's middle point, but any bulge beyond them is not
            // measured.
            Point next = ScaledPoint(words[++i], scale);
            if (CircleThrough(pen, point, next)) {
                segments.push_back({pen.x, pen.y, point.x, point.y});
                segments.push_back({point.x, point.y, next.x, next.y});
            } else {
                segments.push_back({pen.x, pen.y, next.x, next.y});
            }
            pen = next;
            continue;
        }
        segments.push_back({pen.x, pen.y, point.x, point.y});
        pen = point;
    }
    return segments;
}

struct Range {
    double min = 0;
    double max = 0;
};

// The signed extent and edge of a range measured in the direction of a signed size.
std::pair<double, double> ExtentAndEdge(const Range& range, double size) {
    if (size >= 0) {
        return {range.max - range.min, range.min};
    }
    // For mirrored text the edge is the end nearer the origin: a range of -10 to -2 gives extent
    // -8 and edge -2.
    return {range.min - range.max, range.max};
}

double NominalAdvance(const TextCharacter& character, double width) {
    return character.doubleByte ? width : width / 2;
}

// Both directions are summed; the caller picks widths for horizontal and heights for vertical
// text.
struct InkSums {
    double width = 0;
    double height = 0;
};

InkSums SumStrokeInk(const ElementRecord& text, const std::vector<TextCharacter>& characters,
                     bool showArcs) {
    InkSums sums;
    for (const TextCharacter& character : characters) {
        // The load overwrites the shared glyph buffer, so the bounds are taken before the loop
        // goes on.
        uint16_t count = LoadStrokeGlyph(character.jisCode);
        InkBox ink =
            StrokeGlyphBounds(text, StrokeGlyphWords(count), character.WidthClass(), showArcs);
        sums.width += ink.width;
        sums.height += ink.height;
    }
    return sums;
}

// A character whose font gives no metrics or outline counts as empty.
InkSums SumTrueTypeInk(const ElementRecord& text, const std::vector<TextCharacter>& characters,
                       const platform::TrueTypeFont& font, double cellHeight) {
    InkSums sums;
    platform::OutlineTextMetrics metrics;
    if (!font.OutlineMetrics(metrics)) {
        return sums;
    }
    // The height keeps its sign here, and a cell height of 0 gives a scale of 0 instead of a
    // division by zero.
    OutlineScale scale{TrueTypeAdvanceScale(text, font), DivideOrZero(text.text.height, cellHeight),
                       static_cast<double>(metrics.descent), 0, 0};
    const bool vertical = IsVerticalText(text);
    for (const TextCharacter& character : characters) {
        if (vertical) {
            // The offset grows before the outline is asked for, so a character without one still
            // takes up its step. With a height of 10 the first character gets 10 and the second
            // 20.
            scale.penOffset += std::fabs(text.text.height);
        }
        platform::GlyphOutline outline;
        if (!font.GlyphOutlineOf(character.fontCode, outline)) {
            continue;
        }
        InkBox ink = TrueTypeGlyphInk(text, outline, scale);
        sums.width += ink.width;
        sums.height += ink.height;
    }
    return sums;
}

// Takes the sizes without their signs, as the stroke profile does, so both kinds can be packed by
// the same loop. The advance scale is passed in because it belongs to the whole text, not to one
// character. A glyph without an outline gets an empty profile with the blank width of its class.
GlyphProfile TrueTypeInkProfile(const ElementRecord& text, const TextCharacter& character,
                                const platform::TrueTypeFont& font, double advanceScale,
                                double cellHeight, int bands) {
    TrueTypeGlyph glyph;
    if (!LoadTrueTypeGlyph(character.fontCode, font, glyph) || !glyph.hasOutline) {
        return EmptyGlyphProfile(
            bands, EmptyGlyphInkWidth(std::fabs(text.text.width), character.WidthClass()));
    }
    OutlineScale scale{advanceScale, DivideOrZero(std::fabs(text.text.height), cellHeight),
                       static_cast<double>(glyph.descent), 0, 0};
    return TrueTypeGlyphProfile(text, character.WidthClass(), glyph.outline, scale, bands);
}

} // namespace

bool IsVerticalText(const ElementRecord& text) {
    return (text.lineType & TextVerticalFlag) != 0;
}

bool UsesTrueTypeFace(const ElementRecord& text) {
    return (text.text.font & FontSlotBits) != 0;
}

std::vector<TextCharacter> SplitTextCharacters(std::string_view text) {
    std::vector<TextCharacter> characters;
    for (size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<uint8_t>(text[i]);
        if (!IsShiftJisLeadByte(lead)) {
            // The JIS code is that of the full-width form, but the character stays marked as
            // single-byte, so its stroke glyph is squeezed into half the width. For the bytes 41
            // 82 A0 the result is a single-byte 0x41 followed by a double-byte 0x82A0.
            characters.push_back({false, lead, HalfWidthToJis(lead)});
            continue;
        }
        // Stopping at a lone lead byte keeps the list as long as the total of CountDbcsChars.
        if (i + 1 >= text.size()) {
            break;
        }
        auto trail = static_cast<uint8_t>(text[++i]);
        characters.push_back(
            {true, static_cast<uint16_t>(lead << 8 | trail), SjisToJis(lead, trail)});
    }
    return characters;
}

int CountTextChars(const ElementRecord& text, double& singleByte, double& second,
                   double& doubleByte) {
    DbcsCount count = CountDbcsChars(text.text.string);
    singleByte = count.singleByte;
    second = 0;
    doubleByte = count.doubleByte;
    return count.Total();
}

int CharacterCount(const ElementRecord& text) {
    return CountDbcsChars(text.text.string).Total();
}

// Both branches come to the same total through CountDbcsChars; the separate counts of the
// horizontal branch are dropped.
int TextCharCount(const ElementRecord& text) {
    if (IsVerticalText(text)) {
        return CharacterCount(text);
    }
    double singleByte = 0;
    double second = 0;
    double doubleByte = 0;
    return CountTextChars(text, singleByte, second, doubleByte);
}

double HorizontalTextLength(const ElementRecord& text) {
    return TextStringWidth(text.text.string, text.text.width, text.text.spacing);
}

double VerticalTextLength(const ElementRecord& text) {
    return TextRunLength(text.text.string, text.text.height, text.text.spacing);
}

double TextLength(const ElementRecord& text) {
    return IsVerticalText(text) ? VerticalTextLength(text) : HorizontalTextLength(text);
}

WindowRect TextBox(const ElementRecord& text) {
    const TextTail& t = text.text;
    const Point u{std::cos(t.direction * RadiansPerDegree),
                  std::sin(t.direction * RadiansPerDegree)};
    const Point n{-u.y, u.x};
    // The sideways shift of the top edge against the baseline. With direction 0, height 10, slant
    // 45 and length 30 the shift is 10, so the box runs from 0 to 40 across and 0 to 10 up from
    // the insertion point.
    const double lean = std::tan(t.slant * RadiansPerDegree) * t.height;
    // Turns distances along the writing direction and up from the baseline into drawing
    // coordinates.
    auto at = [&](double along, double up) {
        return Point{t.x + along * u.x + up * n.x, t.y + along * u.y + up * n.y};
    };
    std::array<Point, 4> corners;
    if (!IsVerticalText(text)) {
        const double length = HorizontalTextLength(text);
        corners = {at(0, 0), at(lean, t.height), at(length + lean, t.height), at(length, 0)};
    } else {
        // One double-byte character is enough to make the whole column full width.
        const bool anyDoubleByte = CountDbcsChars(t.string).doubleByte > 0;
        const double column = anyDoubleByte ? t.width : t.width / 2;
        const double down = VerticalTextLength(text);
        // The column is widened on the side the text leans to: a column of 10 spans -3 to 10 for a
        // lean of -3, and 0 to 13 for a lean of 3.
        const double before = std::min(lean, 0.0);
        const double after = column + std::max(lean, 0.0);
        // Down the column is -n.
        corners = {at(before, 0), at(after, 0), at(after, -down), at(before, -down)};
    }
    // Starts from a real corner, since starting from zero would pull the drawing's origin into the
    // box.
    WindowRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

InkBox StrokeGlyphBounds(const ElementRecord& text, std::span<const uint16_t> words, int widthClass,
                         bool showArcs) {
    const double width = text.text.width;
    const double height = text.text.height;
    std::vector<GlyphSegment> segments =
        StrokeSegments(words, ScaleOfClass(width, height, widthClass), showArcs);
    // Blank glyphs, and those made of moves only, end here; their edges are 0.
    if (segments.empty()) {
        return {EmptyGlyphWidthFactor * width * (widthClass == HalfWidthClass ? 0.5 : 1.0), height,
                0, 0};
    }
    // Starting at the first segment keeps the origin out of the ranges unless a stroke touches it.
    Range xs{segments[0].x1, segments[0].x1};
    Range ys{segments[0].y1, segments[0].y1};
    for (const GlyphSegment& s : segments) {
        xs = {std::min({xs.min, s.x1, s.x2}), std::max({xs.max, s.x1, s.x2})};
        ys = {std::min({ys.min, s.y1, s.y2}), std::max({ys.max, s.y1, s.y2})};
    }
    // With a width of 128 the default square in class 2 gives ink width 32 and left edge 48, in
    // class 1 16 and 24. A width of -128 in class 2 gives -32 and -48.
    auto [inkWidth, left] = ExtentAndEdge(xs, width);
    auto [inkHeight, lower] = ExtentAndEdge(ys, height);
    return {inkWidth, inkHeight, left, lower};
}

GlyphProfile StrokeGlyphProfile(const ElementRecord& text, std::span<const uint16_t> words,
                                int widthClass, int bands, bool showArcs) {
    const double width = std::fabs(text.text.width);
    const double height = std::fabs(text.text.height);
    std::vector<GlyphSegment> segments =
        StrokeSegments(words, ScaleOfClass(width, height, widthClass), showArcs);
    // The cell width handed on is the full |w| for half-width glyphs too, matching MeasureTextInk,
    // which takes the blank on the right from |w| for every character.
    return BandProfile(segments, width, height, bands, width,
                       EmptyGlyphInkWidth(width, widthClass));
}

TextGlyphMeasure MeasureTextGlyphs(const ElementRecord& text, const platform::TrueTypeFont* font,
                                   double cellHeight, bool showArcs) {
    std::vector<TextCharacter> characters = SplitTextCharacters(text.text.string);
    // Both conditions are needed: without a font even a text of a TrueType face is measured by its
    // stroke glyphs, and the font is dereferenced only when this is true.
    const bool trueType = font != nullptr && UsesTrueTypeFace(text);
    InkSums ink = trueType ? SumTrueTypeInk(text, characters, *font, cellHeight)
                           : SumStrokeInk(text, characters, showArcs);
    // The size is unsigned, so without the test for an empty text the subtraction would wrap to a
    // huge number. Two glyphs with ink widths 8 and 6 and a spacing of 2 give a length of 16 and a
    // total of 14.
    const double gaps = characters.empty() ? 0 : (characters.size() - 1) * text.text.spacing;
    TextGlyphMeasure measure;
    if (IsVerticalText(text)) {
        measure = {text.text.width, ink.height, trueType ? 0 : ink.height + gaps, ink.height};
    } else {
        measure = {ink.width, text.text.height, trueType ? 0 : ink.width + gaps, ink.width};
    }
    return measure;
}

double MeasureTextInk(const ElementRecord& text, int bands, const platform::TrueTypeFont* font,
                      double cellHeight, bool showArcs) {
    std::vector<TextCharacter> characters = SplitTextCharacters(text.text.string);
    // With fewer than one band the accesses to element 0 below would have nothing to read.
    if (IsVerticalText(text) || characters.empty() || bands < 1) {
        return 0;
    }
    const double width = std::fabs(text.text.width);
    const double spacing = std::fabs(text.text.spacing);
    const bool trueType = font != nullptr && UsesTrueTypeFace(text);
    const double advanceScale = trueType ? TrueTypeAdvanceScale(text, *font) : 0;
    // A right edge at the full width stands for no blank before the first character, so its gap is
    // just its own left blank.
    std::vector<double> previousRight(static_cast<size_t>(bands), width);
    double length = 0;
    for (const TextCharacter& character : characters) {
        GlyphProfile profile;
        if (trueType) {
            profile = TrueTypeInkProfile(text, character, *font, advanceScale, cellHeight, bands);
        } else {
            uint16_t count = LoadStrokeGlyph(character.jisCode);
            profile = StrokeGlyphProfile(text, StrokeGlyphWords(count), character.WidthClass(),
                                         bands, showArcs);
        }
        // The gap is the smallest blank between two neighbours in any one band, and the cells are
        // pushed together by that much. Both profiles must hold the same number of bands.
        double gap = width - previousRight[0] + profile.left[0];
        for (size_t b = 1; b < previousRight.size(); ++b) {
            gap = std::min(gap, width - previousRight[b] + profile.left[b]);
        }
        length += width - gap + spacing;
        previousRight = profile.right;
    }
    double trailing = width;
    for (double right : previousRight) {
        trailing = std::min(trailing, width - right);
    }
    // Takes off the spacing added after the last character and the blank right of its ink. For one
    // band, |w| = 10, spacing 1 and two glyphs with ink from 2 to 8, the loop adds 9 and then 7,
    // and 16 - 1 - 2 = 13 is 6 + 1 + 6.
    return length - spacing - trailing;
}

CharacterInkSpaces GetTextCharacterBoxes(const ElementRecord& text, int n, bool showArcs) {
    std::vector<TextCharacter> characters = SplitTextCharacters(text.text.string);
    // The test for n below 1 comes first, because a negative n cast to size_t would turn into a
    // huge number.
    if (n < 1 || static_cast<size_t>(n) > characters.size()) {
        return {};
    }
    const TextCharacter& character = characters[static_cast<size_t>(n - 1)];
    uint16_t count = LoadStrokeGlyph(character.jisCode);
    InkBox ink = StrokeGlyphBounds(text, StrokeGlyphWords(count), character.WidthClass(), showArcs);
    const double cellWidth = NominalAdvance(character, text.text.width);
    // The blank between the top of the ink and the top of the cell, which is what comes before the
    // ink when the text runs downward.
    const double above = text.text.height - ink.lower - ink.height;
    // The values are matched to the fields by position, so their order must follow the struct. For
    // a single-byte character showing the default square with width and height 128, the cell is 64
    // wide, the ink 16 from left edge 24, and 64 - 24 - 16 = 24 remains on the right.
    return {IsVerticalText(text) ? above : ink.left,
            ink.width,
            cellWidth - ink.left - ink.width,
            ink.height,
            ink.left,
            ink.lower};
}

} // namespace model
