/*
 * Reads one pixel from a packed bitmap held in a block of bytes. GetBitmapElementPixel checks the
 * header, the coordinates and the offsets against the block's size before ReadPixel touches any
 * pixel data. ReadPixel then unpacks the value by bit count, going through the colour table for 1,
 * 4 and 8 bits.
 */
#include "engine/model/bitmap_pixel.h"

#include <span>

#include "engine/model/element_side_tables.h"
#include "platform/byte_order.h"
#include "platform/dib_header.h"

namespace model {
namespace {

constexpr int32_t NoPixel = -1;

// The colour table entry, or -1 when the index lies outside the table.
int32_t TableColor(std::span<const uint8_t> block, size_t tableStart, size_t entries,
                   unsigned index) {
    if (index >= entries) {
        return NoPixel;
    }
    // Clearing the top byte keeps a colour from being negative, so it cannot be mistaken for
    // NoPixel.
    return static_cast<int32_t>(platform::LoadLe32(block.data() + tableStart + 4 * index) &
                                0x00FFFFFF);
}

// Relies on the caller for a supported bit count and for a row offset and x that lie inside the
// block.
int32_t ReadPixel(std::span<const uint8_t> block, const platform::DibHeader& header,
                  size_t tableStart, size_t row, int x) {
    const size_t entries = platform::DibColourCount(header);
    const auto ux = static_cast<size_t>(x);
    switch (header.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x80 >> 2 =
        // 0x20.
        return TableColor(block, tableStart, entries,
                          (block[row + ux / 8] & (0x80 >> (ux % 8))) ? 1 : 0);
    case 4: {
        uint8_t pair = block[row + ux / 2];
        return TableColor(block, tableStart, entries, ux % 2 == 0 ? pair >> 4 : pair & 0x0F);
    }
    case 8:
        return TableColor(block, tableStart, entries, block[row + ux]);
    case 24: {
        const uint8_t* p = block.data() + row + 3 * ux;
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    default:
        // The fourth byte is not part of the colour; kept, it could make a colour read as -1.
        return static_cast<int32_t>(platform::LoadLe32(block.data() + row + 4 * ux) & 0x00FFFFFF);
    }
}

} // namespace

int32_t GetBitmapElementPixel(const ElementRecord& bitmap, int x, int y, uint32_t blockId) {
    std::span<const uint8_t> block =
        GlobalBitmapBlocks().Find(blockId != 0 ? blockId : bitmap.bitmap.blockId);
    if (block.size() < platform::DibHeaderBytes) {
        return NoPixel;
    }
    const platform::DibHeader header = platform::DecodeDibHeader(block.data());
    const uint16_t bits = header.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return NoPixel;
    }
    if (x < 0 || x >= header.width || y < 0 || y >= header.height ||
        header.size < platform::DibHeaderBytes || header.size > block.size()) {
        return NoPixel;
    }
    const size_t tableStart = header.size;
    const size_t pixelStart = tableStart + 4 * size_t{platform::DibColourCount(header)};
    const auto stride = static_cast<size_t>(platform::DibRowBytes(header));
    if (pixelStart > block.size() || stride > block.size()) {
        return NoPixel;
    }
    // Rows are stored bottom-up, so y = 0 in a bitmap 10 rows high is stored row 9.
    const size_t row = pixelStart + static_cast<size_t>(header.height - y - 1) * stride;
    // Bytes of the row needed up to and including this pixel, rounded up: 4 bits and x = 2 give
    // (12 + 7) / 8 = 2. Padding missing after the pixel does no harm.
    const size_t lastByte = (bits * (static_cast<size_t>(x) + 1) + 7) / 8;
    // The row is compared first, because the unsigned subtraction would wrap if row lay past the
    // end.
    if (row > block.size() || lastByte > block.size() - row) {
        return NoPixel;
    }
    return ReadPixel(block, header, tableStart, row, x);
}

} // namespace model
