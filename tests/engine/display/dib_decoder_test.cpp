/*
 * Checks the decoding of packed bitmaps held in memory. A DibBlock is written out as bytes,
 * DecodeDib reads them, and the result is either an image whose row 0 is the top of the picture or
 * an empty optional. One table of cases covers the layouts that are read, the other the headers
 * and sizes that are refused.
 */
#include "engine/display/dib_decoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/engine/display/dib_blocks.h"

namespace display {
namespace {

using platform::Color;
using platform::Rgb;
using test_support::DibBlock;

constexpr Color Red = Rgb(255, 0, 0);
constexpr Color Green = Rgb(0, 255, 0);
constexpr Color Blue = Rgb(0, 0, 255);
constexpr Color White = Rgb(255, 255, 255);

// Lists the pixels row by row from the top, the order in which the expected colours are written.
std::vector<Color> PixelsOf(const DibImage& image) {
    std::vector<Color> pixels;
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            pixels.push_back(image.Pixel(x, y));
        }
    }
    return pixels;
}

TEST(DibDecoder, ReadsEveryBitCountWithRowsFromTheTop) {
    struct Case {
        const char* what;
        DibBlock dib;
        std::vector<Color> expected;
    };
    const DibBlock checker = test_support::Checker24();
    // The bytes stay the same and just the sign of the height changes, so the row stored first
    // becomes the top one: blue and white now come before red and green.
    DibBlock topDown = checker;
    topDown.height = -2;
    DibBlock longerHeader = checker;
    // The block then has 84 more zero bytes ahead of the pixels, which are found only if the
    // decoder skips the stated header size.
    longerHeader.headerSize = 124;
    // Leftmost pixels sit in the highest bits: at 1 bit the stored top row 101 gives red, blue,
    // red, and at 4 bits 0x21, 0x00 gives indexes 2, 1, 0. Index 7 lies past a table of two and
    // reads as black. At 16 bits the bytes 00 7C form 0x7C00, the five red bits, and a full five
    // bits widen to 255. At 32 bits the fourth byte, 0x99, has no effect.
    const Case cases[] = {
        {"24 bits", checker, {Red, Green, Blue, White}},
        {"24 bits top-down", topDown, {Blue, White, Red, Green}},
        {"1 bit",
         {40, 3, 2, 1, 0, 0, {0x0000FF, 0xFF0000}, {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}},
         {Red, Blue, Red, Blue, Red, Blue}},
        {"4 bits",
         {40, 3, 1, 4, 0, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {0x21, 0x00, 0, 0}},
         {Blue, Green, Red}},
        {"8 bits with a short table",
         {40, 2, 1, 8, 0, 2, {0xFF0000, 0xFFFFFF}, {1, 7, 0, 0}},
         {White, platform::Black}},
        {"16 bits", {40, 2, 1, 16, 0, 0, {}, {0x00, 0x7C, 0x1F, 0x00}}, {Red, Blue}},
        {"32 bits", {40, 1, 1, 32, 0, 0, {}, {0x10, 0x20, 0x30, 0x99}}, {Rgb(0x30, 0x20, 0x10)}},
        {"a longer header", longerHeader, {Red, Green, Blue, White}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.dib.Bytes();
        const std::optional<DibImage> image = DecodeDib(bytes);
        ASSERT_TRUE(image.has_value()) << c.what;
        EXPECT_EQ(PixelsOf(*image), c.expected) << c.what;
    }
}

TEST(DibDecoder, RefusesBlocksWhoseHeaderOrSizesDoNotFit) {
    const DibBlock good = test_support::Checker24();
    struct Case {
        const char* what;
        DibBlock dib;
        size_t cut; // bytes taken off the end
    };
    // Changes one thing in a copy of the good block, so a refusal can be put down to that change.
    auto with = [&](auto change) {
        DibBlock dib = good;
        change(dib);
        return dib;
    };
    // The good block has 40 + 16 = 56 bytes, so cutting 56 - 39 leaves one byte less than a
    // header. A colour count of 0x40000000 times 4 bytes is 2^32, which would wrap to 0 in 32
    // bits. With 8 bits and a count of 0 the table has 256 entries, 1024 bytes that are not there.
    const Case cases[] = {
        {"rows one byte short", good, 1},
        {"header alone", with([](DibBlock& d) { d.bits.clear(); }), 0},
        {"short header", good, good.Bytes().size() - 39},
        {"header size 12", with([](DibBlock& d) { d.headerSize = 12; }), 0},
        {"header size beyond the block", with([](DibBlock& d) { d.headerSize = 4000; }), 3900},
        {"no width", with([](DibBlock& d) { d.width = 0; }), 0},
        {"negative width", with([](DibBlock& d) { d.width = -2; }), 0},
        {"no height", with([](DibBlock& d) { d.height = 0; }), 0},
        {"smallest height",
         with([](DibBlock& d) { d.height = std::numeric_limits<int32_t>::min(); }), 0},
        {"two bits", with([](DibBlock& d) { d.bitCount = 2; }), 0},
        {"run-length compressed", with([](DibBlock& d) { d.compression = 1; }), 0},
        {"bit fields", with([](DibBlock& d) { d.compression = 3; }), 0},
        {"colour table beyond the block", with([](DibBlock& d) { d.colorsUsed = 0x40000000; }), 0},
        {"full table of 8 bits missing", with([](DibBlock& d) { d.bitCount = 8; }), 0},
        {"rows beyond any memory", with([](DibBlock& d) {
             // These rows need almost 2^64 bytes, more than a signed 64-bit size can hold.
             d.width = std::numeric_limits<int32_t>::max();
             d.height = std::numeric_limits<int32_t>::max();
             d.bitCount = 32;
         }),
         0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.dib.Bytes();
        bytes.resize(bytes.size() - c.cut);
        EXPECT_FALSE(DecodeDib(bytes).has_value()) << c.what;
    }
    EXPECT_TRUE(DecodeDib(good.Bytes()).has_value());
}

} // namespace
} // namespace display
