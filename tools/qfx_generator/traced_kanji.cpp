#include "tools/qfx_generator/traced_kanji.h"

#include <cmath>
#include <limits>

namespace qfx_generator {
namespace {

// Shifts of the whole glyph tried, in grid units along each axis.
constexpr double GridShifts[] = {0, -0.2, 0.2, -0.4, 0.4};

// The shift along one axis that brings the points (grid units) closest to whole units: a
// glyph's long strokes, whose points are many, then lie on grid lines rather than up to half a
// unit beside them.
double BestShift(const std::vector<double>& values) {
    double best = 0;
    double bestError = std::numeric_limits<double>::infinity();
    for (double shift : GridShifts) {
        double error = 0;
        for (double value : values) {
            const double off = value + shift - std::round(value + shift);
            error += off * off;
        }
        if (error < bestError) {
            best = shift;
            bestError = error;
        }
    }
    return best;
}

GlyphPlacement AlignedPlacement(const std::vector<HersheyStroke>& strokes) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const HersheyStroke& stroke : strokes) {
        for (const HersheyPoint& p : stroke) {
            xs.push_back(TracedLinePlacement.originX + p.x * TracedLinePlacement.scaleX);
            ys.push_back(TracedLinePlacement.originY - p.y * TracedLinePlacement.scaleY);
        }
    }
    GlyphPlacement placement = TracedPlacement;
    placement.originX += BestShift(xs);
    placement.originY += BestShift(ys);
    return placement;
}

} // namespace

std::optional<TracedGlyph> TraceKanji(const OutlineFont& font, char32_t character) {
    std::optional<InkImage> ink = font.Render(character);
    if (!ink) {
        return std::nullopt;
    }
    TracedGlyph glyph;
    glyph.strokes = RemoveStrokeNumbers(*ink);
    glyph.lines = TraceCentreLines(glyph.strokes);
    if (glyph.lines.strokes.empty()) {
        return std::nullopt;
    }
    glyph.placement = AlignedPlacement(glyph.lines.strokes);
    const GlyphPlacement linePlacement{glyph.placement.originX, glyph.placement.originY,
                                       TracedLinePlacement.scaleX, TracedLinePlacement.scaleY};
    std::optional<std::vector<uint16_t>> words =
        PlaceSimplifiedGlyph(HersheyGlyph{0, 0, glyph.lines.strokes}, linePlacement);
    if (!words) {
        return std::nullopt;
    }
    glyph.words = std::move(*words);
    glyph.judgement =
        JudgeGlyph(glyph.words, glyph.strokes, glyph.lines.strokeWidth, glyph.placement);
    return glyph;
}

} // namespace qfx_generator
