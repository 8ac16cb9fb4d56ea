/*
 * Pins down the byte layout and the failure rules of the little-endian readers and writers. Values
 * are written and compared with literal bytes, then read back in the same order, since the data
 * carries no field marks. Reader and fixed writer share one rule: after the first access that
 * doesn't fit, they stay failed.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <span>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteOrder, FieldsAreLittleEndianAndRoundTrip) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U8(0x12);
    w.U16(0x3456);
    w.I32(-2);
    w.Double(1.0);
    w.Text("ZUMV2");
    w.Zeros(3);
    // -2 is FE FF FF FF, and 1.0 is 0x3FF0000000000000, so its F0 3F comes last.
    const std::vector<uint8_t> expected = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0,
                                           0,    0,    0,    0,    0xF0, 0x3F, 'Z',  'U', 'M',
                                           'V',  '2',  0,    0,    0};
    EXPECT_EQ(bytes, expected);

    ByteReader r(bytes);
    EXPECT_EQ(r.U8(), 0x12);
    EXPECT_EQ(r.U16(), 0x3456);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.Double(), 1.0);
    // Five bytes of text and three zeros.
    EXPECT_TRUE(r.Skip(8));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteOrder, ReadPastEndFailsAndStaysFailed) {
    const std::array<uint8_t, 3> bytes = {1, 2, 3};
    ByteReader r(bytes);
    EXPECT_EQ(r.U16(), 0x0201);
    // Only one byte is left of the four needed; the result is 0, not a partial value.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0u) << "a failed reader must not resume on a later, smaller read";
    std::array<uint8_t, 2> out{9, 9};
    EXPECT_FALSE(r.Bytes(out));
    EXPECT_EQ(out[0], 9);
}

TEST(ByteOrder, SpecialDoublesKeepTheirBits) {
    const double values[] = {std::numeric_limits<double>::infinity(), -0.0,
                             std::numeric_limits<double>::denorm_min()};
    for (double v : values) {
        uint8_t b[8];
        platform::StoreLeDouble(b, v);
        double back = platform::LoadLeDouble(b);
        // Compared by bits because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0);
    }
}

TEST(ByteOrder, FixedWriterFillsItsBufferAndRefusesWhatDoesNotFit) {
    std::array<uint8_t, 7> bytes{};
    bytes.fill(0xAA);
    // The seventh byte lies outside the span and shows any overrun.
    platform::FixedByteWriter w(std::span<uint8_t>(bytes).first(6));
    w.U8(0x12);
    w.I16(-2);
    w.U16(0x3456);
    EXPECT_TRUE(w.Ok());
    // Five of six bytes are used (1 + 2 + 2), so this write must leave the sixth untouched.
    w.U32(0x789ABCDE);
    EXPECT_FALSE(w.Ok());
    w.U8(0x01);
    EXPECT_FALSE(w.Ok()) << "a failed writer must not resume on a later, smaller write";
    EXPECT_EQ(w.Position(), 5u);
    const std::array<uint8_t, 7> expected = {0x12, 0xFE, 0xFF, 0x56, 0x34, 0xAA, 0xAA};
    EXPECT_EQ(bytes, expected);
}
