#pragma once
// Small raster images as text for tests: one character per pixel, one line per row, so a
// failed comparison shows a readable line diff.

#include <map>
#include <string>

#include "platform/raster_device.h"

namespace test_support {

// Pixels of colours not in the legend show as '?'.
inline std::string RasterArt(const platform::RasterDevice& device,
                             const std::map<platform::Color, char>& legend,
                             const platform::DeviceRect& area) {
    std::string art;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            auto found = legend.find(device.Pixel(x, y));
            art += found != legend.end() ? found->second : '?';
        }
        art += '\n';
    }
    return art;
}

inline std::string RasterArt(const platform::RasterDevice& device,
                             const std::map<platform::Color, char>& legend) {
    return RasterArt(device, legend, {0, 0, device.Width(), device.Height()});
}

} // namespace test_support
