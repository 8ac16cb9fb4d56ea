/*
 * Checks the reading of one pixel from a bitmap element. Each test packs a bitmap in memory, the
 * fixture puts it into the global block table and points an element record at it, and the pixel is
 * read through that record. The result is the colour with red in the high byte, or -1 when there
 * is no pixel to read.
 */
#include "engine/model/bitmap_pixel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/element_side_tables.h"
#include "platform/byte_order.h"

namespace model {
namespace {

// A packed bitmap: info header, colour table, rows as given (bottom row first).
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bitCount,
                         const std::vector<uint32_t>& table, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> block;
    platform::ByteWriter out(block);
    // The header takes 40 bytes: its own size, width, height, one plane, the bit count, and 24
    // zero bytes for the remaining fields. A zero colour count among those means a full table for
    // the bit count.
    out.U32(40);
    out.I32(width);
    out.I32(height);
    out.U16(1);
    out.U16(bitCount);
    out.Zeros(24);
    for (uint32_t color : table) {
        out.U32(color);
    }
    out.Bytes(rows);
    return block;
}

std::vector<uint32_t> Palette(size_t entries) {
    std::vector<uint32_t> table(entries);
    for (size_t i = 0; i < entries; ++i) {
        // Each entry is different and none is 0, so a wrong index cannot give the expected colour
        // by chance.
        table[i] = static_cast<uint32_t>(0x010203 * (i + 1));
    }
    return table;
}

class BitmapPixel : public ::testing::Test {
protected:
    // The block table is global and outlives the test, so the blocks added here must be freed.
    void TearDown() override {
        for (uint32_t id : m_ids) {
            GlobalBitmapBlocks().Free(id);
        }
    }
    int32_t Pixel(std::vector<uint8_t> block, int x, int y) {
        // Each call adds a block of its own and remembers its id for TearDown; the record refers
        // to the block only by that id.
        m_ids.push_back(GlobalBitmapBlocks().Add(std::move(block)));
        ElementRecord record;
        record.type = ElementType::Bitmap;
        record.bitmap.blockId = m_ids.back();
        return GetBitmapElementPixel(record, x, y);
    }

    std::vector<uint32_t> m_ids;
};

TEST_F(BitmapPixel, EightBitRowsAreStoredBottomUp) {
    // 3 x 2, rows padded to 4 bytes; the top row is the last in memory.
    std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<uint32_t> table = Palette(256);
    // y counts from the top while the rows are stored from the bottom. So (0, 0) is the first byte
    // of the second row, 4, and (2, 1) the third byte of the first row, 3.
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, rows), 0, 0), static_cast<int32_t>(table[4]));
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, rows), 2, 1), static_cast<int32_t>(table[3]));
}

TEST_F(BitmapPixel, EachBitCountReadsItsPixelForm) {
    struct Case {
        uint16_t bits;
        std::vector<uint8_t> row; // one row, 10 pixels wide, padded
        int x;
        int32_t expected;
    };
    std::vector<uint32_t> two = Palette(2);
    std::vector<uint32_t> sixteen = Palette(16);
    // The leftmost pixel is in the highest bits. With 1 bit, x 9 is the second bit of the second
    // byte, 0x40. With 4 bits, x 4 is the high half of the third byte, 0xA, and x 5 the low half.
    // Ten pixels of 24 bits take 30 bytes, padded to 32.
    const Case cases[] = {
        {1, {0x00, 0x40, 0, 0}, 9, static_cast<int32_t>(two[1])},
        {1, {0x00, 0x40, 0, 0}, 8, static_cast<int32_t>(two[0])},
        {4, {0x00, 0x00, 0xAB, 0, 0, 0, 0, 0}, 4, static_cast<int32_t>(sixteen[0xA])},
        {4, {0x00, 0x00, 0xAB, 0, 0, 0, 0, 0}, 5, static_cast<int32_t>(sixteen[0xB])},
        {24, std::vector<uint8_t>(32, 0), 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> table = c.bits == 1   ? two
                                      : c.bits == 4 ? sixteen
                                                    : std::vector<uint32_t>{};
        EXPECT_EQ(Pixel(Dib(10, 1, c.bits, table, c.row), c.x, 0), c.expected)
            << c.bits << " bits, x " << c.x;
    }
    std::vector<uint8_t> bgr(12, 0);
    bgr[3] = 0x11; // blue
    bgr[4] = 0x22; // green
    bgr[5] = 0x33; // red
    // Pixel 1 starts at byte 3. The bytes are stored blue first, but red ends up on top in the
    // result.
    EXPECT_EQ(Pixel(Dib(2, 1, 24, {}, bgr), 1, 0), 0x332211);
    std::vector<uint8_t> bgra = {0x11, 0x22, 0x33, 0xFF};
    // The fourth byte, 0xFF, is dropped from a 32-bit pixel.
    EXPECT_EQ(Pixel(Dib(1, 1, 32, {}, bgra), 0, 0), 0x332211);
}

TEST_F(BitmapPixel, OutsideUnsupportedOrShortBlocksGiveMinusOne) {
    std::vector<uint8_t> rows = {1, 2, 3, 0, 4, 5, 6, 0};
    std::vector<uint32_t> table = Palette(256);
    // Valid x runs from 0 to 2 and y from 0 to 1, so 3 and 2 are the first values outside.
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, rows), 3, 0), -1);
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, rows), 0, 2), -1);
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, rows), -1, 0), -1);
    EXPECT_EQ(Pixel(Dib(3, 2, 16, {}, rows), 0, 0), -1);
    EXPECT_EQ(Pixel(Dib(3, 2, 8, table, {1, 2, 3, 0}), 0, 0), -1); // the top row is missing
    EXPECT_EQ(Pixel(Dib(3, 2, 8, Palette(10), {}), 0, 0), -1);     // colour table cut short
    // The same block with a point inside is readable, so the -1 results above come from the points
    // asked for.
    EXPECT_NE(Pixel(Dib(3, 2, 8, table, rows), 0, 0), -1);
    EXPECT_EQ(Pixel({}, 0, 0), -1);

    ElementRecord none;
    none.type = ElementType::Bitmap;
    // The record was never given a block id.
    EXPECT_EQ(GetBitmapElementPixel(none, 0, 0), -1);
}

} // namespace
} // namespace model
