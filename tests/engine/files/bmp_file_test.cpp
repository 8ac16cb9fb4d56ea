/*
 * Bitmaps are built byte by byte in memory and passed to ParseDibFile, and the block that comes
 * back is judged by its header fields and by the pixels it draws. MakeBmp turns a BmpLayout into
 * bytes; a test bends either the layout before that step or the bytes after it. Corners draws a
 * block on a raster device and reads back four pixels, so the expected colours also cover row
 * order, padding and palette lookup. The tests that need a path write their bytes into a temporary
 * folder first.
 */
#include "engine/files/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/byte_order.h"
#include "platform/raster_device.h"

using namespace files;
using platform::Rgb;
namespace fs = std::filesystem;

namespace {

// What a test bitmap declares; the pixel rows are given as they go into the file.
struct BmpLayout {
    // False leaves out the leading file header, so the bytes start with the DIB header and carry
    // no pixel offset.
    bool fileHeader = true;
    // True selects the short header: 16-bit sizes and three-byte palette entries, with no
    // compression, resolution or colour count written.
    bool core = false;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 4;
    uint32_t compression = DibRgb;
    // Written as it stands, independent of colours.size(); 0 leaves the parser to take the count
    // from the bit depth, 16 for 4 bits.
    uint32_t colorsUsed = 0;
    std::vector<platform::Color> colours;
    int32_t xPixelsPerMetre = 2835;
    int32_t yPixelsPerMetre = 2835;
    // MakeBmp copies these unchanged, so rows must already be padded to a multiple of four bytes.
    std::vector<uint8_t> pixels;
};

std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter w(bytes);
    size_t headerSize = s.core ? CoreHeaderBytes : DibHeaderBytes;
    size_t table = s.colours.size() * (s.core ? 3 : 4);
    if (s.fileHeader) {
        // For the 4-bit picture this is 14 + 40 + 16 * 4 = 118, the distance from the start of the
        // file to the pixels.
        size_t offset = BmpFileHeaderBytes + headerSize + table;
        w.U16(0x4D42);
        w.U32(static_cast<uint32_t>(offset + s.pixels.size()));
        w.U32(0);
        w.U32(static_cast<uint32_t>(offset));
    }
    w.U32(static_cast<uint32_t>(headerSize));
    if (s.core) {
        // The cast keeps the low 16 bits, so a negative height cannot be expressed with a core
        // header.
        w.U16(static_cast<uint16_t>(s.width));
        w.U16(static_cast<uint16_t>(s.height));
        w.U16(1);
        w.U16(s.bitCount);
    } else {
        w.I32(s.width);
        w.I32(s.height);
        w.U16(1);
        w.U16(s.bitCount);
        w.U32(s.compression);
        // The image size stays 0, which the format allows for uncompressed pictures, so the parser
        // has to work it out.
        w.U32(0);
        w.I32(s.xPixelsPerMetre);
        w.I32(s.yPixelsPerMetre);
        w.U32(s.colorsUsed);
        w.U32(0);
    }
    for (platform::Color c : s.colours) {
        w.U8(platform::BlueOf(c));
        w.U8(platform::GreenOf(c));
        w.U8(platform::RedOf(c));
        if (!s.core) {
            w.U8(0);
        }
    }
    w.Bytes(s.pixels);
    return bytes;
}

// A 2 x 2 picture of 4 bits a pixel: bottom row red, green; top row blue, white.
BmpLayout FourBitPicture() {
    BmpLayout s;
    s.colours.assign(16, platform::Black);
    s.colours[1] = Rgb(255, 0, 0);
    s.colours[2] = Rgb(0, 255, 0);
    s.colours[3] = Rgb(0, 0, 255);
    s.colours[4] = Rgb(255, 255, 255);
    // The high half of a byte is the left pixel: 0x12 gives index 1 (red), then 2 (green). Three
    // zero bytes pad the row to four.
    s.pixels = {0x12, 0, 0, 0, 0x34, 0, 0, 0};
    return s;
}

// The colours of the four corners of a picture drawn 1:1 at (0, 0).
std::vector<platform::Color> Corners(std::span<const uint8_t> block, int width, int height) {
    // The background matches none of the expected colours, so a pixel that was not drawn fails the
    // comparison.
    platform::RasterDevice device(width, height, Rgb(1, 1, 1));
    DrawDibScaled(device, 0, 0, width, height, block);
    return {device.Pixel(0, 0), device.Pixel(width - 1, 0), device.Pixel(0, height - 1),
            device.Pixel(width - 1, height - 1)};
}

// In the order Corners returns: top left, top right, bottom left, bottom right. The file stores
// the bottom row first, so these are the colours of 0x34 and then of 0x12.
const std::vector<platform::Color> FourBitCorners = {Rgb(0, 0, 255), Rgb(255, 255, 255),
                                                     Rgb(255, 0, 0), Rgb(0, 255, 0)};

class BmpFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "bmp_XXXXXX";
        // mkdtemp replaces the X characters in the string itself, hence the writable data().
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Reuses one file name and truncates it, so a second call replaces the first picture. The
    // stream closes on return, before the caller opens the path.
    fs::path Write(const std::vector<uint8_t>& bytes) {
        fs::path path = m_folder / "picture.bmp";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    fs::path m_folder;
};

} // namespace

TEST(BmpFile, AnInfoHeaderFileLoadsWithItsPaletteAndRows) {
    std::optional<std::vector<uint8_t>> block = ParseDibFile(MakeBmp(FourBitPicture()));
    ASSERT_TRUE(block.has_value());
    DibHeader h;
    ASSERT_TRUE(GetDibHeader(*block, h));
    EXPECT_EQ(h.colorsUsed, 16u);
    // Two rows of four bytes, although the file said 0.
    EXPECT_EQ(h.imageSize, 8u);
    // The block is 40 + 64 + 8 = 112 bytes: the file header is gone; DIB header, palette and rows
    // remain.
    EXPECT_EQ(block->size(), DibHeaderBytes + 16 * 4 + 8);
    EXPECT_EQ(Corners(*block, 2, 2), FourBitCorners);
}

TEST(BmpFile, FilesWithoutFileHeaderAndWithCoreHeadersLoad) {
    BmpLayout headerless = FourBitPicture();
    headerless.fileHeader = false;
    BmpLayout core = FourBitPicture();
    core.core = true;
    BmpLayout coreHeaderless = core;
    coreHeaderless.fileHeader = false;
    for (const BmpLayout& layout : {headerless, core, coreHeaderless}) {
        std::optional<std::vector<uint8_t>> block = ParseDibFile(MakeBmp(layout));
        ASSERT_TRUE(block.has_value());
        DibHeader h;
        ASSERT_TRUE(GetDibHeader(*block, h));
        // Core headers come back in the 40-byte form as well, so a caller sees the same header
        // size for the three inputs.
        EXPECT_EQ(h.size, DibHeaderBytes);
        EXPECT_EQ(h.width, 2);
        EXPECT_EQ(h.height, 2);
        EXPECT_EQ(Corners(*block, 2, 2), FourBitCorners);
    }
}

TEST(BmpFile, DeeperPicturesShortPalettesAndTopDownRows) {
    BmpLayout oneBit; // 1 bit, core header: left pixel index 1, right index 0 in both rows
    oneBit.core = true;
    oneBit.bitCount = 1;
    oneBit.colours = {Rgb(0, 0, 255), Rgb(255, 255, 0)};
    oneBit.pixels = {0x80, 0, 0, 0, 0x80, 0, 0, 0};

    BmpLayout shortPalette; // 8 bits with two colours used
    shortPalette.bitCount = 8;
    shortPalette.colorsUsed = 2;
    shortPalette.colours = {Rgb(9, 9, 9), Rgb(7, 7, 7)};
    // Bottom row 1, 0 gives the greys 7 and 9; top row 1, 5 gives 7 and black. Two bytes pad each
    // row.
    shortPalette.pixels = {1, 0, 0, 0, 1, 5, 0, 0}; // index 5 lies beyond the table: black

    BmpLayout topDown; // 24 bits, rows from the top
    topDown.bitCount = 24;
    topDown.height = -2;
    // Bytes run blue, green, red: the first row is blue, green and two bytes of padding, the
    // second red, white and padding.
    topDown.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};

    BmpLayout sixteen; // 16 bits as 5-5-5
    sixteen.bitCount = 16;
    // Little-endian words 0x7C00, 0x03E0, 0x001F and 0x7FFF: red, green, then blue, white. A full
    // five-bit part of 31 must come out as 255.
    sixteen.pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F};

    struct Case {
        const char* name;
        BmpLayout layout;
        std::vector<platform::Color> corners;
    };
    const Case cases[] = {
        {"1 bit", oneBit, {Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0), Rgb(0, 0, 255)}},
        {"8 bits", shortPalette, {Rgb(7, 7, 7), platform::Black, Rgb(7, 7, 7), Rgb(9, 9, 9)}},
        {"24 bits", topDown, {Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(255, 255, 255)}},
        {"16 bits", sixteen, {Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(255, 0, 0), Rgb(0, 255, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<uint8_t>> block = ParseDibFile(MakeBmp(c.layout));
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(Corners(*block, 2, 2), c.corners);
    }
}

TEST(BmpFile, DamagedOrUnknownFilesYieldNothing) {
    using LayoutChange = std::function<void(BmpLayout&)>;
    using ByteChange = std::function<void(std::vector<uint8_t>&)>;
    // Overwrites four bytes at an offset counted from the DIB header. Offset and value are
    // captured by copy because the returned function runs after this call has ended.
    auto field = [](size_t offset, uint32_t value) {
        return ByteChange([=](std::vector<uint8_t>& b) {
            platform::StoreLe32(b.data() + BmpFileHeaderBytes + offset, value);
        });
    };
    // 30 bytes leave 16 of the 40-byte header; 13 are one short of the file header.
    auto cut = [](size_t size) {
        return ByteChange([=](std::vector<uint8_t>& b) { b.resize(size); });
    };
    struct Case {
        const char* name;
        LayoutChange layout;
        ByteChange bytes;
    };
    // A 32-bit store at offset 12 covers two fields: 0x00040002 means 2 planes and 4 bits,
    // 0x00030001 one plane and 3 bits. Offsets 0, 4, 8, 16 and 32 are header size, width, height,
    // compression and colours used.
    const Case cases[] = {
        {"header size 108", nullptr, field(0, 108)},
        {"header size 64", nullptr, field(0, 64)},
        {"zero width", nullptr, field(4, 0)},
        {"negative width", nullptr, field(4, static_cast<uint32_t>(-2))},
        {"zero height", nullptr, field(8, 0)},
        {"two planes", nullptr, field(12, 0x00040002)},
        {"3 bits a pixel", nullptr, field(12, 0x00030001)},
        {"run-length compression", nullptr, field(16, 2)},
        {"bit-field compression", nullptr, field(16, 3)},
        {"17 colours for 4 bits", nullptr, field(32, 17)},
        {"pixel offset past the end", nullptr,
         [](std::vector<uint8_t>& b) { platform::StoreLe32(b.data() + 10, 9999); }},
        {"a row missing", nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
        {"cut in the header", nullptr, cut(30)},
        {"shorter than a file header", nullptr, cut(13)},
        {"huge picture", nullptr,
         [](std::vector<uint8_t>& b) {
             // With 4 bits a pixel a row takes about 2^30 bytes and the whole picture about 2^61,
             // more than 32-bit arithmetic can hold.
             platform::StoreLe32(b.data() + BmpFileHeaderBytes + 4, 0x7FFFFFFF);
             platform::StoreLe32(b.data() + BmpFileHeaderBytes + 8, 0x7FFFFFFF);
         }},
        {"core header with 32 bits",
         [](BmpLayout& s) {
             s.core = true;
             s.bitCount = 32;
             s.colours.clear();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout s = FourBitPicture();
        // An entry given as nullptr is an empty function and tests false. Layout changes must come
        // before MakeBmp, byte changes after it.
        if (c.layout) {
            c.layout(s);
        }
        std::vector<uint8_t> bytes = MakeBmp(s);
        if (c.bytes) {
            c.bytes(bytes);
        }
        EXPECT_FALSE(ParseDibFile(bytes).has_value());
    }
}

TEST(BmpFile, BlocksFromElsewhereAreCheckedBeforeDrawing) {
    std::vector<uint8_t> block = *ParseDibFile(MakeBmp(FourBitPicture()));
    DibHeader h;
    // One pixel byte short, then one byte short of the 40-byte header.
    EXPECT_FALSE(GetDibHeader(std::span(block).first(block.size() - 1), h));
    EXPECT_FALSE(GetDibHeader(std::span(block).first(39), h));
    // Offset 4 is the width, as a block has no file header. 1000 pixels of 4 bits need 500 bytes a
    // row, while the block holds 8 pixel bytes, so nothing may be drawn.
    platform::StoreLe32(block.data() + 4, 1000);
    platform::RasterDevice device(4, 4, Rgb(1, 1, 1));
    DrawDibScaled(device, 0, 0, 4, 4, block);
    EXPECT_EQ(device.Pixel(0, 0), Rgb(1, 1, 1));
}

TEST(BmpFile, PicturesFitTheBoxAtItsTopLeftCorner) {
    struct Case {
        int width;
        int height;
        int drawnWidth;
        int drawnHeight;
    };
    // The box is 84 x 59. 600 x 100 is limited by the width: 100 * 84 / 600 = 14. 100 x 600 is
    // limited by the height: 100 * 59 / 600 = 9.83, cut to 9.
    const Case cases[] = {{600, 100, 84, 14}, {100, 600, 9, 59}, {84, 59, 84, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        BmpLayout s;
        s.bitCount = 24;
        s.width = c.width;
        s.height = c.height;
        // Rounds a row up to four bytes: 600 pixels take 1800. With one value for every byte,
        // scaling cannot change the colour.
        s.pixels.assign(static_cast<size_t>((c.width * 3 + 3) / 4 * 4 * c.height), 200);
        std::vector<uint8_t> block = *ParseDibFile(MakeBmp(s));
        platform::RasterDevice device(100, 80, platform::Black);
        DrawDibScaled(device, 5, 7, 84, 59, block);
        const platform::Color grey = Rgb(200, 200, 200);
        EXPECT_EQ(device.Pixel(5, 7), grey);
        // The last drawn pixel and the first ones beyond it pin the size: for 600 x 100, (88, 20)
        // is grey while (89, 7) and (5, 21) are black.
        EXPECT_EQ(device.Pixel(5 + c.drawnWidth - 1, 7 + c.drawnHeight - 1), grey);
        EXPECT_EQ(device.Pixel(5 + c.drawnWidth, 7), platform::Black);
        EXPECT_EQ(device.Pixel(5, 7 + c.drawnHeight), platform::Black);
    }
}

TEST_F(BmpFiles, LoadBmpFileReportsSizeAndResolution) {
    BmpLayout s = FourBitPicture();
    s.xPixelsPerMetre = 100;
    s.yPixelsPerMetre = 200;
    std::optional<LoadedBmp> bmp = LoadBmpFile(Write(MakeBmp(s)));
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->width, 2);
    EXPECT_EQ(bmp->height, 2);
    EXPECT_EQ(bmp->xPixelsPerMetre, 100);
    EXPECT_EQ(bmp->yPixelsPerMetre, 200);

    // One missing resolution discards both: x is still 100 in the file but comes back as the
    // default.
    s.yPixelsPerMetre = 0;
    bmp = LoadBmpFile(Write(MakeBmp(s)));
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->xPixelsPerMetre, DefaultPixelsPerMetre);
    EXPECT_EQ(bmp->yPixelsPerMetre, DefaultPixelsPerMetre);

    EXPECT_FALSE(LoadBmpFile(m_folder / "missing.bmp").has_value());
}

TEST_F(BmpFiles, TheThumbnailIsDrawnOnlyForALoadableFile) {
    platform::RasterDevice device(100, 80, platform::Black);
    DrawBmpFileThumbnail(device, Write(MakeBmp(FourBitPicture())), 0, 0);
    EXPECT_EQ(device.Pixel(0, 0), Rgb(0, 0, 255));
    // The 2 x 2 picture is enlarged to 59 x 59, so column 58 is its last and column 59 keeps the
    // background.
    EXPECT_EQ(device.Pixel(58, 58), Rgb(0, 255, 0));
    EXPECT_EQ(device.Pixel(59, 0), platform::Black);

    platform::RasterDevice untouched(100, 80, platform::Black);
    // The right two letters, but shorter than a file header. The corner, blue in the case above,
    // stays black when nothing is drawn.
    DrawBmpFileThumbnail(untouched, Write({'B', 'M', 1, 2}), 0, 0);
    EXPECT_EQ(untouched.Pixel(0, 0), platform::Black);
}
