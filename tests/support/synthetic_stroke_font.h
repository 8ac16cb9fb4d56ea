#pragma once
// Stroke font images made in tests: an index with the given glyphs; every other entry points past
// the end of the image, so those codes draw the default square.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/model/stroke_font.h"
#include "platform/byte_order.h"

namespace test_support {

inline std::vector<uint8_t>
StrokeFontImage(const std::map<uint16_t, std::vector<uint16_t>>& glyphs) {
    std::vector<uint8_t> image(model::StrokeFontIndexBytes);
    for (size_t offset = 0; offset < image.size(); offset += 4) {
        platform::StoreLe32(image.data() + offset, model::StrokeEntry(0xFFFFFF, 0));
    }
    for (const auto& [code, words] : glyphs) {
        auto offset = static_cast<uint32_t>(image.size());
        platform::StoreLe32(image.data() + *model::StrokeFontEntryOffset(code),
                            model::StrokeEntry(offset, static_cast<uint32_t>(words.size())));
        for (uint16_t word : words) {
            image.push_back(static_cast<uint8_t>(word));
            image.push_back(static_cast<uint8_t>(word >> 8));
        }
    }
    return image;
}

// Puts the glyphs in the program's font; FreeStrokeFont takes them out again.
inline void InstallStrokeFont(const std::map<uint16_t, std::vector<uint16_t>>& glyphs) {
    model::GlobalStrokeFont().Adopt(StrokeFontImage(glyphs));
}

inline uint16_t MoveWord(int x, int y) {
    return model::EncodeStrokeWord({x, y, false, false});
}
inline uint16_t DrawWord(int x, int y, bool arc = false) {
    return model::EncodeStrokeWord({x, y, true, arc});
}

} // namespace test_support
