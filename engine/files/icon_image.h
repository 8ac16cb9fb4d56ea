#pragma once
// The eight-colour icons of drawings and symbols: the small icon (84 x 59) at the start of every
// drawing file and in front of every symbol of a library, and the large icon (168 x 118) behind
// the small one in a drawing file's preview block.
//
// Stored form (little-endian): width and height as unsigned 16-bit words, then one stored row per
// picture line of three bit planes (blue, red, green; the leftmost pixel in the most significant
// bit of a plane's first byte), then zeros up to the icon's size. A pixel's value is
// blue + 2 red + 4 green: 0 black, 1 blue, 2 red, 3 magenta, 4 green, 5 cyan, 6 yellow, 7 white,
// the number of the display colour the element was drawn in.
//
// Row placement, on which every stored icon relies: stored row 0 lies above the picture and is
// always blank; stored row r is picture line r - 1 from the top, so the picture's bottom line is
// never stored and shows as value 0.
//
// Decoded form (what the drawers take): a bottom-up 4-bit colour-number picture without header,
// two pixels a byte with the left one in the high nibble; stored row r goes to line height - r,
// so line 0 (the bottom) is always zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/draw_device.h"

namespace platform {
class RasterDevice;
}

namespace files {

struct IconFormat {
    uint16_t width;
    uint16_t height;
    size_t planeBytes;  // one bit plane of a stored row
    size_t storedBytes; // the whole stored icon as the packer makes it
    size_t dibRowBytes; // one line of the decoded picture, padded to 4 bytes

    size_t RowBytes() const { return 3 * planeBytes; }
    size_t DibBytes() const { return dibRowBytes * height; }
};

// IconImage: 4 + 59 x 33 = 1951 bytes of data in 2200.
inline constexpr IconFormat SmallIcon{84, 59, 11, 2200, 44};
// LargeIconImage: 4 + 118 x 63 = 7438 bytes of data; the packer makes 8000 bytes, of which a
// drawing file keeps the first 7800.
inline constexpr IconFormat LargeIcon{168, 118, 21, 8000, 84};
constexpr size_t IconImageBytes = 2200;
constexpr size_t LargeIconFileBytes = 7800;

// The 16-colour palette a captured bitmap comes back in: black, dark red, dark green, dark
// yellow, dark blue, dark magenta, dark cyan, light grey, dark grey, red, green, yellow, blue,
// magenta, cyan, white. Its index bits are red 1, green 2, blue 4, intensity 8.
extern const std::array<platform::Color, 16> StandardPalette;

// The index of the standard colour nearest to color (the lowest index on a tie).
uint8_t NearestStandardColour(platform::Color color);

// Reads the bitmap (format.width x format.height) as a bottom-up 4-bit picture in the standard
// palette, each pixel the nearest standard colour; the rows' padding stays zero.
std::vector<uint8_t> CaptureIconDib(const platform::RasterDevice& bitmap, const IconFormat& format);

// Turns both nibbles of every byte from a standard palette index into an icon value (blue 1,
// red 2, green 4); the intensity bit is dropped.
uint8_t IconValueOfStandardIndex(uint8_t index);
void MapIconColours(std::span<uint8_t> dib);

// Packs a colour-number picture into the stored form (format.storedBytes bytes). Lines past the
// picture's end read as zero.
std::vector<uint8_t> PackIconPlanes(std::span<const uint8_t> dib, const IconFormat& format);

// Decodes a stored icon; bytes missing from a short icon count as zero.
std::vector<uint8_t> DecodeIcon(std::span<const uint8_t> stored, const IconFormat& format);

// The colours the icon values show in, built from the current screen colours: value v shows in
// screen colour v, except 7, which shows in screen colour 8. Indexes 8 to 15 repeat 0 to 7.
using IconPalette = std::array<platform::Color, 16>;
IconPalette MakeIconPalette(std::span<const platform::Color> screenColors);
IconPalette CurrentIconPalette();

// A decoded icon as a picture the devices copy, rows from the top.
class IconPicture final : public platform::ImageSource {
public:
    IconPicture(std::span<const uint8_t> dib, const IconFormat& format, const IconPalette& palette)
        : m_dib(dib), m_format(format), m_palette(palette) {}

    int Width() const override { return m_format.width; }
    int Height() const override { return m_format.height; }
    platform::Color Pixel(int x, int y) const override;

private:
    std::span<const uint8_t> m_dib;
    IconFormat m_format;
    IconPalette m_palette;
};

} // namespace files
