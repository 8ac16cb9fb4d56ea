/*
 * Builds a 24-bit bitmap file in memory. All sizes are worked out first, because the headers state
 * the total length and the pixel offset before any pixel follows. The headers are then appended,
 * and after them the rows, taken from the last to the first with red and blue exchanged.
 */
#include "tools/marfin/bitmap_writer.h"

#include "platform/byte_order.h"
#include "platform/dib_header.h"

namespace marfin {
namespace {

constexpr uint16_t BitmapMagic = 0x4D42; // "BM"
constexpr uint32_t FileHeaderBytes = 14;
constexpr uint16_t BitsPerPixel = 24;
constexpr int32_t PixelsPerMetre = 3780;

} // namespace

std::vector<uint8_t> EncodeBitmap24(int width, int height, std::span<const uint8_t> rgbRows) {
    // Rounds up to a multiple of four: a width of 5 gives 15 bytes, 15 + 3 = 18, and clearing the
    // low two bits leaves 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t offset = FileHeaderBytes + platform::DibHeaderBytes;
    std::vector<uint8_t> file;
    file.reserve(offset + pixelBytes);
    platform::ByteWriter out(file);
    out.U16(BitmapMagic);
    out.U32(offset + pixelBytes);
    // The reserved fields of the file header, zero by the format.
    out.U32(0);
    out.U32(offset);
    platform::DibHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = BitsPerPixel;
    header.imageSize = pixelBytes;
    header.xPixelsPerMetre = PixelsPerMetre;
    header.yPixelsPerMetre = PixelsPerMetre;
    std::vector<uint8_t> headerBytes(platform::DibHeaderBytes);
    platform::EncodeDibHeader(header, headerBytes.data());
    out.Bytes(headerBytes);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgbRows.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            out.U8(row[x * 3 + 2]);
            out.U8(row[x * 3 + 1]);
            out.U8(row[x * 3]);
        }
        // Fills up the row, one byte for a width of 5.
        out.Zeros(rowBytes - static_cast<uint32_t>(width) * 3);
    }
    return file;
}

} // namespace marfin
