#include "tools/qfx_generator/traced_kanji.h"

namespace qfx_generator {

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
    std::optional<std::vector<uint16_t>> words =
        PlaceSimplifiedGlyph(HersheyGlyph{0, 0, glyph.lines.strokes}, TracedLinePlacement);
    if (!words) {
        return std::nullopt;
    }
    glyph.words = std::move(*words);
    return glyph;
}

} // namespace qfx_generator
