/*
 * Turns the pixels of a raster device into a QImage, and draws a small icon through a device of
 * its own to get the same.
 */
#include "engine/files/ui/raster_image.h"

#include "engine/files/icon_drawing.h"
#include "engine/files/icon_image.h"
#include "platform/raster_device.h"

namespace files {

QImage ImageOfRaster(const platform::RasterDevice& device) {
    const auto pixels = device.Pixels();
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), device.Width(),
                       device.Height(), device.Width() * 4, QImage::Format_RGB32);
    // The image above only refers to the device's buffer; the copy lets it outlive the device, as
    // ImageOfSmallIcon needs.
    return image.copy();
}

QImage ImageOfSmallIcon(std::span<const uint8_t> icon) {
    platform::RasterDevice device(SmallIcon.width, SmallIcon.height, platform::Black);
    // Too few bytes for a whole icon leave the picture black.
    if (icon.size() >= SmallIcon.DibBytes()) {
        DrawIconDib(device, icon, 0, 0);
    }
    return ImageOfRaster(device);
}

} // namespace files
