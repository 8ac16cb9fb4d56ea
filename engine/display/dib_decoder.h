#pragma once
// The packed device-independent bitmaps that bitmap elements carry: a 40-byte (or longer) info
// header, a colour table and the rows of pixels, bottom-up (top-down for a negative height),
// each row padded to a multiple of 4 bytes. DecodeDib checks every size and offset against the
// block before a pixel is read; the image then reads its pixels from the block in place, so the
// block must stay unchanged while the image is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/draw_device.h"

namespace display {

class DibImage : public platform::ImageSource {
public:
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    // Row y counted from the top. A colour index beyond the colour table gives black.
    platform::Color Pixel(int x, int y) const override;

private:
    friend std::optional<DibImage> DecodeDib(std::span<const uint8_t> block);

    std::span<const uint8_t> m_block;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    uint16_t m_bitCount = 0;
    size_t m_tableStart = 0;
    size_t m_tableEntries = 0;
    size_t m_bitsStart = 0;
    size_t m_stride = 0;
};

// Nothing when the header, the colour table or the rows do not fit into the block, when the
// image has no pixels, is compressed, or has a bit count other than 1, 4, 8, 16, 24 or 32.
std::optional<DibImage> DecodeDib(std::span<const uint8_t> block);

} // namespace display
