/*
 * Converts icons between a captured bitmap, the stored bit planes and a picture ready to draw. On
 * the way in, CaptureIconDib, MapIconColours and PackIconPlanes have to run in that order, each on
 * the result of the one before. On the way out, DecodeIcon undoes the packing and IconPicture
 * turns values into colours through a palette. Packer and decoder share the same row shift and bit
 * order, so a change to one must be matched in the other.
 */
#include "engine/files/icon_image.h"

#include <algorithm>
#include <limits>

#include "engine/display/display_layer.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"

namespace files {
namespace {

using platform::Rgb;

// Icon value 7 (white) shows in this screen colour.
constexpr int WhiteValueScreenColor = 8;
constexpr int IconValueCount = 8;

uint8_t NibbleAt(std::span<const uint8_t> dib, size_t lineStart, size_t x) {
    uint8_t byte = dib[lineStart + x / 2];
    return x % 2 == 0 ? static_cast<uint8_t>(byte >> 4) : static_cast<uint8_t>(byte & 0x0F);
}

void SetNibble(std::span<uint8_t> dib, size_t lineStart, size_t x, uint8_t value) {
    uint8_t& byte = dib[lineStart + x / 2];
    byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | (value << 4))
                      : static_cast<uint8_t>((byte & 0xF0) | (value & 0x0F));
}

// At most 3 x 255 x 255 = 195075, well inside an int; comparing distances needs no square root.
int SquaredDistance(platform::Color a, platform::Color b) {
    int red = platform::RedOf(a) - platform::RedOf(b);
    int green = platform::GreenOf(a) - platform::GreenOf(b);
    int blue = platform::BlueOf(a) - platform::BlueOf(b);
    return red * red + green * green + blue * blue;
}

// The pixels of one stored row: each plane holds planeBytes * 8 of them, more than the picture
// is wide where the decoded line carries padding.
size_t PixelsPerRow(const IconFormat& format) {
    return format.planeBytes * 8;
}

} // namespace

const std::array<platform::Color, 16> StandardPalette = {
    Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
    Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
    Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
};

uint8_t NearestStandardColour(platform::Color color) {
    uint8_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < StandardPalette.size(); ++i) {
        int distance = SquaredDistance(color, StandardPalette[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<uint8_t>(i);
        }
    }
    return best;
}

std::vector<uint8_t> CaptureIconDib(const platform::RasterDevice& bitmap,
                                    const IconFormat& format) {
    std::vector<uint8_t> dib(format.DibBytes(), 0);
    for (size_t line = 0; line < format.height; ++line) {
        int row = static_cast<int>(format.height - 1 - line);
        for (size_t x = 0; x < format.width; ++x) {
            SetNibble(dib, line * format.dibRowBytes, x,
                      NearestStandardColour(bitmap.Pixel(static_cast<int>(x), row)));
        }
    }
    return dib;
}

// Moves blue from bit 2 to bit 0, red from bit 0 to bit 1 and green from bit 1 to bit 2. Red
// (index 9) and dark red (index 1) both become 2; dark grey (index 8) becomes 0.
uint8_t IconValueOfStandardIndex(uint8_t index) {
    return static_cast<uint8_t>(((index >> 2) & 1) | ((index & 1) << 1) |
                                (((index >> 1) & 1) << 2));
}

// Works in place and must run just once on a picture: a second pass would take value 2 (red) for
// the index of dark green and make it 4.
void MapIconColours(std::span<uint8_t> dib) {
    for (uint8_t& byte : dib) {
        byte = static_cast<uint8_t>((IconValueOfStandardIndex(byte >> 4) << 4) |
                                    IconValueOfStandardIndex(byte & 0x0F));
    }
}

std::vector<uint8_t> PackIconPlanes(std::span<const uint8_t> dib, const IconFormat& format) {
    std::vector<uint8_t> stored(format.storedBytes, 0);
    // The smaller of the two counts keeps x inside both the plane and the line; the small icon
    // gives 88 either way, four more than its width.
    const size_t pixels = std::min(PixelsPerRow(format), format.dibRowBytes * 2);
    for (size_t r = 0; r < format.height; ++r) {
        size_t line = format.height - r;
        size_t lineStart = line * format.dibRowBytes;
        if (lineStart + format.dibRowBytes > dib.size()) {
            continue; // past the picture: the row stays blank
        }
        uint8_t* row = stored.data() + 4 + r * format.RowBytes();
        for (size_t x = 0; x < pixels; ++x) {
            uint8_t value = NibbleAt(dib, lineStart, x);
            // For x = 10 this is bit 0x20, set in byte 1 of a plane; value 5 sets it in planes 0
            // and 2.
            uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            for (size_t plane = 0; plane < 3; ++plane) {
                if (value & (1u << plane)) {
                    row[plane * format.planeBytes + x / 8] |= bit;
                }
            }
        }
    }
    platform::StoreLe16(stored.data(), format.width);
    platform::StoreLe16(stored.data() + 2, format.height);
    return stored;
}

std::vector<uint8_t> DecodeIcon(std::span<const uint8_t> stored, const IconFormat& format) {
    // The copy is as long as the format says, so the loops below need no bounds checks. The icon's
    // own width and height words are not consulted.
    std::vector<uint8_t> padded(format.storedBytes, 0);
    std::copy_n(stored.begin(), std::min(stored.size(), padded.size()), padded.begin());
    std::vector<uint8_t> dib(format.DibBytes(), 0);
    const size_t pixels = std::min(PixelsPerRow(format), format.dibRowBytes * 2);
    // Stored row 0 would fall on the line above the picture.
    for (size_t r = 1; r < format.height; ++r) {
        const uint8_t* row = padded.data() + 4 + r * format.RowBytes();
        size_t lineStart = (format.height - r) * format.dibRowBytes;
        for (size_t x = 0; x < pixels; ++x) {
            uint8_t value = 0;
            for (size_t plane = 0; plane < 3; ++plane) {
                if (row[plane * format.planeBytes + x / 8] & (0x80 >> (x % 8))) {
                    value |= static_cast<uint8_t>(1u << plane);
                }
            }
            SetNibble(dib, lineStart, x, value);
        }
    }
    return dib;
}

IconPalette MakeIconPalette(std::span<const platform::Color> screenColors) {
    auto screen = [&](size_t index) {
        // A short colour list gives black instead of a read past its end.
        return index < screenColors.size() ? screenColors[index] : platform::Black;
    };
    IconPalette palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = screen(i % IconValueCount);
    }
    palette[IconValueCount - 1] = screen(WhiteValueScreenColor);
    return palette;
}

IconPalette CurrentIconPalette() {
    return MakeIconPalette(display::Layer().screenColors);
}

platform::Color IconPicture::Pixel(int x, int y) const {
    size_t line = static_cast<size_t>(m_format.height - 1 - y);
    size_t lineStart = line * m_format.dibRowBytes;
    if (lineStart + static_cast<size_t>(x) / 2 >= m_dib.size()) {
        return m_palette[0];
    }
    return m_palette[NibbleAt(m_dib, lineStart, static_cast<size_t>(x))];
}

} // namespace files
