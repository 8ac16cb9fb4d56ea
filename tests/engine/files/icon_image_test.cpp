/*
 * Follows drawing icons from a captured bitmap through colour mapping and packing into bit planes
 * to decoding and drawing on a raster device. The first tests work on buffers in memory; the
 * IconFiles tests write drawing and symbol files and check single pixels on the device. Two
 * conventions run through them all: decoded lines count from the bottom, and the bottom line of a
 * picture is not stored. Drawing takes its colours from the shared display layer, so that fixture
 * replaces the table and puts it back afterwards.
 */
#include "engine/files/icon_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/display/display_layer.h"
#include "engine/files/icon_drawing.h"
#include "platform/byte_order.h"
#include "platform/raster_device.h"

using namespace files;
using platform::Rgb;
namespace fs = std::filesystem;

namespace {

// The eight digital colours of the icon values, as the preview renders them.
platform::Color DigitalColour(int value) {
    // Bit 0 is blue, bit 1 red and bit 2 green. Value 6 is therefore red plus green, which is
    // yellow, and 3 is magenta.
    return Rgb(value & 2 ? 255 : 0, value & 4 ? 255 : 0, value & 1 ? 255 : 0);
}

// Two pixels share a byte, the left one in the high half. Pixel 3, for example, is the low half of
// byte 1 of its line.
uint8_t Nibble(const std::vector<uint8_t>& dib, const IconFormat& f, size_t line, size_t x) {
    uint8_t byte = dib[line * f.dibRowBytes + x / 2];
    return x % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

// The fixed seed makes a failure repeatable. Values stay below 8 because only three planes are
// stored, and OR is enough to place them because the buffer starts at zero.
std::vector<uint8_t> RandomValues(const IconFormat& f, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> dib(f.DibBytes(), 0);
    for (size_t line = 0; line < f.height; ++line) {
        for (size_t x = 0; x < f.width; ++x) {
            uint8_t v = static_cast<uint8_t>(random() % 8);
            dib[line * f.dibRowBytes + x / 2] |= x % 2 == 0 ? v << 4 : v;
        }
    }
    return dib;
}

class IconFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "icons_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        // The screen colours are global to the program, so they are saved before the loop
        // overwrites them. The replacement gives each index its own red value, which lets a pixel
        // check tell which index was used.
        m_saved = display::Layer().screenColors;
        for (int i = 0; i < display::ColorIndexCount; ++i) {
            display::Layer().screenColors[i] = Rgb(static_cast<uint8_t>(10 * i), 1, 2);
        }
    }
    void TearDown() override {
        // Without this, later tests in the same program would draw with the colours of this
        // fixture.
        display::Layer().screenColors = m_saved;
        fs::remove_all(m_folder);
    }
    void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the table at the moment of the call, so it also reflects a colour that a test has just
    // changed.
    static platform::Color Screen(int i) { return display::Layer().screenColors[i]; }

    fs::path m_folder;
    std::array<platform::Color, display::ColorIndexCount> m_saved{};
};

} // namespace

TEST(IconImage, PackAndDecodeKeepEveryLineButTheBottomOne) {
    for (const IconFormat& f : {SmallIcon, LargeIcon}) {
        SCOPED_TRACE(f.width);
        std::vector<uint8_t> dib = RandomValues(f, f.width);
        std::vector<uint8_t> stored = PackIconPlanes(dib, f);
        ASSERT_EQ(stored.size(), f.storedBytes);
        EXPECT_EQ(platform::LoadLe16(stored.data()), f.width);
        EXPECT_EQ(platform::LoadLe16(stored.data() + 2), f.height);
        // Stored row 0 lies above the picture and stays blank, as does everything behind the rows.
        for (size_t i = 4; i < 4 + f.RowBytes(); ++i) {
            ASSERT_EQ(stored[i], 0) << i;
        }
        // The rows end at 4 + height * RowBytes, which is 4 + 59 * 33 = 1951 for the small icon.
        // The rest of the buffer is padding.
        for (size_t i = 4 + f.height * f.RowBytes(); i < stored.size(); ++i) {
            ASSERT_EQ(stored[i], 0) << i;
        }

        std::vector<uint8_t> decoded = DecodeIcon(stored, f);
        ASSERT_EQ(decoded.size(), f.DibBytes());
        for (size_t line = 1; line < f.height; ++line) {
            for (size_t x = 0; x < f.width; ++x) {
                ASSERT_EQ(Nibble(decoded, f, line, x), Nibble(dib, f, line, x))
                    << "line " << line << " x " << x;
            }
        }
        for (size_t x = 0; x < f.width; ++x) {
            EXPECT_EQ(Nibble(decoded, f, 0, x), 0);
        }
    }
}

TEST(IconImage, StoredRowsHoldBlueRedAndGreenPlanesLeftmostPixelFirst) {
    std::vector<uint8_t> dib(SmallIcon.DibBytes(), 0);
    // The top picture line is DIB line 58, stored as row 1; its leftmost pixel is yellow (6).
    dib[58 * SmallIcon.dibRowBytes] = 0x61; // pixel 0 yellow, pixel 1 blue
    std::vector<uint8_t> stored = PackIconPlanes(dib, SmallIcon);
    // Skips the 4 size bytes and the blank row 0. A row holds three planes of 11 bytes, since 84
    // pixels need 10.5 bytes, so the planes start at 0, 11 and 22.
    const uint8_t* row = stored.data() + 4 + 33;
    EXPECT_EQ(row[0], 0x40);  // blue plane: pixel 1
    EXPECT_EQ(row[11], 0x80); // red plane: pixel 0
    EXPECT_EQ(row[22], 0x80); // green plane: pixel 0
}

TEST(IconImage, CapturedColoursBecomeDisplayColourNumbersAndLoseTheBottomLine) {
    platform::RasterDevice bitmap(SmallIcon.width, SmallIcon.height, platform::Black);
    // The same eight colours go on the top line, a middle line and the bottom line, so flipped
    // lines and the lost bottom line both show.
    for (int value = 0; value < 8; ++value) {
        bitmap.SetPixel(value, 0, DigitalColour(value));
        bitmap.SetPixel(value, 30, DigitalColour(value));
        bitmap.SetPixel(value, SmallIcon.height - 1, DigitalColour(value));
    }
    std::vector<uint8_t> dib = CaptureIconDib(bitmap, SmallIcon);
    // The capture delivers standard palette indexes, and this turns them into icon values in
    // place. It has to come before packing, which keeps only three bits: red, index 9, would
    // otherwise be stored as 1, which is blue.
    MapIconColours(dib);
    std::vector<uint8_t> decoded = DecodeIcon(PackIconPlanes(dib, SmallIcon), SmallIcon);
    for (int value = 0; value < 8; ++value) {
        EXPECT_EQ(Nibble(decoded, SmallIcon, 58, value), value); // picture line 0
        EXPECT_EQ(Nibble(decoded, SmallIcon, 28, value), value); // picture line 30
        EXPECT_EQ(Nibble(decoded, SmallIcon, 0, value), 0);      // the bottom line is not stored
    }
}

TEST(IconImage, StandardPaletteIndexesMapToIconValues) {
    // black, dark red, dark green, dark blue, light grey, dark grey, red, green, blue, white
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 2}, {2, 4},  {4, 1},  {7, 7},
                                                 {8, 0}, {9, 2}, {10, 4}, {12, 1}, {15, 7}};
    for (auto [index, value] : cases) {
        // Dark and bright shades fall together: indexes 1 and 9 both give 2. The greys split
        // instead, with light grey becoming 7 and dark grey 0.
        EXPECT_EQ(IconValueOfStandardIndex(index), value) << int(index);
    }
    // Each half is mapped separately: 9 becomes 2 and 12 becomes 1, giving 0x21, while 15 becomes
    // 7 and 8 becomes 0, giving 0x70.
    std::vector<uint8_t> bytes = {0x9C, 0xF8};
    MapIconColours(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x21, 0x70}));
    EXPECT_EQ(NearestStandardColour(Rgb(250, 5, 5)), 9);
    EXPECT_EQ(NearestStandardColour(Rgb(0, 255, 255)), 14);
    EXPECT_EQ(NearestStandardColour(Rgb(100, 100, 100)), 8);
}

TEST(IconImage, ValueSevenShowsInScreenColourEight) {
    std::array<platform::Color, 14> screen{};
    for (size_t i = 0; i < screen.size(); ++i) {
        screen[i] = Rgb(static_cast<uint8_t>(i), 0, 0);
    }
    IconPalette palette = MakeIconPalette(screen);
    for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(palette[v], screen[v]);
    }
    EXPECT_EQ(palette[7], screen[8]);
    EXPECT_EQ(palette[15], screen[7]);
}

TEST_F(IconFiles, ADrawingFileIconIsDrawnInTheCurrentScreenColours) {
    std::vector<uint8_t> dib(SmallIcon.DibBytes(), 0);
    dib[58 * SmallIcon.dibRowBytes] =
        0x7F;                              // top line: white, then value 7 again (high bit dropped)
    dib[1 * SmallIcon.dibRowBytes] = 0x30; // the line above the bottom one: magenta
    std::vector<uint8_t> file = PackIconPlanes(dib, SmallIcon);
    // Gives the file the length of the small and the large icon together, with zeros wherever
    // nothing was packed.
    file.resize(IconImageBytes + LargeIconFileBytes, 0);
    fs::path path = m_folder / "plan.vkt";
    WriteBytes(path, file);

    platform::RasterDevice device(100, 80, platform::White);
    ASSERT_EQ(DrawDrawingFileIcon(device, path, 10, 5), IconDrawn);
    EXPECT_EQ(device.Pixel(10, 5), Screen(8));
    EXPECT_EQ(device.Pixel(11, 5), Screen(8));
    EXPECT_EQ(device.Pixel(10, 5 + 57), Screen(3));
    EXPECT_EQ(device.Pixel(10, 5 + 58), Screen(0));
    // The icon starts at x 10 and is 84 wide, so 93 is its last column.
    EXPECT_EQ(device.Pixel(93, 5), Screen(0));
    EXPECT_EQ(device.Pixel(94, 5), platform::White);  // 84 wide
    EXPECT_EQ(device.Pixel(10, 64), platform::White); // 59 high

    // A new scheme changes how the same file looks.
    display::Layer().screenColors[8] = Rgb(1, 2, 3);
    ASSERT_EQ(DrawDrawingFileIcon(device, path, 10, 5), IconDrawn);
    EXPECT_EQ(device.Pixel(10, 5), Rgb(1, 2, 3));
}

TEST_F(IconFiles, ShortAndMissingFiles) {
    platform::RasterDevice device(100, 80, platform::White);
    EXPECT_EQ(DrawDrawingFileIcon(device, m_folder / "missing.vkt", 0, 0), IconNotDrawn);
    // A missing file must leave the surface as it was, not paint an empty icon.
    EXPECT_EQ(device.Pixel(0, 0), platform::White);
    EXPECT_FALSE(ReadIconFile(m_folder / "missing.vkt").has_value());

    // Only the first stored rows are there: the rest of the icon shows value 0.
    std::vector<uint8_t> dib(SmallIcon.DibBytes(), 0x77);
    std::vector<uint8_t> file = PackIconPlanes(dib, SmallIcon);
    // Keeps the size bytes and stored rows 0 and 1. Row 0 is blank, so row 1, the top picture
    // line, is the only one with content.
    file.resize(4 + 2 * SmallIcon.RowBytes());
    fs::path path = m_folder / "short.vkt";
    WriteBytes(path, file);
    ASSERT_EQ(DrawDrawingFileIcon(device, path, 0, 0), IconDrawn);
    EXPECT_EQ(device.Pixel(0, 0), Screen(8));
    EXPECT_EQ(device.Pixel(0, 1), Screen(0));
    EXPECT_EQ(DrawDrawingFileLargeIcon(device, path, 0, 0, 168, 118), IconNotDrawn);
}

TEST_F(IconFiles, TheLargeIconFollowsTheSmallOneAndIsStretched) {
    std::vector<uint8_t> large(LargeIcon.DibBytes(), 0);
    large[117 * LargeIcon.dibRowBytes] = 0x40; // top-left pixel green
    std::vector<uint8_t> file(IconImageBytes, 0);
    std::vector<uint8_t> packed = PackIconPlanes(large, LargeIcon);
    // The large icon begins at IconImageBytes, directly behind the small one, and only
    // LargeIconFileBytes of the packed buffer go into the file.
    file.insert(file.end(), packed.begin(), packed.begin() + LargeIconFileBytes);
    fs::path path = m_folder / "plan.vkt";
    WriteBytes(path, file);

    platform::RasterDevice device(400, 300, platform::White);
    // 336 by 236 is twice 168 by 118, so each icon pixel covers 2 by 2 device pixels. That is why
    // (1, 1) is still green and (2, 0) is not.
    ASSERT_EQ(DrawDrawingFileLargeIcon(device, path, 0, 0, 336, 236), IconDrawn);
    EXPECT_EQ(device.Pixel(0, 0), Screen(4));
    EXPECT_EQ(device.Pixel(1, 1), Screen(4));
    EXPECT_EQ(device.Pixel(2, 0), Screen(0));
    EXPECT_EQ(device.Pixel(335, 235), Screen(0));
    EXPECT_EQ(device.Pixel(336, 0), platform::White);
}

TEST_F(IconFiles, ASymbolIconLiesBehindItsEntryName) {
    std::vector<uint8_t> dib(SmallIcon.DibBytes(), 0);
    dib[58 * SmallIcon.dibRowBytes] = 0x50; // top-left pixel cyan
    std::vector<uint8_t> icon = PackIconPlanes(dib, SmallIcon);
    std::vector<uint8_t> library(100, 0);
    // Slots are 8 bytes apart, so slot 2 starts at byte 16 and holds the entry's offset in
    // little-endian order. The icon then lies at 100 + 13 = 113.
    platform::StoreLe32(library.data() + 8 * 2, 100); // slot 2 -> entry at 100
    library.resize(113, 'n');                         // the entry's 13-byte name
    library.insert(library.end(), icon.begin(), icon.end());
    fs::path path = m_folder / "symbols.sbl";
    WriteBytes(path, library);

    platform::RasterDevice device(100, 80, platform::White);
    ASSERT_EQ(LoadSymbolIcon(device, path, 2, 3, 4), IconDrawn);
    EXPECT_EQ(device.Pixel(3, 4), Screen(5));
    EXPECT_EQ(LoadSymbolIcon(device, path, -1, 3, 4), IconNotDrawn);
    // The offset in slot 3 now points far beyond the data, and the load must refuse it just as it
    // refuses the negative slot above.
    platform::StoreLe32(library.data() + 8 * 3, 1000000);
    WriteBytes(path, library);
    EXPECT_EQ(LoadSymbolIcon(device, path, 3, 3, 4), IconNotDrawn);
}
