#pragma once
// Packed device-independent bitmaps for tests: a 40-byte info header, a colour table and the
// rows as given, each field written where the format puts it, so a test can also spoil one.

#include <cstdint>
#include <vector>

#include "platform/byte_order.h"

namespace test_support {

struct DibBlock {
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> table; // 0x00RRGGBB, written as blue, green, red, 0
    std::vector<uint8_t> bits;   // the rows, padded, bottom row first unless height < 0

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> block(headerSize >= 40 ? headerSize : 40, 0);
        platform::StoreLe32(block.data(), headerSize);
        platform::StoreLe32(block.data() + 4, static_cast<uint32_t>(width));
        platform::StoreLe32(block.data() + 8, static_cast<uint32_t>(height));
        platform::StoreLe16(block.data() + 12, 1);
        platform::StoreLe16(block.data() + 14, bitCount);
        platform::StoreLe32(block.data() + 16, compression);
        platform::StoreLe32(block.data() + 32, colorsUsed);
        for (uint32_t color : table) {
            block.push_back(static_cast<uint8_t>(color));
            block.push_back(static_cast<uint8_t>(color >> 8));
            block.push_back(static_cast<uint8_t>(color >> 16));
            block.push_back(0);
        }
        block.insert(block.end(), bits.begin(), bits.end());
        return block;
    }
};

// 2 x 2 pixels of 24 bits: red, green over blue, white (top row first on screen).
inline DibBlock Checker24() {
    DibBlock dib;
    dib.width = 2;
    dib.height = 2;
    dib.bits = {0xFF, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0,  // bottom row: blue, white, padding
                0,    0, 0xFF, 0,    0xFF, 0,    0, 0}; // top row: red, green, padding
    return dib;
}

} // namespace test_support
