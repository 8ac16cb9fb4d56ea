#pragma once
// Reading one pixel of a bitmap element's image, a packed device-independent bitmap: the info
// header, a colour table of 2, 16 or 256 entries for 1, 4 and 8 bits per pixel (none for 24 and
// 32 bits), then the rows bottom-up, each padded to a multiple of 4 bytes.

#include <cstdint>

#include "engine/model/element_record.h"

namespace model {

// The colour 0x00RRGGBB of pixel (x, y), y counted from the top row, from the block blockId of
// the global block store, or from the record's own block when blockId is 0. -1 outside the
// bitmap, for bit counts other than 1, 4, 8, 24 and 32, and for a block too short for its
// header, colour table or the pixel.
int32_t GetBitmapElementPixel(const ElementRecord& bitmap, int x, int y, uint32_t blockId = 0);

} // namespace model
