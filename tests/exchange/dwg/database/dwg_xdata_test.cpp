/*
 * Follows extended data between DXF groups, the item list in memory and the DWG bit stream. An
 * item with code 999 opens the block of one application, and its short value is an index into
 * appHandles, which is kept beside the items. Other items mostly carry the DXF group number less
 * 1000. Most tests read groups or add items by hand, write them in one of the two forms and
 * compare what comes out. The database is needed on the way, because names of applications and
 * layers turn into handles and back.
 */
#include "exchange/dwg/database/dwg_xdata.h"

#include "exchange/dwg/database/dwg_object.h"
#include "exchange/dwg/dwgfile/bit_writer.h"
#include "tests/exchange/dwg/database/fake_objects.h"
#include "tests/exchange/dwg/dwgfile/bit_stream_test_support.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgXData;
using dwg::CDwgXDataItem;
using dwg::DwgVersion;
using dwg_test::DxfGroups;
using dwg_test::Handle;

namespace {

constexpr int16_t Marker = 0x77;

// A database with the applications ACAD (12) and MYAPP (13) and the layer WALLS (10).
class XDataTest : public ::testing::Test {
protected:
    XDataTest() {
        dwg_test::Add(database, dwg::DwgTypeAppId, 0x12, "ACAD");
        dwg_test::Add(database, dwg::DwgTypeAppId, 0x13, "MYAPP");
        dwg_test::Add(database, dwg::DwgTypeLayer, 0x10, "WALLS");
    }

    // The groups from the current one to the group 0, read as extended data.
    std::unique_ptr<CDwgXData> FromDxf(const DxfGroups& groups) {
        dwg_test::GroupStream input(groups);
        auto xdata = std::make_unique<CDwgXData>();
        EXPECT_EQ(xdata->ReadDxf(input.stream, &database), 0);
        // Kept in the fixture because the stream ends with this function. Tests use it to see on
        // which group the reader stopped.
        lastGroup = input.stream.Group().code;
        return xdata;
    }

    // Written to DWG with a marker behind, read back; the marker must follow the data exactly.
    std::unique_ptr<CDwgXData> ThroughDwg(CDwgXData& xdata) {
        CDwgBitWriter writer;
        writer.WriteBit(1); // off the byte boundary, as in an object record
        EXPECT_EQ(xdata.WriteDwg(writer, &database), 0);
        writer.WriteBitShort(Marker);
        writer.WriteZeros(2);
        const std::vector<uint8_t> bytes(writer.GetBytes().begin(), writer.GetBytes().end());
        dwg_test::ReaderOn reader{std::span<const uint8_t>(bytes)};
        EXPECT_EQ(reader->ReadBit(), 1);
        auto read = std::make_unique<CDwgXData>();
        // The caller reads the first size and hands it over. ReadDwg takes the sizes of later
        // blocks from the stream itself, up to the 0 that ends the data, so the marker comes next
        // only if nothing was left unread or read twice.
        const int size = reader->ReadBitShort();
        EXPECT_EQ(read->ReadDwg(*reader, size), 0);
        EXPECT_EQ(reader->ReadBitShort(), Marker);
        return read;
    }

    dwg::CDwgDatabase database;
    int lastGroup = 0;
};

void ExpectSameItems(const CDwgXData& read, const CDwgXData& expected) {
    // A failed ASSERT_EQ leaves this helper only, not the test that called it. That is enough to
    // keep the loop from asking for items one of the lists lacks.
    ASSERT_EQ(read.GetCount(), expected.GetCount());
    for (int i = 0; i < read.GetCount(); ++i) {
        const CDwgXDataItem& a = *read.GetAt(i);
        const CDwgXDataItem& b = *expected.GetAt(i);
        EXPECT_EQ(a.code, b.code) << "item " << i;
        EXPECT_EQ(a.codePage, b.codePage) << "item " << i;
        EXPECT_EQ(a.text, b.text) << "item " << i;
        EXPECT_EQ(a.shortValue, b.shortValue) << "item " << i;
        EXPECT_EQ(a.longValue, b.longValue) << "item " << i;
        // Doubles are compared exactly. This works because values such as 1.5 and 0.25 have an
        // exact binary form and are not rounded on the way.
        EXPECT_EQ(a.point, b.point) << "item " << i;
        EXPECT_EQ(a.bytes, b.bytes) << "item " << i;
    }
}

// Layers and handles are held as eight bytes with the value at the end, so 0x2A is seven zeros and
// then 2A.
std::vector<uint8_t> EightBytes(uint8_t last) {
    std::vector<uint8_t> bytes(8, 0);
    bytes.back() = last;
    return bytes;
}

// Sixteen groups before the group 0 become 13 items: 1010, 1020 and 1030 join into one point, and
// the second 1020 has no point to belong to and is dropped. The names are in another letter case
// than the records, so the lookup has to ignore case.
const DxfGroups TwoApplications = {
    {1001, "acad"},  {1000, "x"},      {1002, "{"},   {1070, "5"},    {1002, "}"}, {1001, "MyApp"},
    {1010, "1.5"},   {1020, "2.5"},    {1030, "3.5"}, {1040, "0.25"}, {1020, "9"}, {1071, "70000"},
    {1003, "walls"}, {1004, "00FF10"}, {1005, "2A"},  {1041, "4"},    {0, "LINE"},
};

CDwgXData ExpectedItems() {
    CDwgXData expected;
    // The short value 0 points to the first application. The next 999 item holds 1 for the second,
    // and items belong to the last 999 before them.
    expected.Add(CDwgXDataItem(999, int16_t{0}));
    expected.Add(CDwgXDataItem(0, dwg::XDataDxfCodePage, "x"));
    expected.Add(CDwgXDataItem(2, std::string("{")));
    expected.Add(CDwgXDataItem(70, int16_t{5}));
    expected.Add(CDwgXDataItem(2, std::string("}")));
    expected.Add(CDwgXDataItem(999, int16_t{1}));
    expected.Add(CDwgXDataItem(10, std::array{1.5, 2.5, 3.5}));
    expected.Add(CDwgXDataItem(40, 0.25));
    expected.Add(CDwgXDataItem(71, int32_t{70000}));
    // The layer is kept as the handle 0x10 of its record, not as the name "walls".
    expected.Add(CDwgXDataItem(3, EightBytes(0x10)));
    expected.Add(CDwgXDataItem(4, std::vector<uint8_t>{0x00, 0xFF, 0x10}));
    expected.Add(CDwgXDataItem(5, EightBytes(0x2A)));
    expected.Add(CDwgXDataItem(41, 4.0));
    return expected;
}

TEST_F(XDataTest, TwoApplicationsFromDxfThroughDwgKeepEveryItem) {
    const auto fromDxf = FromDxf(TwoApplications);
    EXPECT_EQ(lastGroup, 0) << "the group 0 that ends the data stays current";
    ExpectSameItems(*fromDxf, ExpectedItems());
    ASSERT_EQ(fromDxf->appHandles.GetCount(), 2);
    EXPECT_EQ(fromDxf->appHandles.GetAt(0)->Compare(Handle(0x12)), 0);
    EXPECT_EQ(fromDxf->appHandles.GetAt(1)->GetCode(), dwg::HandleCodeHardPointer);

    const auto fromDwg = ThroughDwg(*fromDxf);
    ExpectSameItems(*fromDwg, ExpectedItems());
    ASSERT_EQ(fromDwg->appHandles.GetCount(), 2) << "each block carries its own handle";
    EXPECT_EQ(fromDwg->appHandles.GetAt(1)->Compare(Handle(0x13)), 0);
    EXPECT_EQ(fromDwg->appHandles.GetAt(1)->GetCode(), dwg::HandleCodeHardPointer);
}

TEST_F(XDataTest, WrittenToDxfAsTheGroupsItCameFrom) {
    auto xdata = FromDxf(TwoApplications);
    const DxfGroups written = dwg_test::WrittenGroups(
        [&](dwg::CDxfStream& stream) { return xdata->WriteDxf(stream, &database); }, 1);
    // Names come back in the spelling of their records, so "acad" is now ACAD. Integers are padded
    // to six places. The eight bytes of the handle make 16 digits, of which one leading zero is
    // dropped, leaving 15. The stray 1020 is gone, since it never became an item.
    const DxfGroups expected = {
        {1001, "ACAD"},   {1000, "x"},
        {1002, "{"},      {1070, "     5"},
        {1002, "}"},      {1001, "MYAPP"},
        {1010, "1.5"},    {1020, "2.5"},
        {1030, "3.5"},    {1040, "0.25"},
        {1071, " 70000"}, {1003, "WALLS"},
        {1004, "00FF10"}, {1005, "00000000000002A"},
        {1041, "4.0"},
    };
    EXPECT_EQ(written, expected);
}

TEST_F(XDataTest, DxfWriterLeavesOutWhatLeadsNowhere) {
    CDwgXData xdata;
    // The name is known but has no APPID record, so no group 1001 is written for the block opened
    // below.
    xdata.AddApplicationByName("NOPE");
    xdata.Add(CDwgXDataItem(999, int16_t{0}));
    xdata.Add(CDwgXDataItem(3, EightBytes(0)));    // an all-zero layer
    xdata.Add(CDwgXDataItem(3, EightBytes(0x12))); // an application, not a layer
    xdata.Add(CDwgXDataItem(999, int16_t{7}));     // outside the handles
    // Unlike the layer of zeros above, a handle of zeros is still written, as a single 0. It is
    // the only group expected.
    xdata.Add(CDwgXDataItem(5, EightBytes(0)));
    const DxfGroups written = dwg_test::WrittenGroups(
        [&](dwg::CDxfStream& stream) { return xdata.WriteDxf(stream, &database); }, 2);
    EXPECT_EQ(written, (DxfGroups{{1005, "0"}}));
}

TEST_F(XDataTest, DxfReaderTakesEveryGroupUpToGroupZero) {
    // The last three groups arrive as x, z, y. Each value is placed by its group number and not by
    // its turn, which gives 5, 7, 6.
    const auto xdata = FromDxf({{1001, "NEWAPP"},
                                {1000, "a"},
                                {8, "LAYER8"},
                                {1099, "odd"},
                                {1020, "1"},
                                {1011, "5"},
                                {1031, "6"},
                                {1021, "7"}});
    EXPECT_EQ(lastGroup, dwg::DxfEndGroupCode) << "the end of the file ends the data too";
    ASSERT_EQ(xdata->GetCount(), 5);
    EXPECT_EQ(xdata->GetAt(2)->code, 8) << "groups below 1000 belong to the data";
    EXPECT_EQ(xdata->GetAt(2)->text, "LAYER8");
    EXPECT_EQ(xdata->GetAt(3)->code, 99);
    EXPECT_EQ(xdata->GetAt(4)->code, 11) << "the lone 1020 was dropped";
    EXPECT_EQ(xdata->GetAt(4)->point, (std::array{5.0, 7.0, 6.0}));
    const dwg::CDwgHandle* app = xdata->appHandles.GetAt(0);
    // The empty handle still takes place 0 in appHandles, so the index in the 999 item stays right
    // and the name can be looked up under it.
    EXPECT_EQ(app->GetByteCount(), 0) << "no APPID record of that name yet";
    EXPECT_EQ(xdata->GetApplicationName(0), "NEWAPP");
}

TEST_F(XDataTest, LongValuesReachDwgWholeOrCutAtACharacter) {
    // A double-byte character across byte 255 of the string.
    const std::string text = std::string(254, 'a') + "\x82\xA0" + std::string(44, 'b');
    std::vector<uint8_t> chunk(300);
    for (size_t i = 0; i < chunk.size(); ++i) {
        // The values start again at 0 after 255, so a byte lost or doubled where the chunk is
        // split would shift the rest and show up.
        chunk[i] = static_cast<uint8_t>(i);
    }
    CDwgXData xdata;
    xdata.appHandles.AppendCopy(Handle(0x12, dwg::HandleCodeHardPointer));
    xdata.Add(CDwgXDataItem(999, int16_t{0}));
    xdata.Add(CDwgXDataItem(0, dwg::XDataDxfCodePage, text));
    xdata.Add(CDwgXDataItem(4, chunk));

    const auto read = ThroughDwg(xdata);
    // Binary data is split and not cut: 300 bytes come back as items of 255 and 45, which makes
    // four items with the 999 and the text.
    ASSERT_EQ(read->GetCount(), 4);
    EXPECT_EQ(read->GetAt(1)->text, std::string(254, 'a'));
    EXPECT_EQ(read->GetAt(1)->codePage, dwg::XDataDxfCodePage);
    std::vector<uint8_t> joined = read->GetAt(2)->bytes;
    EXPECT_EQ(joined.size(), 255u);
    joined.insert(joined.end(), read->GetAt(3)->bytes.begin(), read->GetAt(3)->bytes.end());
    EXPECT_EQ(joined, chunk) << "no byte of the chunk is lost";
}

TEST_F(XDataTest, UnresolvedApplicationEndsTheDwgDataCleanly) {
    CDwgXData xdata;
    xdata.appHandles.AppendCopy(Handle(0x12, dwg::HandleCodeHardPointer));
    // No database is given here, so the handle is still open. WriteDwg looks the record up and
    // also stores the handle it found in xdata, as the last check on appHandles shows.
    xdata.AddApplicationByName("MYAPP");
    xdata.AddApplicationByName("NOPE");
    xdata.Add(CDwgXDataItem(999, int16_t{0}));
    xdata.Add(CDwgXDataItem(70, int16_t{1}));
    xdata.Add(CDwgXDataItem(999, int16_t{1}));
    xdata.Add(CDwgXDataItem(70, int16_t{2}));
    xdata.Add(CDwgXDataItem(999, int16_t{2}));
    xdata.Add(CDwgXDataItem(70, int16_t{3}));

    const auto read = ThroughDwg(xdata);
    // The block of NOPE has no handle to write, so the data ends before it, with success and a
    // proper end. The two blocks in front give two items each.
    ASSERT_EQ(read->GetCount(), 4);
    EXPECT_EQ(read->GetAt(3)->shortValue, 2);
    EXPECT_EQ(read->appHandles.GetAt(1)->Compare(Handle(0x13)), 0)
        << "the application known by name took its record's handle";
    EXPECT_EQ(xdata.appHandles.GetAt(1)->Compare(Handle(0x13)), 0);

    CDwgXData none;
    // There is no application at index 5, so the block is skipped. The marker check in ThroughDwg
    // still shows that the stream goes on at the right bit.
    none.Add(CDwgXDataItem(999, int16_t{5}));
    none.Add(CDwgXDataItem(70, int16_t{1}));
    EXPECT_EQ(ThroughDwg(none)->GetCount(), 0) << "nothing but the terminating size";
}

TEST(CDwgXData, DwgItemsOfEveryShape) {
    CDwgBitWriter writer;
    // The size counts the bytes behind the application handle: 13 from the loop, one for the code
    // 42 and eight for its double.
    writer.WriteBitShort(22);
    writer.WriteHandle(5, std::vector<uint8_t>{0x12});
    // Reads as 2 and 1 for "}", 2 and Q for a control item, the bare 99, then code 1 with length
    // 2, code page 30 with its low byte first, and "hi". The closing 2 and 0 stand for "{".
    for (int byte : {2, 1, 2, int{'Q'}, 99, 1, 2, 30, 0, int{'h'}, int{'i'}, 2, 0}) {
        writer.WriteRawChar(static_cast<uint8_t>(byte));
    }
    writer.WriteRawChar(42); // the double behind code 42
    writer.WriteRawDouble(0.5);
    writer.WriteBitShort(0);
    writer.WriteZeros(2);
    const std::vector<uint8_t> bytes(writer.GetBytes().begin(), writer.GetBytes().end());
    dwg_test::ReaderOn reader{std::span<const uint8_t>(bytes)};
    CDwgXData xdata;
    ASSERT_EQ(xdata.ReadDwg(*reader, reader->ReadBitShort()), 0);
    ASSERT_EQ(xdata.GetCount(), 6);
    EXPECT_EQ(xdata.GetAt(1)->text, "}");
    EXPECT_EQ(xdata.GetAt(2)->text, "Q") << "another control value is kept as its character";
    EXPECT_EQ(xdata.GetAt(3)->code, 1) << "code 99 is a lone byte without an item";
    EXPECT_EQ(xdata.GetAt(3)->codePage, 30);
    EXPECT_EQ(xdata.GetAt(3)->text, "hi");
    EXPECT_EQ(xdata.GetAt(4)->text, "{");
    // A single real is kept in the first coordinate of the point.
    EXPECT_EQ(xdata.GetAt(5)->point[0], 0.5);
}

TEST_F(XDataTest, ObjectFindsItsApplicationsInAnyLetterCase) {
    auto* entity = dwg_test::Add(database, dwg::DwgTypeLine, 0x2A);
    // Before any data is read, the lookups must cope with an object that has none: no index, no
    // items and no groups written.
    EXPECT_EQ(entity->FindXDataApp("ACAD"), -1);
    EXPECT_EQ(entity->GetXDataCount(), 0);
    EXPECT_EQ(entity->GetXDataItem(0), nullptr);
    EXPECT_EQ(dwg_test::WrittenGroups([&](auto& s) { return entity->WriteDxfXData(s); }, 2),
              DxfGroups{});

    dwg_test::GroupStream input(TwoApplications);
    ASSERT_EQ(entity->ReadDxfXData(input.stream), 0);
    // DXF gives no size in bytes, so eedSize is no byte count here: it is 1 although 13 items were
    // read.
    EXPECT_EQ(entity->eedSize, 1);
    EXPECT_EQ(entity->GetXDataCount(), 13);
    EXPECT_EQ(entity->GetXDataItem(1)->text, "x");
    EXPECT_EQ(entity->GetXDataItem(13), nullptr);
    EXPECT_EQ(entity->FindXDataApp("acad"), 0);
    // The result is the index of the 999 item that opens the block, 5 here, and not the
    // application's place in appHandles, which is 1.
    EXPECT_EQ(entity->FindXDataApp("MyApp"), 5);
    EXPECT_EQ(entity->FindXDataApp("WALLS"), -1) << "a layer is no application";
    EXPECT_EQ(entity->FindXDataApp("OTHER"), -1);
}

} // namespace
