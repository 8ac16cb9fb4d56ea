#pragma once
// The 40-byte BITMAPINFOHEADER at the start of a packed device-independent bitmap: the form in
// which bitmap elements keep their pictures and bitmap files are loaded. Read and written field by
// field; the size helpers form their products in 64 bits so callers can compare them with the
// bytes they hold without wrapping.

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr size_t DibHeaderBytes = 40;
constexpr uint32_t DibRgb = 0;

struct DibHeader {
    uint32_t size = DibHeaderBytes;
    int32_t width = 0;
    int32_t height = 0; // negative: rows from the top
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = DibRgb;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
};

// p must hold DibHeaderBytes bytes.
DibHeader DecodeDibHeader(const uint8_t* p);
// Writes the header with its size field set to DibHeaderBytes.
void EncodeDibHeader(const DibHeader& header, uint8_t* p);

// The colour count that a header without one implies: 2, 16 or 256 for 1, 4 or 8 bits a pixel,
// none for deeper pixels.
uint32_t DibColourCount(const DibHeader& header);
// Bytes of the colour table between the header and the pixels: the header's count, or the
// implied one.
uint64_t DibColourTableSize(const DibHeader& header);
// Rows of the picture, whichever way they run.
uint64_t DibAbsoluteHeight(const DibHeader& header);
// Bytes of one pixel row padded to 4 bytes, and of the whole picture.
uint64_t DibRowBytes(const DibHeader& header);
uint64_t DibPixelBytes(const DibHeader& header);

} // namespace platform
