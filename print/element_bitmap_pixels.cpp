/*
 * Answers size and pixel queries from one decoded image, which Image fetches from the block store
 * when the handle changes and keeps for the calls that follow.
 */
#include "print/element_bitmap_pixels.h"

#include <algorithm>
#include <limits>

#include "engine/model/element_side_tables.h"

namespace print {

namespace {

constexpr uint32_t UnreadablePixel = 0xFFFFFFFF;

uint16_t Clamp16(int value) {
    return static_cast<uint16_t>(std::clamp(value, 0, int{std::numeric_limits<uint16_t>::max()}));
}

} // namespace

const display::DibImage* ElementBitmapPixels::Image(BitmapHandle bitmap) const {
    // m_handle starts at 0, so the m_image test is what makes a first request for handle 0 decode;
    // it also retries a block whose decoding failed. The pointer returned lasts until another
    // handle is asked for.
    if (bitmap != m_handle || !m_image) {
        m_handle = bitmap;
        m_image = display::DecodeDib(model::GlobalBitmapBlocks().Find(bitmap));
    }
    return m_image ? &*m_image : nullptr;
}

uint16_t ElementBitmapPixels::GetBitmapWidth(BitmapHandle bitmap) const {
    const display::DibImage* image = Image(bitmap);
    return image != nullptr ? Clamp16(image->Width()) : 0;
}

uint16_t ElementBitmapPixels::GetBitmapHeight(BitmapHandle bitmap) const {
    const display::DibImage* image = Image(bitmap);
    return image != nullptr ? Clamp16(image->Height()) : 0;
}

uint32_t ElementBitmapPixels::GetBitmapPixel(int column, int row, BitmapHandle bitmap) const {
    const display::DibImage* image = Image(bitmap);
    if (image == nullptr || column < 0 || row < 0 || column >= image->Width() ||
        row >= image->Height()) {
        return UnreadablePixel;
    }
    const platform::Color colour = image->Pixel(column, row);
    // Packs the parts as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    return static_cast<uint32_t>(platform::RedOf(colour)) << 16 |
           static_cast<uint32_t>(platform::GreenOf(colour)) << 8 | platform::BlueOf(colour);
}

} // namespace print
