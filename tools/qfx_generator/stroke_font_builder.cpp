/*
 * Converts Hershey strokes from font units to 16-bit stroke words on the glyph grid, and packs a
 * map of such word lists into one font image. PlaceGlyph and PlaceSimplifiedGlyph both go through
 * ToGrid and StrokeWords but treat the word limit differently: the first leaves out strokes that
 * no longer fit, the second simplifies more coarsely until all fit. BuildStrokeFontImage writes an
 * index followed by the lists it points to.
 */
#include "tools/qfx_generator/stroke_font_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/model/stroke_font.h"
#include "platform/byte_order.h"

namespace qfx_generator {
namespace {

// Grid units a simplified stroke may stray from its source, finest first: the first tolerance
// whose glyph fits the word budget is taken.
constexpr double SimplifyTolerances[] = {0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6};

int GridValue(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, model::StrokeGlyphGrid - 1);
}

// Keeps fractions, so that Simplify measures distances before rounding. The y axis turns over
// here: font y grows downwards, grid y upwards.
std::vector<GridPoint> ToGrid(const HersheyStroke& stroke, const GlyphPlacement& placement) {
    std::vector<GridPoint> points;
    points.reserve(stroke.size());
    for (const HersheyPoint& point : stroke) {
        points.push_back({placement.originX + point.x * placement.scaleX,
                          placement.originY - point.y * placement.scaleY});
    }
    return points;
}

model::StrokeWord GridWord(const GridPoint& point, bool draw) {
    return {GridValue(point.x), GridValue(point.y), draw, false};
}

// Needs at least one point, which becomes the opening move. Rounding happens here.
std::vector<uint16_t> StrokeWords(const std::vector<GridPoint>& stroke) {
    std::vector<uint16_t> words;
    model::StrokeWord pen = GridWord(stroke.front(), false);
    words.push_back(model::EncodeStrokeWord(pen));
    for (size_t i = 1; i < stroke.size(); ++i) {
        model::StrokeWord next = GridWord(stroke[i], true);
        // Neighbouring points often round to the same grid point; leaving out the repeats saves
        // words without changing the line.
        if (next.x == pen.x && next.y == pen.y) {
            continue;
        }
        words.push_back(model::EncodeStrokeWord(next));
        pen = next;
    }
    // A stroke that collapses onto one grid point still marks a dot.
    if (words.size() == 1) {
        words.push_back(model::EncodeStrokeWord({pen.x, pen.y, true, false}));
    }
    return words;
}

double DistanceToChord(const GridPoint& point, const GridPoint& from, const GridPoint& to) {
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    double length = std::hypot(dx, dy);
    // Happens when both ends coincide, as on the first chord of a closed stroke. The distance to
    // that point is used then, so a loop is still split and not reduced to a dot.
    if (length == 0) {
        return std::hypot(point.x - from.x, point.y - from.y);
    }
    return std::abs(dx * (point.y - from.y) - dy * (point.x - from.x)) / length;
}

// Douglas-Peucker: keeps the ends and, between them, the farthest point while it lies more
// than tolerance off the chord. Works on an explicit stack so long strokes cannot recurse deep.
std::vector<GridPoint> Simplify(const std::vector<GridPoint>& stroke, double tolerance) {
    std::vector<bool> keep(stroke.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> spans{{0, stroke.size() - 1}};
    while (!spans.empty()) {
        auto [first, last] = spans.back();
        spans.pop_back();
        size_t farthest = first;
        // Starting from the tolerance means only points strictly farther away can be chosen; if
        // none is, farthest stays at first and the span becomes one straight line.
        double distance = tolerance;
        for (size_t i = first + 1; i < last; ++i) {
            double d = DistanceToChord(stroke[i], stroke[first], stroke[last]);
            if (d > distance) {
                farthest = i;
                distance = d;
            }
        }
        if (farthest != first) {
            keep[farthest] = true;
            spans.push_back({first, farthest});
            spans.push_back({farthest, last});
        }
    }
    std::vector<GridPoint> kept;
    for (size_t i = 0; i < stroke.size(); ++i) {
        if (keep[i]) {
            kept.push_back(stroke[i]);
        }
    }
    return kept;
}

std::vector<uint16_t> SimplifiedWords(const HersheyGlyph& glyph, const GlyphPlacement& placement,
                                      double tolerance) {
    std::vector<uint16_t> words;
    for (const HersheyStroke& stroke : glyph.strokes) {
        // Simplify and StrokeWords both read the first point, so empty strokes are left out here.
        if (stroke.empty()) {
            continue;
        }
        std::vector<uint16_t> placed = StrokeWords(Simplify(ToGrid(stroke, placement), tolerance));
        words.insert(words.end(), placed.begin(), placed.end());
    }
    return words;
}

} // namespace

std::vector<uint16_t> PlaceGlyph(const HersheyGlyph& glyph, const GlyphPlacement& placement) {
    std::vector<uint16_t> words;
    for (const HersheyStroke& stroke : glyph.strokes) {
        std::vector<uint16_t> placed = StrokeWords(ToGrid(stroke, placement));
        // Stops at the first stroke that would pass the limit, so strokes are kept whole, and
        // later ones are dropped even if they are short enough to fit.
        if (words.size() + placed.size() > model::MaxStrokeGlyphWords) {
            break;
        }
        words.insert(words.end(), placed.begin(), placed.end());
    }
    return words;
}

// Simplifies afresh from the source for each tolerance, so errors do not add up. nullopt when even
// the coarsest leaves too many words.
std::optional<std::vector<uint16_t>> PlaceSimplifiedGlyph(const HersheyGlyph& glyph,
                                                          const GlyphPlacement& placement) {
    for (double tolerance : SimplifyTolerances) {
        std::vector<uint16_t> words = SimplifiedWords(glyph, placement, tolerance);
        if (words.size() <= model::MaxStrokeGlyphWords) {
            return words;
        }
    }
    return std::nullopt;
}

// Scales about (centreX, baseY), which stays fixed: with factor 0.5 and centreX 64, x 100 goes to
// 82. Points that fall together are kept, so the word count does not change.
std::vector<uint16_t> ShrinkGlyph(const std::vector<uint16_t>& words, double factor, double centreX,
                                  double baseY) {
    std::vector<uint16_t> shrunk;
    shrunk.reserve(words.size());
    for (uint16_t word : words) {
        model::StrokeWord step = model::DecodeStrokeWord(word);
        step.x = GridValue(centreX + (step.x - centreX) * factor);
        step.y = GridValue(baseY + (step.y - baseY) * factor);
        shrunk.push_back(model::EncodeStrokeWord(step));
    }
    return shrunk;
}

std::vector<uint8_t> BuildStrokeFontImage(const GlyphMap& glyphs) {
    std::vector<uint8_t> image(model::StrokeFontIndexBytes);
    std::vector<uint8_t> lists;
    platform::ByteWriter writer(lists);
    auto appendList = [&](const std::vector<uint16_t>& words) {
        // Offsets count from the start of the image, so the index size is added although the lists
        // are still in a buffer of their own. The offset has to be taken before the words are
        // written.
        auto offset = static_cast<uint32_t>(model::StrokeFontIndexBytes + writer.Size());
        for (uint16_t word : words) {
            writer.U16(word);
        }
        return model::StrokeEntry(offset, static_cast<uint32_t>(words.size()));
    };
    uint32_t defaultEntry = appendList(
        std::vector<uint16_t>(model::DefaultStrokeGlyph.begin(), model::DefaultStrokeGlyph.end()));
    // Points every 4-byte entry at the default glyph first, so codes without a glyph of their own
    // still lead to a valid list.
    for (size_t offset = 0; offset < image.size(); offset += 4) {
        platform::StoreLe32(image.data() + offset, defaultEntry);
    }
    for (const auto& [code, words] : glyphs) {
        std::optional<uint32_t> entryOffset = model::StrokeFontEntryOffset(code);
        // A code for which the index has no slot is passed over, and its words are not written.
        if (entryOffset) {
            platform::StoreLe32(image.data() + *entryOffset, appendList(words));
        }
    }
    image.insert(image.end(), lists.begin(), lists.end());
    return image;
}

} // namespace qfx_generator
