/*
 * Checks the fixed-size storage that DXF import fills: names held in a field of at most 79 bytes,
 * and tables with a set capacity. Tables take records only between AllocDxfWorkBuffers and
 * FreeDxfWorkBuffers, and they refuse with a null pointer instead of growing. Names are cut when
 * they are assigned and again when they are compared, so a long name still finds its own record.
 */
#include "exchange/dxf12/dxf_work_buffers.h"

#include <gtest/gtest.h>

#include <string>

namespace exchange {
namespace {

TEST(DxfName, LongNamesAreCutAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string stored;
    };
    const std::string kanji = "\x88\x9F";
    std::string kanji40;
    for (int i = 0; i < 40; ++i) {
        kanji40 += kanji;
    }
    // The 40 characters take 80 bytes. Byte 79 would be the first half of a character, so 78 bytes
    // are kept, but with "a" in front 1 + 78 = 79 fits exactly. The last case passes its length,
    // as the string would otherwise end at the zero byte before DxfName saw it.
    const Case cases[] = {
        {"0", "0"},
        {std::string(79, 'a'), std::string(79, 'a')},
        {std::string(200, 'b'), std::string(79, 'b')},
        {kanji40, kanji40.substr(0, 78)},
        {"a" + kanji40, "a" + kanji40.substr(0, 78)},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        DxfName name;
        name.Assign(c.name);
        EXPECT_EQ(name.View(), c.stored);
        EXPECT_TRUE(name.Matches(c.name));
        EXPECT_TRUE(name.Matches(c.stored));
    }
}

TEST(DxfName, ComparesByteForByteAndCaseSensitively) {
    DxfName name;
    name.Assign("Layer");
    EXPECT_TRUE(name.Matches("Layer"));
    EXPECT_FALSE(name.Matches("LAYER"));
    EXPECT_FALSE(name.Matches("Layer "));
    EXPECT_FALSE(name.Matches(""));
}

// The capacity is 1700 records: LT1699 is the last name stored, with type 1699 % 8 = 3, and the
// next Append returns null without changing the count. Before allocation and after freeing, Append
// refuses in the same way.
TEST(DxfWorkBuffers, TablesHoldTheirCapacityAndRefuseMore) {
    DxfWorkBuffers buffers;
    EXPECT_EQ(buffers.lineTypes.Append(), nullptr);
    ASSERT_TRUE(AllocDxfWorkBuffers(buffers));
    for (size_t i = 0; i < DxfLineTypeTable::MaxRecords; ++i) {
        DxfLineTypeRecord* record = buffers.lineTypes.Append();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->lineType, 0);
        EXPECT_EQ(record->patternLength, 0.0);
        record->name.Assign("LT" + std::to_string(i));
        record->lineType = static_cast<int16_t>(i % 8);
    }
    EXPECT_EQ(buffers.lineTypes.Append(), nullptr);
    EXPECT_EQ(buffers.lineTypes.Count(), DxfLineTypeTable::MaxRecords);
    EXPECT_EQ(buffers.lineTypes.At(DxfLineTypeTable::MaxRecords), nullptr);
    ASSERT_NE(buffers.lineTypes.Find("LT1699"), nullptr);
    EXPECT_EQ(buffers.lineTypes.Find("LT1699")->lineType, 1699 % 8);
    EXPECT_EQ(buffers.lineTypes.Find("LT1700"), nullptr);

    FreeDxfWorkBuffers(buffers);
    EXPECT_EQ(buffers.lineTypes.Count(), 0u);
    EXPECT_EQ(buffers.lineTypes.Append(), nullptr);
}

TEST(DxfWorkBuffers, AllocatingStartsEveryTableEmpty) {
    DxfWorkBuffers buffers;
    ASSERT_TRUE(AllocDxfWorkBuffers(buffers));
    buffers.layers.Append()->name.Assign("0");
    // The offset is above 4294967295, so it would be damaged by a 32-bit field.
    buffers.blocks.Append()->fileOffset = 5000000000u;
    EXPECT_EQ(buffers.blocks.At(0)->fileOffset, 5000000000u);
    // Allocating again without freeing first must still drop the old records.
    ASSERT_TRUE(AllocDxfWorkBuffers(buffers));
    EXPECT_EQ(buffers.layers.Count(), 0u);
    EXPECT_EQ(buffers.blocks.Count(), 0u);
    EXPECT_EQ(buffers.layers.Find("0"), nullptr);
    EXPECT_EQ(DxfBlockTable::MaxRecords, 100000u);
    EXPECT_EQ(DxfBlockElementTable::MaxRecords, 100000u);
    EXPECT_EQ(DxfLayerTable::MaxRecords, 1400u);
    EXPECT_EQ(DxfStyleTable::MaxRecords, 1400u);
}

} // namespace
} // namespace exchange
