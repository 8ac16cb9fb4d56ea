/*
 * Checks a packed bitmap once and then reads single pixels straight from its bytes. DecodeDib
 * turns the header into offsets, a row stride and a table length, and yields an image only when
 * they fit the block. Pixel relies on those values and does not check x and y, so callers must
 * stay within Width and Height. The image holds a view of the block, not a copy, so the block must
 * outlive it.
 */
#include "engine/display/dib_decoder.h"

#include <limits>

#include "platform/byte_order.h"
#include "platform/dib_header.h"

namespace display {

namespace {

constexpr size_t ColorTableEntryBytes = 4;

bool IsSupportedBitCount(uint16_t bitCount) {
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// Five bits of a 16-bit pixel spread over eight.
uint8_t Expand5(unsigned value) {
    // The mask drops the higher colour bits that callers leave in after shifting. Repeating the
    // top bits below makes the range complete: 31 gives 255 and 16 gives 132.
    value &= 0x1F;
    return static_cast<uint8_t>((value << 3) | (value >> 2));
}

} // namespace

platform::Color DibImage::Pixel(int x, int y) const {
    // In a bottom-up image of height 10, y = 0 reads stored row 9.
    const size_t row = static_cast<size_t>(m_topDown ? y : m_height - 1 - y);
    const uint8_t* bits = m_block.data() + m_bitsStart + row * m_stride;
    const auto column = static_cast<size_t>(x);
    unsigned index = 0;
    switch (m_bitCount) {
    case 1:
        // The leftmost pixel is in the highest bit: column 0 shifts by 7, column 7 by 0.
        index = (bits[column / 8] >> (7 - column % 8)) & 1;
        break;
    case 4:
        index = column % 2 == 0 ? bits[column / 2] >> 4 : bits[column / 2] & 0x0F;
        break;
    case 8:
        index = bits[column];
        break;
    case 16: {
        // Red is in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; bit 15 is ignored.
        const unsigned value = platform::LoadLe16(bits + 2 * column);
        return platform::Rgb(Expand5(value >> 10), Expand5(value >> 5), Expand5(value));
    }
    case 24: {
        const uint8_t* p = bits + 3 * column;
        return platform::Rgb(p[2], p[1], p[0]);
    }
    default: {
        // Bytes are stored blue, green, red; the fourth one is ignored.
        const uint8_t* p = bits + 4 * column;
        return platform::Rgb(p[2], p[1], p[0]);
    }
    }
    // A table may be shorter than the bit count allows: with 16 entries, an 8-bit index of 200
    // ends here.
    if (index >= m_tableEntries) {
        return platform::Black;
    }
    const uint8_t* entry = m_block.data() + m_tableStart + ColorTableEntryBytes * index;
    return platform::Rgb(entry[2], entry[1], entry[0]);
}

std::optional<DibImage> DecodeDib(std::span<const uint8_t> block) {
    if (block.size() < platform::DibHeaderBytes) {
        return std::nullopt;
    }
    const platform::DibHeader header = platform::DecodeDibHeader(block.data());
    const int32_t width = header.width;
    const int32_t height = header.height;
    const uint16_t bitCount = header.bitCount;
    // The smallest 32-bit height is refused because its absolute value does not fit the same type.
    if (header.size < platform::DibHeaderBytes || header.size > block.size() || width <= 0 ||
        height == 0 || height == std::numeric_limits<int32_t>::min() ||
        !IsSupportedBitCount(bitCount) || header.compression != platform::DibRgb) {
        return std::nullopt;
    }
    // Sizes are formed in 64 bits and compared with what is left of the block, so no product
    // can wrap and no row can end beyond the block.
    const uint32_t headerSize = header.size;
    const uint64_t size = block.size();
    const uint64_t tableBytes = platform::DibColourTableSize(header);
    // The subtraction cannot wrap, as the header was found to be no longer than the block.
    if (tableBytes > size - headerSize) {
        return std::nullopt;
    }
    const uint64_t bitsStart = headerSize + tableBytes;
    const uint64_t stride = platform::DibRowBytes(header);
    const uint64_t rows = platform::DibAbsoluteHeight(header);
    // Dividing avoids forming rows * stride: 100 bytes left and a stride of 12 allow 8 rows.
    if (stride > size - bitsStart || rows > (size - bitsStart) / stride) {
        return std::nullopt;
    }
    DibImage image;
    image.m_block = block;
    image.m_width = width;
    image.m_height = static_cast<int>(rows);
    image.m_topDown = height < 0;
    image.m_bitCount = bitCount;
    image.m_tableStart = headerSize;
    image.m_tableEntries = static_cast<size_t>(tableBytes / ColorTableEntryBytes);
    image.m_bitsStart = static_cast<size_t>(bitsStart);
    image.m_stride = static_cast<size_t>(stride);
    return image;
}

} // namespace display
