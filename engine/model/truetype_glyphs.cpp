/*
 * Turns font outlines into ink boxes and band profiles in drawing units. MeasureTrueTypeChars
 * drives the per-character path: it makes an unturned font, takes one advance scale for the whole
 * string, then loads and profiles the characters in order, because a gap needs the right edges of
 * the character before. The ink box and the profile place their vertices through the same step,
 * but the box also turns them by the text's direction while the profile leaves them unturned.
 * Glyphs that can't be loaded or have no outline get an empty profile, so they still take a place
 * in the result.
 */
#include "engine/model/truetype_glyphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/model/text_metrics.h"
#include "platform/angle_units.h"

namespace model {
namespace {

using platform::RadiansPerDegree;
// Seeds the minimum and maximum searches, so it must stay larger in magnitude than the coordinates
// compared with it.
constexpr double InitialBound = 999999999;

// The contour's vertices in outline order, without the closing return to the start.
std::vector<platform::OutlinePoint> ContourVertices(const platform::OutlineContour& contour) {
    std::vector<platform::OutlinePoint> vertices{contour.start};
    for (const platform::OutlineCurve& curve : contour.curves) {
        vertices.insert(vertices.end(), curve.points.begin(), curve.points.end());
    }
    return vertices;
}

// A vertex in drawing units, before the turn by the text's direction.
platform::OutlinePoint PlaceVertex(const platform::OutlinePoint& p, const OutlineScale& scale,
                                   bool vertical) {
    // The order matters: the slant shears by the y already raised by the descent and scaled, so a
    // point at y = 0 stays put and at 45 degrees one at y = 10 moves 10 to the right. The pen
    // offset comes last and is therefore neither scaled nor sheared.
    double x = p.x * scale.horizontal;
    double y = (p.y + scale.descent) * scale.vertical;
    x += std::tan(scale.slant * RadiansPerDegree) * y;
    if (vertical) {
        y -= scale.penOffset;
    } else {
        x += scale.penOffset;
    }
    return {x, y};
}

// Drawing units per font unit across for one glyph of MeasureTrueTypeChars: the text's scale
// corrected by the glyph's own advance against its ABC sum. A glyph without ink width keeps the
// text's scale.
double GlyphHorizontalScale(const TrueTypeGlyph& glyph, double advanceScale) {
    const platform::AbcWidths& abc = glyph.abc;
    double sum = abc.a + abc.b + abc.c;
    // With cellIncX equal to the ABC sum, as LoadTrueTypeGlyph sets it, measured equals B and the
    // result is the text's scale: widths 1, 8, 1 give 8 * 10 / 10 = 8. The test below also keeps a
    // measured width of 0 out of the last division.
    double measured = DivideOrZero(static_cast<double>(abc.b) * glyph.cellIncX, sum);
    if (abc.b == 0 || measured == 0) {
        return advanceScale;
    }
    return abc.b * advanceScale / measured;
}

GlyphProfile CharacterProfile(const ElementRecord& text, const TextCharacter& character,
                              const platform::TrueTypeFont& font, double advanceScale, int bands) {
    TrueTypeGlyph glyph;
    if (!LoadTrueTypeGlyph(character.fontCode, font, glyph) || !glyph.hasOutline) {
        return EmptyGlyphProfile(
            bands, EmptyGlyphInkWidth(std::fabs(text.text.width), character.WidthClass()));
    }
    // The text's height is spread over the glyph's vertical unit, so a full cell fills it. Pen
    // offset and slant stay 0: the profile is relative to the character's own origin, which the
    // gap calculation in MeasureTrueTypeChars relies on.
    OutlineScale scale{GlyphHorizontalScale(glyph, advanceScale),
                       DivideOrZero(std::fabs(text.text.height), glyph.verticalUnit),
                       static_cast<double>(glyph.descent), 0, 0};
    return TrueTypeGlyphProfile(text, character.WidthClass(), glyph.outline, scale, bands);
}

} // namespace

bool LoadTrueTypeGlyph(uint16_t code, const platform::TrueTypeFont& font, TrueTypeGlyph& glyph) {
    platform::OutlineTextMetrics metrics;
    if (!font.OutlineMetrics(metrics) || !font.CharAbcWidths(code, glyph.abc)) {
        return false;
    }
    // A caller may reuse the glyph, so the previous character's points are dropped before the new
    // outline is read. On the failure return above, the old outline and derived measures are still
    // in place.
    glyph.outline.clear();
    glyph.hasOutline = font.GlyphOutlineOf(code, glyph.outline);
    // The 64-bit cell keeps the products below from overflowing int. Height 1000, leading 100,
    // advance 600 and descent 220 give a cell of 1100, a vertical unit of 1100 * 600 / 600 = 1100
    // and a descent of 1100 * 220 / 1100 = 220; the divisions truncate.
    const int64_t cell = metrics.height + metrics.externalLeading;
    const int64_t sum = glyph.abc.a + glyph.abc.b + glyph.abc.c;
    glyph.cellIncX = static_cast<int>(sum);
    glyph.verticalUnit =
        sum != 0 ? static_cast<int>(cell * glyph.cellIncX / sum) : static_cast<int>(cell);
    glyph.descent = cell != 0 ? static_cast<int>(glyph.verticalUnit * metrics.descent / cell) : 0;
    return true;
}

InkBox TrueTypeGlyphInk(const ElementRecord& text, const platform::GlyphOutline& outline,
                        const OutlineScale& scale) {
    const bool vertical = IsVerticalText(text);
    const double c = std::cos(text.text.direction * RadiansPerDegree);
    const double s = std::sin(text.text.direction * RadiansPerDegree);
    double minX = InitialBound;
    double minY = InitialBound;
    double maxX = -InitialBound;
    double maxY = -InitialBound;
    bool any = false;
    for (const platform::OutlineContour& contour : outline) {
        for (const platform::OutlinePoint& vertex : ContourVertices(contour)) {
            platform::OutlinePoint p = PlaceVertex(vertex, scale, vertical);
            // Vertices are turned one by one before the box is taken, as turning a finished box
            // would give a larger one at slanted directions. At 90 degrees (3, 1) becomes (-1, 3).
            double x = p.x * c - p.y * s;
            double y = p.x * s + p.y * c;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            any = true;
        }
    }
    // Without this, an outline with no points would return the seed bounds as a huge negative
    // size.
    if (!any) {
        return {};
    }
    return {maxX - minX, maxY - minY, minX, minY};
}

GlyphProfile TrueTypeGlyphProfile(const ElementRecord& text, int widthClass,
                                  const platform::GlyphOutline& outline, const OutlineScale& scale,
                                  int bands) {
    const bool vertical = IsVerticalText(text);
    std::vector<GlyphSegment> segments;
    for (const platform::OutlineContour& contour : outline) {
        std::vector<platform::OutlinePoint> vertices = ContourVertices(contour);
        for (size_t i = 0; i < vertices.size(); ++i) {
            platform::OutlinePoint a = PlaceVertex(vertices[i], scale, vertical);
            // The modulo joins the last vertex to the first, which closes the contour. A contour
            // of a single point yields one segment of length 0.
            platform::OutlinePoint b =
                PlaceVertex(vertices[(i + 1) % vertices.size()], scale, vertical);
            segments.push_back({a.x, a.y, b.x, b.y});
        }
    }
    // Magnitudes are used, so a negative width or height in the record measures like a positive
    // one.
    const double width = std::fabs(text.text.width);
    return BandProfile(segments, width, std::fabs(text.text.height), bands, 2 * width,
                       EmptyGlyphInkWidth(width, widthClass));
}

double TrueTypeAdvanceScale(const ElementRecord& text, const platform::TrueTypeFont& font) {
    const double width = std::fabs(text.text.width);
    double nominal = 0;
    double advances = 0;
    for (const TextCharacter& character : SplitTextCharacters(text.text.string)) {
        // At width 10, a double-byte and a single-byte character have a nominal length of 15; with
        // advances of 1000 and 500 the scale is 15 / 1500 = 0.01. A character without readable
        // widths still counts in the nominal length.
        nominal += character.doubleByte ? width : width / 2;
        platform::AbcWidths abc;
        if (font.CharAbcWidths(character.fontCode, abc)) {
            advances += abc.a + abc.b + abc.c;
        }
    }
    return advances != 0 ? nominal / advances : 1;
}

std::vector<TrueTypeCharMetrics> MeasureTrueTypeChars(const ElementRecord& text, int bands,
                                                      const platform::FontEngine& engine,
                                                      const platform::LogFont& description) {
    std::vector<TextCharacter> characters = SplitTextCharacters(text.text.string);
    // At least one band is required, since the minimum and maximum edges below are read from the
    // profile without a check for an empty one.
    if (characters.empty() || bands < 1) {
        return {};
    }
    platform::LogFont unturned = description;
    unturned.escapement = 0;
    std::unique_ptr<platform::TrueTypeFont> font = engine.CreateFont(unturned);
    if (!font) {
        return {};
    }
    const double width = std::fabs(text.text.width);
    const double advanceScale = TrueTypeAdvanceScale(text, *font);
    // Starting the right edges at the full width makes the first character's gap its own smallest
    // left edge: width - width + left.
    std::vector<double> previousRight(static_cast<size_t>(bands), width);
    std::vector<TrueTypeCharMetrics> metrics;
    for (const TextCharacter& character : characters) {
        GlyphProfile profile = CharacterProfile(text, character, *font, advanceScale, bands);
        double left = *std::min_element(profile.left.begin(), profile.left.end());
        double right = *std::max_element(profile.right.begin(), profile.right.end());
        double gap = InitialBound;
        for (size_t b = 0; b < previousRight.size(); ++b) {
            // The space left in the previous cell plus the space before this ink, band by band:
            // width 10, previous right edge 8 and left edge 1 give 3. Both profiles must hold an
            // entry for the band.
            gap = std::min(gap, width - previousRight[b] + profile.left[b]);
        }
        metrics.push_back({character.fontCode, left, right - left, left, gap});
        previousRight = profile.right;
    }
    return metrics;
}

} // namespace model
