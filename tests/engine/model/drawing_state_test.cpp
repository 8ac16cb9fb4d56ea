/*
 * Checks the bytes of the drawing header and draw request and a few small tables around them.
 * Header tests that start from a new drawing use the fixture's global state and compare its
 * encoding with stored golden files; the others build buffers by hand, decode them and encode the
 * result again. The display table, paper table and sheet extent tests need no global state and
 * compare results with literal numbers.
 */
#include "engine/model/drawing_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/model/drawing_header.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/new_drawing.h"
#include "engine/model/paper_table.h"
#include "platform/byte_order.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/test_paths.h"

namespace model {
namespace {

using testing::DrawingStateFixture;

// A file that can't be opened yields an empty vector, so a missing fixture shows up as a size
// mismatch in ExpectSameBytes.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream file(test_support::TestDataFolder() + "/engine/model/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Encode(const DrawingHeader& header) {
    std::vector<uint8_t> bytes(DrawingHeaderBytes);
    EXPECT_TRUE(EncodeDrawingHeader(header, bytes));
    return bytes;
}

// The first differing offset, so a failure names the field.
void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& golden) {
    // The size assertion comes first because the loop indexes both vectors by the golden length; a
    // failed ASSERT leaves this helper.
    ASSERT_EQ(actual.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        ASSERT_EQ(int(actual[i]), int(golden[i])) << "first difference at offset " << i;
    }
}

using DrawingHeaderTest = DrawingStateFixture;

TEST_F(DrawingHeaderTest, NewDrawingHeaderMatchesTheGoldenBytes) {
    ExpectSameBytes(Encode(State().document.header), ReadFixture("new_drawing_header.bin"));
}

TEST_F(DrawingHeaderTest, WorkTableDefaultsMatchTheGoldenBytes) {
    // Both values are set before SetDrawingDefaults runs, so the golden file also pins what that
    // call does to an existing font slot and pen mask.
    State().document.header.fontSlots.faces[4].Set("Face");
    State().document.header.hiddenPenMask = 5;
    SetDrawingDefaults();
    ExpectSameBytes(Encode(State().document.header), ReadFixture("work_table_header.bin"));
    EXPECT_EQ(State().document.layerNames[0].View(), "1");
    EXPECT_EQ(State().document.layerNames[127].View(), "128");
    EXPECT_EQ(State().document.titles[0].View(), NewDrawingTitle);
    EXPECT_EQ(State().document.titles[1].View(), NewDrawingTitle);
}

// One number in the encoded header: width 2 is stored as a little-endian 16-bit word, width 8 as a
// little-endian double.
struct HeaderField {
    size_t offset;
    size_t width; // 2 or 8
    double value;
};

TEST(DrawingHeader, DecodesEveryNumberFromItsOffset) {
    // Neighbouring fields get different values, so a decoder that reads one from the next one's
    // offset fails.
    const HeaderField fields[] = {
        {548, 2, 0x0A0B}, {592, 8, 25.4}, {600, 8, 1189}, {608, 8, 841}, {616, 2, 15}, {618, 8, 3},
        {626, 8, 7},      {640, 2, 9},    {642, 2, 5},    {644, 2, 3},   {646, 8, 2},  {654, 8, 11},
    };
    std::vector<uint8_t> bytes(DrawingHeaderBytes, 0);
    for (const HeaderField& f : fields) {
        if (f.width == 2) {
            platform::StoreLe16(&bytes[f.offset], static_cast<uint16_t>(f.value));
        } else {
            platform::StoreLeDouble(&bytes[f.offset], f.value);
        }
    }
    // Byte 144 begins the third 32-byte name slot, read back below as Face(3): Face counts from 1.
    bytes[80 + 2 * 32] = 'F';
    // The two layer bit sets are 16 bytes each, one bit for each of 128 layers. The first byte of
    // one and the last of the other are set, 550 and 581, to fix both ends.
    bytes[550] = 0x81;
    bytes[566 + 15] = 0x40;
    DrawingHeader h;
    ASSERT_TRUE(DecodeDrawingHeader(bytes, h));
    EXPECT_EQ(h.hiddenPenMask, 0x0A0B);
    EXPECT_EQ(h.unitValue, 25.4);
    EXPECT_EQ(h.paperWidth, 1189);
    EXPECT_EQ(h.paperHeight, 841);
    EXPECT_EQ(h.paperType, 15);
    EXPECT_EQ(h.scaleDenominator, 3);
    EXPECT_EQ(h.scaleNumerator, 7);
    EXPECT_EQ(h.reservedWord, 9);
    EXPECT_EQ(h.oldPaperType, 5);
    EXPECT_EQ(h.unitCode, 3);
    EXPECT_EQ(h.oldScaleDenominator, 2);
    EXPECT_EQ(h.oldScaleNumerator, 11);
    EXPECT_EQ(h.fontSlots.Face(3), "F");
    EXPECT_EQ(h.layerEditableBits[0], 0x81);
    EXPECT_EQ(h.layerShownBits[15], 0x40);
    ExpectSameBytes(Encode(h), bytes);
}

TEST(DrawingHeader, KeepsNamesWithoutTerminatorByteForByte) {
    // With 'x' in every byte no name has a terminating zero, so a face must stop at the slot's
    // size. Any byte that encoding fails to write would show too, since Encode starts from zeros.
    std::vector<uint8_t> bytes(DrawingHeaderBytes, 'x');
    DrawingHeader h;
    ASSERT_TRUE(DecodeDrawingHeader(bytes, h));
    EXPECT_EQ(h.fontSlots.Face(12).size(), FontFaceBytes);
    EXPECT_FALSE(h.HasFormatTag());
    ExpectSameBytes(Encode(h), bytes);
}

TEST(DrawingHeader, RefusesShortBuffers) {
    std::vector<uint8_t> bytes(DrawingHeaderBytes - 1, 0);
    DrawingHeader h;
    // A marker value: a refused decode must leave the caller's header as it was.
    h.paperType = 3;
    EXPECT_FALSE(DecodeDrawingHeader(bytes, h));
    EXPECT_EQ(h.paperType, 3);
    EXPECT_FALSE(EncodeDrawingHeader(h, bytes));
}

TEST(DrawRequest, StartRequestsAndTheirBytes) {
    std::array<uint8_t, DrawRequestBytes> bytes{};
    ASSERT_TRUE(EncodeDrawRequest(StartPickDrawRequest(), bytes));
    std::array<uint8_t, DrawRequestBytes> pick = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, pick);
    DrawRequest decoded;
    ASSERT_TRUE(DecodeDrawRequest(bytes, decoded));
    EXPECT_EQ(decoded, StartPickDrawRequest());
    EXPECT_EQ(StartDefaultDrawRequest().layerMask, 2);
    // One byte less than the 16 that were encoded is refused.
    EXPECT_FALSE(DecodeDrawRequest(std::span(bytes).first(15), decoded));
}

TEST(LayerDisplayTable, StandardOrderListsBitLayersFirstAndTheMainLayerLast) {
    LayerDisplayTable table;
    table.SetStandardOrder();
    // The seven powers of two come first, falling from 64 to 1; the remaining numbers follow in
    // rising order, so 4 is skipped between 3 and 5. That fills places 0 to 126 and leaves layer 0
    // for place 127.
    std::array<uint8_t, 10> head = {64, 32, 16, 8, 4, 2, 1, 3, 5, 6};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), table.order.begin()));
    EXPECT_EQ(table.order[126], 127);
    EXPECT_EQ(table.order[127], 0);
    // The position table must be the inverse of the order table. This also proves that no layer is
    // listed twice, as one position can't equal two places.
    for (int p = 0; p < LayerCount; ++p) {
        EXPECT_EQ(table.position[table.order[p]], p);
    }
}

TEST(PaperTable, SizesAndUnits) {
    EXPECT_EQ(FindPaperSize(4)->width, 420);
    EXPECT_EQ(FindPaperSize(4)->height, 297);
    EXPECT_EQ(FindPaperSize(15)->name, "ANSI-E");
    // Unknown codes give a null pointer; 0 and 16 lie just outside the sizes looked up above.
    EXPECT_EQ(FindPaperSize(0), nullptr);
    EXPECT_EQ(FindPaperSize(16), nullptr);
    EXPECT_EQ(FindUnit(UnitInch)->millimetres, 25.4);
    EXPECT_EQ(FindUnit(4), nullptr);
}

TEST(SheetLogicalExtents, LongerSideGetsThirtyThousandUnitsAndNoSideGetsNone) {
    struct Case {
        double width, height;
        int16_t x, y;
    };
    // For 420 x 297 the shorter side gets 30000 * 297 / 420 = 21214.28, cut to 21214. The sliver
    // comes to 0.03 and is raised to 1. Zero, negative and NaN sizes fall back to 1 x 30000.
    const Case cases[] = {
        {420, 297, 30000, 21214}, {297, 420, 21214, 30000},
        {100, 100, 30000, 30000}, // square counts as high
        {1000, 0.001, 30000, 1},  // a sliver keeps one unit
        {0, 0, 1, 30000},         {std::nan(""), 297, 1, 30000},
        {-420, 297, 1, 30000},
    };
    for (const Case& c : cases) {
        const LogicalExtents extents = SheetLogicalExtents(c.width, c.height);
        EXPECT_EQ(extents.x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(extents.y, c.y) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace model
