/*
 * Turns the header bytes of a packed bitmap into a DibHeader and back, and works out from the
 * fields how much room the colour table and the pixels take. Decoding keeps the fields as they are
 * found, including a size other than 40.
 */
#include "platform/dib_header.h"

#include <cstdlib>

#include "platform/byte_order.h"

namespace platform {

DibHeader DecodeDibHeader(const uint8_t* p) {
    DibHeader h;
    h.size = LoadLe32(p);
    h.width = static_cast<int32_t>(LoadLe32(p + 4));
    h.height = static_cast<int32_t>(LoadLe32(p + 8));
    h.planes = LoadLe16(p + 12);
    h.bitCount = LoadLe16(p + 14);
    h.compression = LoadLe32(p + 16);
    h.imageSize = LoadLe32(p + 20);
    h.xPixelsPerMetre = static_cast<int32_t>(LoadLe32(p + 24));
    h.yPixelsPerMetre = static_cast<int32_t>(LoadLe32(p + 28));
    h.colorsUsed = LoadLe32(p + 32);
    h.colorsImportant = LoadLe32(p + 36);
    return h;
}

void EncodeDibHeader(const DibHeader& h, uint8_t* p) {
    StoreLe32(p, static_cast<uint32_t>(DibHeaderBytes));
    StoreLe32(p + 4, static_cast<uint32_t>(h.width));
    StoreLe32(p + 8, static_cast<uint32_t>(h.height));
    StoreLe16(p + 12, h.planes);
    StoreLe16(p + 14, h.bitCount);
    StoreLe32(p + 16, h.compression);
    StoreLe32(p + 20, h.imageSize);
    StoreLe32(p + 24, static_cast<uint32_t>(h.xPixelsPerMetre));
    StoreLe32(p + 28, static_cast<uint32_t>(h.yPixelsPerMetre));
    StoreLe32(p + 32, h.colorsUsed);
    StoreLe32(p + 36, h.colorsImportant);
}

uint32_t DibColourCount(const DibHeader& header) {
    switch (header.bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// An entry takes 4 bytes. An 8-bit picture with colorsUsed 0 has 256 entries, 1024 bytes; with
// colorsUsed 16 it has 64 bytes.
uint64_t DibColourTableSize(const DibHeader& header) {
    uint32_t count = header.colorsUsed != 0 ? header.colorsUsed : DibColourCount(header);
    return 4 * uint64_t{count};
}

uint64_t DibAbsoluteHeight(const DibHeader& header) {
    // Widened before the sign is dropped, because the lowest int32_t has no positive counterpart
    // in 32 bits.
    return static_cast<uint64_t>(std::llabs(static_cast<long long>(header.height)));
}

// The width must not be negative, as the cast would make it a huge number. Bits are rounded up to
// whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16 bytes.
uint64_t DibRowBytes(const DibHeader& header) {
    uint64_t bits = static_cast<uint64_t>(header.bitCount) * static_cast<uint64_t>(header.width);
    return (bits + 31) / 32 * 4;
}

uint64_t DibPixelBytes(const DibHeader& header) {
    return DibRowBytes(header) * DibAbsoluteHeight(header);
}

} // namespace platform
