#pragma once
// The bitmaps of a drawing's bitmap elements as the PDF writer reads them: the handle the
// renderer registers is the element's block id in the program's bitmap block store, decoded
// with the display's checks, so a block the display would not show gives no pixels here either.

#include <cstdint>
#include <optional>

#include "engine/display/dib_decoder.h"
#include "print/bitmap_pixels.h"

namespace print {

class ElementBitmapPixels final : public BitmapPixels {
public:
    uint16_t GetBitmapWidth(BitmapHandle bitmap) const override;
    uint16_t GetBitmapHeight(BitmapHandle bitmap) const override;
    uint32_t GetBitmapPixel(int column, int row, BitmapHandle bitmap) const override;

private:
    const display::DibImage* Image(BitmapHandle bitmap) const;

    // The last block decoded: the writer reads one bitmap pixel by pixel.
    mutable BitmapHandle m_handle = 0;
    mutable std::optional<display::DibImage> m_image;
};

} // namespace print
