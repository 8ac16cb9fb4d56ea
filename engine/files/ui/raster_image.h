#pragma once
// Pictures the file windows paint: a raster device's pixels and a decoded small icon as images.

#include <QImage>
#include <cstdint>
#include <span>

namespace platform {
class RasterDevice;
}

namespace files {

QImage ImageOfRaster(const platform::RasterDevice& device);
// The icon in the current screen colours, 84 x 59.
QImage ImageOfSmallIcon(std::span<const uint8_t> icon);

} // namespace files
