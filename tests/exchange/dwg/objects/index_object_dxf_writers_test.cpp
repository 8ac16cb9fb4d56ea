// The DXF writers of XRECORD, GROUP, SORTENTSTABLE, IDBUFFER, LAYER_INDEX, SPATIAL_FILTER and
// SPATIAL_INDEX: their groups by output version and what our reader takes back from them.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dictionaries.h"
#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"
#include "exchange/dwg/objects/simple_entities.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// Item bytes of the DWG form.
struct ItemBytes {
    // The item bytes built so far. Each method appends to them and returns the builder, so a whole
    // record can be written as one chain in file order.
    std::vector<uint8_t> bytes;

    // An item starts with its group code in two bytes; the value that follows has a form that
    // depends on the code.
    ItemBytes& Code(int code) { return U16(static_cast<uint16_t>(code)); }
    ItemBytes& U8(uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    // Low byte first: code 300 is 0x012C and becomes 2C 01.
    ItemBytes& U16(uint16_t value) { return U8(value & 0xFF).U8(value >> 8); }
    ItemBytes& Real(double value) {
        uint8_t raw[8];
        // Copies the double in the byte order of the machine, which matches the item format on a
        // little-endian host.
        std::memcpy(raw, &value, 8);
        bytes.insert(bytes.end(), raw, raw + 8);
        return *this;
    }
    ItemBytes& Text(const std::string& text) {
        // A text is a two-byte length, one byte of 38, then the characters without a terminator.
        // The length is cut to 16 bits, so test texts must stay below 65536 bytes.
        U16(static_cast<uint16_t>(text.size())).U8(38);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Appends bytes as given, for handles, binary chunks and items that are cut short on purpose.
    ItemBytes& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
};

// Writes a record holding these items and returns only the groups of its AcDbXrecord part, so the
// cases need not repeat the head.
DxfGroups DataGroups(const std::vector<uint8_t>& data, int version = R2000) {
    dwg::CDwgXRecord record;
    record.data = data;
    // The writer goes by this count, not by the length of the vector; without it the items would
    // not be written.
    record.dataByteCount = static_cast<int32_t>(data.size());
    return Subclass(Written(record, version), "AcDbXrecord");
}

TEST(XRecordDxfWriter, ItemsOfEveryCodeRange) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        // The expected groups without the cloning flag, which the loop puts in front.
        DxfGroups groups;
    };
    // Some values need working out. Long: the words 0 and 1, low word first, make 65536. Shorts
    // are signed, so 0xFFFF is -1, while the single byte 200 stays 200. Handles are eight bytes,
    // low byte first: 2B 1A gives 1A2B. Line breaks turn into ^J and ^M. A code without a known
    // form is passed over by its two bytes alone, and an item cut by the end is dropped while
    // those before it stay.
    const std::vector<Case> cases = {
        {"Text", ItemBytes().Code(1).Text("AB").bytes, {{1, "AB"}}},
        {"TextEndsAtAZeroByte",
         ItemBytes().Code(300).Text(std::string("A\0B", 3)).bytes,
         {{300, "A"}}},
        {"EmptyText", ItemBytes().Code(102).Text("").bytes, {{102, ""}}},
        {"LineBreaksOfAnyTextCode",
         ItemBytes().Code(6).Text("a\nb").Code(1).Text("c\r").bytes,
         {{6, "a^Jb"}, {1, "c^M"}}},
        {"Point",
         ItemBytes().Code(10).Real(1).Real(2).Real(3).bytes,
         {{10, "1.0"}, {20, "2.0"}, {30, "3.0"}}},
        {"PointOfCode20",
         ItemBytes().Code(20).Real(1).Real(2).Real(3).bytes,
         {{20, "1.0"}, {30, "2.0"}, {40, "3.0"}}},
        {"Reals",
         ItemBytes().Code(40).Real(0.5).Code(140).Real(-1).Code(230).Real(2).bytes,
         {{40, "0.5"}, {140, "-1.0"}, {230, "2.0"}}},
        {"Shorts",
         ItemBytes().Code(70).U16(0xFFFF).Code(175).U16(7).bytes,
         {{70, "    -1"}, {175, "     7"}}},
        {"Long", ItemBytes().Code(90).U16(0).U16(1).bytes, {{90, " 65536"}}},
        {"Bytes",
         ItemBytes().Code(290).U8(1).Code(280).U8(200).bytes,
         {{290, "     1"}, {280, "   200"}}},
        {"Binary",
         ItemBytes().Code(310).U8(2).Raw({0x0A, 0xFF}).Code(311).U8(0).bytes,
         {{310, "0AFF"}, {311, ""}}},
        {"Handles",
         ItemBytes()
             .Code(330)
             .Raw({0x1F, 0, 0, 0, 0, 0, 0, 0})
             .Code(360)
             .Raw({0x2B, 0x1A, 0, 0, 0, 0, 0, 0})
             .Code(320)
             .Raw({0, 0, 0, 0, 0, 0, 0, 0})
             .bytes,
         {{330, "1F"}, {360, "1A2B"}, {320, "0"}}},
        {"CodesWithoutAForm",
         ItemBytes().Code(0).Code(150).Code(370).Code(1).Text("x").bytes,
         {{1, "x"}}},
        {"ItemCutByTheEnd",
         ItemBytes().Code(1).Text("A").Code(40).Raw({0, 0, 0}).bytes,
         {{1, "A"}}},
        {"TextCutByTheEnd", ItemBytes().Code(1).U16(10).U8(38).Raw({'a', 'b'}).bytes, {}},
        {"BinaryCutByTheEnd", ItemBytes().Code(310).U8(4).Raw({1}).bytes, {}},
        {"HalfACode", ItemBytes().Code(70).U16(1).U8(1).bytes, {{70, "     1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // R2000 writes group 280 before the items, and 0 is the flag of a new record.
        DxfGroups expected = {{280, "     0"}};
        expected.insert(expected.end(), c.groups.begin(), c.groups.end());
        EXPECT_EQ(DataGroups(c.data), expected);
    }
}

// The cloning flag is set to 1 for both versions, but only R2000 has group 280 for it; R14 goes
// without.
TEST(XRecordDxfWriter, HeadByVersionAndTheDatabasePrecision) {
    dwg::CDwgXRecord empty;
    empty.ownHandle = Handle(0x40);
    empty.parentRef = Handle(0x3F, dwg::HandleCodeHardOwner);
    empty.cloningFlag = 1;
    EXPECT_EQ(Written(empty, R14),
              (DxfGroups{{0, "XRECORD"}, {5, "40"}, {330, "3F"}, {100, "AcDbXrecord"}}));
    EXPECT_EQ(
        Written(empty, R2000),
        (DxfGroups{{0, "XRECORD"}, {5, "40"}, {330, "3F"}, {100, "AcDbXrecord"}, {280, "     1"}}));
    CDwgDatabase database;
    database.realDigits = 3;
    // The record is added to the database because the number of decimals comes from there: with 3,
    // 1.23456 is written as 1.235.
    auto* record = AddWithHandle<dwg::CDwgXRecord>(database, 0x41);
    record->data = ItemBytes().Code(40).Real(1.23456).bytes;
    // Two bytes of code and eight of the double.
    record->dataByteCount = 10;
    EXPECT_EQ(record->FormatDataGroups(), " 40\n1.235\n");
    // The vector still holds ten bytes, but a count of 4 ends the item inside its double, so
    // nothing is written.
    record->dataByteCount = 4;
    EXPECT_EQ(record->FormatDataGroups(), "");
}

// Items of every kind, with a text of code 1 between them.
std::vector<uint8_t> MixedItems(const std::string& code1Text) {
    ItemBytes items;
    // The text of code 6 has both a carriage return and a line feed, so the round trip covers the
    // two escapes side by side.
    items.Code(280).U8(3).Code(10).Real(1).Real(2).Real(3).Code(6).Text("a\r\nb");
    // The text from the caller stands between other items; a wrong length for it would spoil the
    // reading of those that follow.
    items.Code(1).Text(code1Text).Code(310).U8(2).Raw({0x0A, 0xFF});
    // The long is 5 with the low word first. It comes last, so it also shows that nothing is lost
    // at the end.
    items.Code(330).Raw({0x1F, 0, 0, 0, 0, 0, 0, 0}).Code(90).U16(5).U16(0);
    return items.bytes;
}

// Writes the items as DXF, reads them with our reader and compares the bytes. This holds only if
// each item comes back with its form, its length and its place in the order.
TEST(XRecordDxfWriter, ReadsBackThroughOurReader) {
    dwg::CDwgXRecord record;
    record.data = MixedItems("c\nd");
    record.dataByteCount = static_cast<int32_t>(record.data.size());
    record.cloningFlag = 1;
    CDwgDatabase database;
    const auto* read = ParseInto<dwg::CDwgXRecord>(database, WithoutHead(Written(record, R2000)));
    EXPECT_EQ(read->cloningFlag, 1);
    // The text of code 1 comes back with its line break, as the writer escaped it.
    EXPECT_EQ(read->data, record.data);
}

TEST(GroupDxfWriter, MembersAndOwnerByVersion) {
    dwg::CDwgGroup group;
    group.ownHandle = Handle(0x50);
    group.parentRef = Handle(0xD, dwg::HandleCodeSoftPointer);
    group.description = "doors";
    group.selectable = 1;
    // A group without members still gets a record here, just without any group 340.
    EXPECT_EQ(Written(group, R13), (DxfGroups{{0, "GROUP"},
                                              {5, "50"},
                                              {330, "D"},
                                              {100, "AcDbGroup"},
                                              {300, "doors"},
                                              {70, "     0"},
                                              {71, "     1"}}));
    // This group stands in no database, and both handles are written as they are. The next test
    // covers members looked up in one.
    group.entityHandles.AppendCopy(Handle(0x2A, dwg::HandleCodeSoftPointer));
    group.entityHandles.AppendCopy(Handle(0x2B, dwg::HandleCodeSoftPointer));
    group.entityCount = 2;
    const DxfGroups groups = Written(group, R2000);
    // The first 330 is the owner. Members use 340, so the two cannot be confused when read.
    EXPECT_EQ(First(groups, 330), "D");
    EXPECT_EQ(Values(groups, 340), (std::vector<std::string>{"2A", "2B"}));
    CDwgDatabase database;
    const auto* read = ParseInto<dwg::CDwgGroup>(database, WithoutHead(groups));
    EXPECT_EQ(read->description, "doors");
    EXPECT_EQ(read->selectable, 1);
    EXPECT_EQ(read->entityHandles.GetCount(), 2);
    // The owner is read from the 330 group that WithoutHead leaves in place.
    EXPECT_EQ(read->parentRef.ToUInt64(), 0xDu);
}

// R13 files hold no images: a group names only the members the file holds, and a group of
// images alone is not written to them at all.
TEST(GroupDxfWriter, MembersTheFileLacksAreLeftOut) {
    CDwgDatabase database;
    AddWithHandle<dwg::CDwgLine>(database, 0x2A);
    AddWithHandle<dwg::CDwgImage>(database, 0x2B);
    auto* mixed = AddWithHandle<dwg::CDwgGroup>(database, 0x50);
    auto* images = AddWithHandle<dwg::CDwgGroup>(database, 0x51);
    // One group gets the line and the image, the other the image alone. entityCount is not set, so
    // the members written come from the handle list.
    for (uint64_t member : {0x2A, 0x2B}) {
        mixed->entityHandles.AppendCopy(Handle(member, dwg::HandleCodeHardPointer));
    }
    images->entityHandles.AppendCopy(Handle(0x2B, dwg::HandleCodeHardPointer));
    struct Case {
        int version;
        std::vector<std::string> mixedMembers;
        bool imagesWritten;
    };
    // In R13 the image 0x2B drops out: the mixed group keeps 2A, and the group of images has
    // nothing left. From R14 on both members stay.
    const Case cases[] = {
        {R13, {"2A"}, false}, {R14, {"2A", "2B"}, true}, {R2000, {"2A", "2B"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(Values(Written(*mixed, c.version), 340), c.mixedMembers);
        EXPECT_EQ(!Written(*images, c.version).empty(), c.imagesWritten);
        // HasDxfRecord has to agree with what the writer does, or a caller relying on it would
        // expect a record that is not there.
        EXPECT_EQ(images->HasDxfRecord(c.version), c.imagesWritten);
    }
}

TEST(SortEntsTableDxfWriter, OwnersByVersion) {
    dwg::CDwgSortEntsTable table;
    table.ownHandle = Handle(0x60);
    table.parentRef = Handle(0x5F, dwg::HandleCodeSoftPointer);
    table.blockOwnerRef = Handle(0x1F, dwg::HandleCodeSoftPointer);
    // The two lists run in parallel: entry i pairs an entity with its sort handle, so both must be
    // appended in step. The sort handles descend while the entities ascend, which would expose a
    // writer that sorts either list.
    table.entityHandles.AppendCopy(Handle(0x2A));
    table.sortHandles.AppendCopy(Handle(0x99));
    table.entityHandles.AppendCopy(Handle(0x2B));
    table.sortHandles.AppendCopy(Handle(0x98));
    table.entryCount = 2;
    // Each entry is a 331 followed by a 5. In this part group 5 is a sort handle, not the handle
    // of the table itself.
    const DxfGroups tail = {{331, "2A"}, {5, "99"}, {331, "2B"}, {5, "98"}};
    DxfGroups r14 = {
        {0, "SORTENTSTABLE"}, {5, "60"}, {330, "5F"}, {100, "AcDbSortentsTable"}, {330, "1F"}};
    r14.insert(r14.end(), tail.begin(), tail.end());
    EXPECT_EQ(Written(table, R14), r14);
    const DxfGroups r2000 = Written(table, R2000);
    // Group 330 occurs twice: the table's own owner in the head, then the block owner in the body.
    EXPECT_EQ(Values(r2000, 330), (std::vector<std::string>{"5F", "1F"}));
    CDwgDatabase database;
    const auto* read = ParseInto<dwg::CDwgSortEntsTable>(database, WithoutHead(r2000));
    EXPECT_EQ(read->entryCount, 2);
    // The reader has to keep the two 330 groups apart; if the later one replaced the first, the
    // parent would be 1F.
    EXPECT_EQ(read->parentRef.ToUInt64(), 0x5Fu);
    EXPECT_EQ(read->blockOwnerRef.ToUInt64(), 0x1Fu);
    EXPECT_EQ(read->sortHandles.GetAt(1)->ToUInt64(), 0x98u);
    // A null block owner writes no group at all rather than a 330 of 0, which leaves the table's
    // own owner.
    table.blockOwnerRef = dwg::CDwgHandle(dwg::HandleCodeSoftPointer);
    EXPECT_EQ(Values(Written(table, R2000), 330), (std::vector<std::string>{"5F"}));
    EXPECT_EQ(Values(Written(table, R13), 330), (std::vector<std::string>{"5F"}));
}

TEST(IndexDxfWriters, R2000OnlyAndTimeStamps) {
    dwg::CDwgIdBuffer buffer;
    buffer.objectIds.AppendCopy(Handle(0x2A));
    dwg::CDwgLayerIndex layers;
    // A stamp is a day and the milliseconds into it. A day has 86400000, so 43200000 is half a day
    // and group 40 reads 2451545.5.
    layers.timeStamp = {2451545, 43200000};
    // Names, index values and entry handles are parallel lists; entry 0 is written as 8 "0", 360
    // 70, 90 3.
    layers.names = {"0", "walls"};
    layers.indexValues = {3, 1};
    layers.entryHandles.AppendCopy(Handle(0x70));
    layers.entryHandles.AppendCopy(Handle(0x71));
    layers.entryCount = 2;
    dwg::CDwgSpatialIndex spatial;
    spatial.timeStamp = {2451545, 0};
    // Checked here only for its absence before R2000; its groups are the subject of the next test.
    dwg::CDwgSpatialFilter filter;
    for (int version : {R13, R14}) {
        EXPECT_TRUE(Written(buffer, version).empty());
        EXPECT_TRUE(Written(layers, version).empty());
        EXPECT_TRUE(Written(spatial, version).empty());
        EXPECT_TRUE(Written(filter, version).empty());
    }
    // The first 330 is the owner, null here and written as 0; the buffered handle follows it.
    EXPECT_EQ(Values(Written(buffer, R2000), 330), (std::vector<std::string>{"0", "2A"}));
    const DxfGroups layerGroups = Written(layers, R2000);
    EXPECT_EQ(First(layerGroups, 40), "2451545.5");
    EXPECT_EQ(
        Subclass(layerGroups, "AcDbLayerIndex"),
        (DxfGroups{
            {8, "0"}, {360, "70"}, {90, "     3"}, {8, "walls"}, {360, "71"}, {90, "     1"}}));
    CDwgDatabase database;
    const auto* read = ParseInto<dwg::CDwgLayerIndex>(database, WithoutHead(layerGroups));
    EXPECT_EQ(read->timeStamp.day, 2451545);
    // The fraction .5 has to give back the exact number of milliseconds.
    EXPECT_EQ(read->timeStamp.milliseconds, 43200000);
    EXPECT_EQ(read->names, layers.names);
    EXPECT_EQ(read->indexValues, layers.indexValues);
    // With no handles set, the head shows 0 for both. A stamp of a whole day keeps its ".0", and
    // an index without data ends at its subclass marker.
    EXPECT_EQ(Written(spatial, R2000), (DxfGroups{{0, "SPATIAL_INDEX"},
                                                  {5, "0"},
                                                  {330, "0"},
                                                  {100, "AcDbIndex"},
                                                  {40, "2451545.0"},
                                                  {100, "AcDbSpatialIndex"}}));
}

TEST(SpatialFilterDxfWriter, DistancesOnlyWithTheirClipping) {
    struct Case {
        int16_t front;
        int16_t back;
        // Number of groups of code 40. The two transforms make up 24 of them, and the front
        // distance adds one when front clipping is on.
        size_t reals40;
        // The back distance has code 41 to itself, so its presence follows the back flag.
        bool has41;
    };
    for (const Case& c : {Case{0, 0, 24, false}, Case{1, 0, 25, false}, Case{0, 1, 24, true},
                          Case{1, 1, 25, true}}) {
        SCOPED_TRACE(std::to_string(c.front) + " " + std::to_string(c.back));
        dwg::CDwgSpatialFilter filter;
        filter.pointCount = 2;
        filter.boundaryX = {0.0, 10.0};
        filter.boundaryY = {0.0, 5.0};
        // Both distances are set in each case, whatever the flags say, so a missing group can only
        // come from the flag.
        filter.frontClip = c.front;
        filter.frontDistance = 7.0;
        filter.backClip = c.back;
        filter.backDistance = -3.0;
        // The transforms get separate ranges of values, one from 0 and one from 100, so that
        // swapped or shifted elements show up in the comparison.
        for (size_t i = 0; i < dwg::CDwgSpatialFilter::TransformSize; ++i) {
            filter.inverseBlockTransform[i] = static_cast<double>(i);
            filter.clipBoundTransform[i] = 100.0 + static_cast<double>(i);
        }
        const DxfGroups groups = Written(filter, R2000);
        EXPECT_EQ(Values(groups, 40).size(), c.reals40);
        EXPECT_EQ(HasCode(groups, 41), c.has41);
        EXPECT_EQ(First(groups, 210), "0.0");
        CDwgDatabase database;
        const auto* read = ParseInto<dwg::CDwgSpatialFilter>(database, WithoutHead(groups));
        // A distance whose clipping is off was not written, so the reader is left with 0 and the 7
        // is lost.
        EXPECT_EQ(read->frontDistance, c.front == 1 ? 7.0 : 0.0);
        EXPECT_EQ(read->backDistance, c.back == 1 ? -3.0 : 0.0);
        // The front distance shares code 40 with the transforms. If the reader took it for a
        // matrix element, the values would move by one place and these comparisons would fail.
        EXPECT_EQ(read->inverseBlockTransform, filter.inverseBlockTransform);
        EXPECT_EQ(read->clipBoundTransform, filter.clipBoundTransform);
        EXPECT_EQ(read->boundaryY, filter.boundaryY);
    }
}

} // namespace
