#pragma once
// The bitmap file the converter writes: a file header, the 40-byte information header and the
// rows of blue, green and red bytes from the bottom up, each padded to four bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace marfin {

// Pixels are rows from the top of red, green and blue bytes, width * height * 3 of them.
std::vector<uint8_t> EncodeBitmap24(int width, int height, std::span<const uint8_t> rgbRows);

} // namespace marfin
