#pragma once
// How the PDF writer reads the bitmaps of a drawing. The drawing keeps each bitmap in its own
// table and its elements refer to it by a 32-bit id; the writer only needs the size and the
// colour of each pixel.

#include <cstdint>

namespace print {

using BitmapHandle = uint32_t;

class BitmapPixels {
public:
    virtual ~BitmapPixels() = default;

    virtual uint16_t GetBitmapWidth(BitmapHandle bitmap) const = 0;
    virtual uint16_t GetBitmapHeight(BitmapHandle bitmap) const = 0;
    // Red in bits 16-23, green in 8-15, blue in 0-7, rows counted from the top; all bits set for
    // a pixel that cannot be read, which makes it white.
    virtual uint32_t GetBitmapPixel(int column, int row, BitmapHandle bitmap) const = 0;
};

} // namespace print
