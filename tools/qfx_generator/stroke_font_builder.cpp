#include "tools/qfx_generator/stroke_font_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/model/stroke_font.h"
#include "platform/byte_order.h"

namespace qfx_generator {
namespace {

int GridValue(double value) {
    return std::clamp(static_cast<int>(std::lround(value)), 0, model::StrokeGlyphGrid - 1);
}

model::StrokeWord PlacePoint(const HersheyPoint& point, const GlyphPlacement& placement,
                             bool draw) {
    return {GridValue(placement.originX + point.x * placement.scaleX),
            GridValue(placement.originY - point.y * placement.scaleY), draw, false};
}

std::vector<uint16_t> PlaceStroke(const HersheyStroke& stroke, const GlyphPlacement& placement) {
    std::vector<uint16_t> words;
    model::StrokeWord pen = PlacePoint(stroke.front(), placement, false);
    words.push_back(model::EncodeStrokeWord(pen));
    for (size_t i = 1; i < stroke.size(); ++i) {
        model::StrokeWord next = PlacePoint(stroke[i], placement, true);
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

} // namespace

std::vector<uint16_t> PlaceGlyph(const HersheyGlyph& glyph, const GlyphPlacement& placement) {
    std::vector<uint16_t> words;
    for (const HersheyStroke& stroke : glyph.strokes) {
        std::vector<uint16_t> placed = PlaceStroke(stroke, placement);
        if (words.size() + placed.size() > model::MaxStrokeGlyphWords) {
            break;
        }
        words.insert(words.end(), placed.begin(), placed.end());
    }
    return words;
}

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

std::vector<uint8_t> BuildStrokeFontImage(const std::map<uint16_t, std::vector<uint16_t>>& glyphs) {
    std::vector<uint8_t> image(model::StrokeFontIndexBytes);
    std::vector<uint8_t> lists;
    platform::ByteWriter writer(lists);
    auto appendList = [&](const std::vector<uint16_t>& words) {
        auto offset = static_cast<uint32_t>(model::StrokeFontIndexBytes + writer.Size());
        for (uint16_t word : words) {
            writer.U16(word);
        }
        return model::StrokeEntry(offset, static_cast<uint32_t>(words.size()));
    };
    uint32_t defaultEntry = appendList(
        std::vector<uint16_t>(model::DefaultStrokeGlyph.begin(), model::DefaultStrokeGlyph.end()));
    for (size_t offset = 0; offset < image.size(); offset += 4) {
        platform::StoreLe32(image.data() + offset, defaultEntry);
    }
    for (const auto& [code, words] : glyphs) {
        std::optional<uint32_t> entryOffset = model::StrokeFontEntryOffset(code);
        if (entryOffset) {
            platform::StoreLe32(image.data() + *entryOffset, appendList(words));
        }
    }
    image.insert(image.end(), lists.begin(), lists.end());
    return image;
}

} // namespace qfx_generator
