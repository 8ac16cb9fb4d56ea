// The layer and spatial indexes, the spatial filter, the draw-order table and the raster
// variables: their DWG records inside the common object frame and their DXF groups.

#include "exchange/dwg/objects/images.h"
#include "exchange/dwg/objects/index_objects.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgSortEntsTable;
using dwg::CDwgSpatialFilter;
using dwg::DwgVersion;
using dwg_test::DxfGroups;
using dwg_test::WriteRef;

namespace {

// Checks two ways into these objects, DWG records and DXF groups, by comparing the members that a
// decode or a parse leaves behind. A DWG test gives ObjectData one function for the data fields
// and one for the handles after them; the stream carries no field tags, so the order of the writes
// is the layout under test. A DXF test gives Parse a list of code and value pairs and a database
// local to the test. The owner handle 0x0C is a recurring check because the reader finds it only
// after reaching the start of the handles.
constexpr int Soft = dwg::HandleCodeSoftPointer;
constexpr int HardOwner = dwg::HandleCodeHardOwner;

// Parent 0x0C, no reactor, no extension dictionary.
void WriteFrameHandles(CDwgBitWriter& w) {
    // These come before an object's own references, so a function with more handles to write calls
    // this one first. The null reference must be written too: handles are read by position, and
    // without it the next one would be taken for the extension dictionary.
    WriteRef(w, Soft, 0x0C);
    WriteRef(w, HardOwner, 0);
}

// expected is the result the parse must end with, 0 unless the caller says otherwise; the
// draw-order test passes -1 for groups that must be refused. Callers do not delete the returned
// object and use it only while their database is in scope.
template <typename T> T* Parse(CDwgDatabase& database, const DxfGroups& groups, int expected = 0) {
    return dwg_test::ParseInto<T>(database, groups, expected);
}

TEST(LayerIndexDwg, EntriesWithTheirNamesAndHandles) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeLayerIndex, 0x40, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            // Two longs make the time stamp, a day number and the milliseconds within that day.
            // Then comes the count, and after it a value and a name per entry, so the reader must
            // take the two in turn and not as two lists.
            w.WriteBitLong(2451545);
            w.WriteBitLong(43200000);
            w.WriteBitLong(2);
            w.WriteBitLong(0);
            w.WriteText("0");
            w.WriteBitLong(1);
            w.WriteText("WALLS");
        },
        [](CDwgBitWriter& w) {
            WriteFrameHandles(w);
            // One handle per entry, in the order of the names: 0x50 goes with "0" and 0x51 with
            // "WALLS".
            WriteRef(w, dwg::HandleCodePlain, 0x50);
            WriteRef(w, dwg::HandleCodePlain, 0x51);
        });
    dwg::CDwgLayerIndex index;
    ASSERT_EQ(dwg_test::Decode(index, data, DwgVersion::R2000), 0);
    EXPECT_EQ(index.timeStamp.day, 2451545);
    EXPECT_EQ(index.timeStamp.milliseconds, 43200000);
    EXPECT_EQ(index.entryCount, 2);
    EXPECT_EQ(index.names, (std::vector<std::string>{"0", "WALLS"}));
    EXPECT_EQ(index.indexValues, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(index.entryHandles.GetCount(), 2);
    EXPECT_EQ(index.entryHandles.GetAt(1)->ToUInt64(), 0x51u);
    EXPECT_EQ(index.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

TEST(LayerIndexDxf, JulianDateAndEntries) {
    CDwgDatabase database;
    // No group gives the number of entries, so entryCount must come from the three runs of 8, 360
    // and 90. Handle values in DXF are hexadecimal text.
    auto* index = Parse<dwg::CDwgLayerIndex>(database, {{40, "2451545.5"},
                                                        {8, "0"},
                                                        {360, "50"},
                                                        {90, "0"},
                                                        {8, "A"},
                                                        {360, "51"},
                                                        {90, "1"},
                                                        {8, "B"},
                                                        {360, "52"},
                                                        {90, "2"},
                                                        {330, "0C"}});
    EXPECT_EQ(index->timeStamp.day, 2451545);
    // The fraction of the day becomes milliseconds: 0.5 * 86400000 = 43200000, the value that the
    // DWG test stores directly.
    EXPECT_EQ(index->timeStamp.milliseconds, 43200000) << "half a day";
    EXPECT_EQ(index->entryCount, 3);
    ASSERT_EQ(index->entryHandles.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Group 360 is an owner reference in DXF, yet the handle must get the plain code, as the
        // entries of the DWG record have.
        EXPECT_EQ(index->entryHandles.GetAt(i)->GetCode(), dwg::HandleCodePlain);
    }
    EXPECT_EQ(index->GetOwnerHandle().ToUInt64(), 0x0Cu);
}

// The handles are found through the record's size, past whatever data follows the time stamp.
TEST(SpatialIndexDwg, ReadsTheTimeStampAndPassesTheRestOver) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeSpatialIndex, 0x41, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            w.WriteBitLong(2451545);
            w.WriteBitLong(1000);
            // Six reals from 0 to 7.5 lie between the time stamp and the handles. A reader that
            // went straight on to the handles would take these bits for references, and the owner
            // check below would fail.
            for (int i = 0; i < 6; ++i) {
                w.WriteBitDouble(1.5 * i);
            }
        },
        WriteFrameHandles);
    dwg::CDwgSpatialIndex index;
    ASSERT_EQ(dwg_test::Decode(index, data, DwgVersion::R2000), 0);
    EXPECT_EQ(index.timeStamp.milliseconds, 1000);
    EXPECT_EQ(index.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

// Builds an R14 record whose length depends on the flags: a distance is present only after a flag
// of 1. With both flags 0, the 24 transform values follow directly on the second flag.
std::vector<uint8_t> FilterData(int16_t frontClip, int16_t backClip) {
    return dwg_test::ObjectData(
        dwg::DwgTypeSpatialFilter, 0x42, DwgVersion::R14,
        [=](CDwgBitWriter& w) {
            w.WriteBitShort(2);
            // Raw x, y pairs for the points (0, 0) and (10, 5); the reader must split them into
            // the x values 0, 10 and the y values 0, 5.
            for (double v : {0.0, 0.0, 10.0, 5.0}) {
                w.WriteRawDouble(v);
            }
            dwg_test::WriteBd3(w, 0, 0, 1);
            dwg_test::WriteBd3(w, 1, 2, 3);
            w.WriteBitShort(1);
            w.WriteBitShort(frontClip);
            if (frontClip == 1) {
                w.WriteBitDouble(9.0);
            }
            w.WriteBitShort(backClip);
            if (backClip == 1) {
                w.WriteBitDouble(-9.0);
            }
            // Two transforms of 12 values, numbered from 1 so that a value tells its place: 1 is
            // the first of the inverse block transform and 24 the last of the clip bound
            // transform.
            for (int i = 0; i < 24; ++i) {
                w.WriteBitDouble(i + 1.0);
            }
        },
        WriteFrameHandles);
}

TEST(SpatialFilterDwg, DistancesOnlyWithTheirClipFlags) {
    // With the flags at 0 the distances must stay 0. Reading one anyway would put the reader out
    // of step, which the ends of the transforms and the owner would show.
    for (int16_t clip : {0, 1}) {
        CDwgSpatialFilter filter;
        ASSERT_EQ(dwg_test::Decode(filter, FilterData(clip, clip), DwgVersion::R14), 0);
        EXPECT_EQ(filter.pointCount, 2);
        EXPECT_EQ(filter.boundaryY, (std::vector<double>{0.0, 5.0}));
        EXPECT_EQ(filter.clipOrigin.z, 3.0);
        EXPECT_EQ(filter.frontDistance, clip == 1 ? 9.0 : 0.0);
        EXPECT_EQ(filter.backDistance, clip == 1 ? -9.0 : 0.0);
        EXPECT_EQ(filter.inverseBlockTransform[0], 1.0);
        EXPECT_EQ(filter.clipBoundTransform[11], 24.0);
        EXPECT_EQ(filter.GetOwnerHandle().ToUInt64(), 0x0Cu);
    }
}

// The 40 groups hold 1, 2, 3 and so on up to reals, so an expected value is also the place of the
// group it came from. flagFirst sets whether 72 stands before or after them.
DxfGroups FilterGroups(const char* frontClip, int reals, bool flagFirst) {
    DxfGroups groups = {{100, "AcDbFilter"}, {100, "AcDbSpatialFilter"},
                        {70, "2"},           {10, "0"},
                        {20, "0"},           {10, "10"},
                        {20, "5"},           {210, "0"},
                        {220, "1"},          {230, "0"},
                        {11, "1"},           {21, "2"},
                        {31, "3"},           {71, "1"}};
    if (flagFirst) {
        groups.emplace_back(72, frontClip);
    }
    for (int i = 0; i < reals; ++i) {
        groups.emplace_back(40, std::to_string(i + 1));
    }
    if (!flagFirst) {
        groups.emplace_back(72, frontClip);
    }
    groups.emplace_back(73, "0");
    return groups;
}

// front, firstInverse and lastClipBound are the values expected in frontDistance and at the two
// ends of the transforms.
struct FilterDxfCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold no spaces or
    // punctuation.
    const char* name;
    const char* frontClip;
    int reals;
    bool flagFirst;
    double front;
    double firstInverse;
    double lastClipBound;
};

class SpatialFilterDxf : public ::testing::TestWithParam<FilterDxfCase> {};

// The 40 groups are shared out at the end: with front clipping, or with all 25 of them, the
// first is the front distance; a filter without front clipping fills the transforms from the
// first. A 26th 40 changes nothing.
TEST_P(SpatialFilterDxf, FortyGroupsAreSharedOutWhenTheObjectEnds) {
    const FilterDxfCase& c = GetParam();
    CDwgDatabase database;
    auto* filter =
        Parse<CDwgSpatialFilter>(database, FilterGroups(c.frontClip, c.reals, c.flagFirst));
    EXPECT_EQ(filter->frontDistance, c.front);
    EXPECT_EQ(filter->inverseBlockTransform[0], c.firstInverse);
    EXPECT_EQ(filter->clipBoundTransform[11], c.lastClipBound);
    EXPECT_EQ(filter->clipOrigin.y, 2.0);
    EXPECT_EQ(filter->extrusion.y, 1.0) << "21 is the origin's y, not the extrusion's";
    EXPECT_EQ(filter->boundaryX, (std::vector<double>{0.0, 10.0}));
}

// With 25 reals, 1 is the front distance, 2 to 13 fill the inverse block transform and 14 to 25
// the clip bound transform. With 13 reals and the flag set, the first transform is filled and the
// second keeps 0. With 24 and no front clipping, 1 to 12 and 13 to 24 go to the two transforms.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpatialFilterDxf,
    ::testing::Values(FilterDxfCase{"OwnWriterForm", "0", 25, true, 1.0, 2.0, 25.0},
                      FilterDxfCase{"TwentySixReals", "0", 26, true, 1.0, 2.0, 25.0},
                      FilterDxfCase{"FrontClipFlagAfterTheReals", "1", 13, false, 1.0, 2.0, 0.0},
                      FilterDxfCase{"FrontClipFlagBeforeTheReals", "1", 25, true, 1.0, 2.0, 25.0},
                      FilterDxfCase{"NoFrontClipping", "0", 24, false, 0.0, 1.0, 24.0}),
    [](const auto& info) { return info.param.name; });

TEST(SortEntsTableDwg, SortHandlesInTheDataAndEntitiesAfterTheDictionary) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeSortEntsTable, 0x43, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            // The count and the sort handles stand among the data fields, so the reader meets them
            // before it gets to the frame's handles.
            w.WriteBitLong(2);
            WriteRef(w, dwg::HandleCodePlain, 0x70);
            WriteRef(w, dwg::HandleCodePlain, 0x71);
        },
        [](CDwgBitWriter& w) {
            WriteFrameHandles(w);
            // The block owner, then one entity per sort handle in the same order: 0x60 pairs with
            // 0x70 and 0x61 with 0x71.
            WriteRef(w, Soft, 0x1F);
            WriteRef(w, Soft, 0x60);
            WriteRef(w, Soft, 0x61);
        });
    CDwgSortEntsTable table;
    ASSERT_EQ(dwg_test::Decode(table, data, DwgVersion::R2000), 0);
    EXPECT_EQ(table.entryCount, 2);
    EXPECT_EQ(table.sortHandles.GetAt(1)->ToUInt64(), 0x71u);
    EXPECT_EQ(table.blockOwnerRef.ToUInt64(), 0x1Fu);
    EXPECT_EQ(table.entityHandles.GetAt(1)->ToUInt64(), 0x61u);
    EXPECT_EQ(table.GetOwnerHandle().ToUInt64(), 0x0Cu);
}

TEST(SortEntsTableDwg, ACountBeyondTheRecordFails) {
    // The count promises five million handles and the data ends right after it. The decode must
    // return -1 and leave the list empty.
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeSortEntsTable, 0x43, DwgVersion::R2000,
        [](CDwgBitWriter& w) { w.WriteBitLong(5'000'000); }, WriteFrameHandles);
    CDwgSortEntsTable table;
    EXPECT_EQ(dwg_test::Decode(table, data, DwgVersion::R2000), -1);
    EXPECT_EQ(table.sortHandles.GetCount(), 0);
}

TEST(SortEntsTableDxf, ParentBeforeTheMarkerBlockOwnerAfterAndCountsThatMustAgree) {
    CDwgDatabase database;
    // Groups 5 and 330 change meaning at the marker: before it they are the table's own handle and
    // its parent, after it a sort handle and the block owner.
    auto* table = Parse<CDwgSortEntsTable>(database, {{5, "43"},
                                                      {330, "0C"},
                                                      {100, "AcDbSortentsTable"},
                                                      {330, "1F"},
                                                      {331, "60"},
                                                      {5, "70"},
                                                      {331, "61"},
                                                      {5, "71"}});
    EXPECT_EQ(table->ownHandle.ToUInt64(), 0x43u);
    EXPECT_EQ(table->GetOwnerHandle().ToUInt64(), 0x0Cu);
    EXPECT_EQ(table->blockOwnerRef.ToUInt64(), 0x1Fu);
    EXPECT_EQ(table->blockOwnerRef.GetCode(), Soft);
    EXPECT_EQ(table->entryCount, 2);
    EXPECT_EQ(table->sortHandles.GetAt(0)->GetCode(), dwg::HandleCodePlain);
    EXPECT_EQ(table->entityHandles.GetAt(1)->ToUInt64(), 0x61u);

    // Two entities against one sort handle cannot be paired.
    Parse<CDwgSortEntsTable>(database,
                             {{100, "AcDbSortentsTable"}, {331, "60"}, {331, "61"}, {5, "70"}}, -1);
}

TEST(RasterVariables, DwgAndDxf) {
    const auto data = dwg_test::ObjectData(
        dwg::DwgTypeRasterVariables, 0x44, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            w.WriteBitLong(0);
            w.WriteBitShort(1);
            w.WriteBitShort(1);
            // The units come last; 5 differs from the two ones before it, so a slip by one field
            // would show.
            w.WriteBitShort(5);
        },
        WriteFrameHandles);
    dwg::CDwgRasterVariables variables;
    ASSERT_EQ(dwg_test::Decode(variables, data, DwgVersion::R2000), 0);
    EXPECT_EQ(variables.displayFrame, 1);
    EXPECT_EQ(variables.units, 5);
    EXPECT_EQ(variables.GetOwnerHandle().ToUInt64(), 0x0Cu);

    CDwgDatabase database;
    auto* parsed = Parse<dwg::CDwgRasterVariables>(
        database, {{90, "0"}, {70, "0"}, {71, "1"}, {72, "3"}, {330, "0C"}});
    // Group 70 is 0 here, so a quality of 1 can only have come from 71.
    EXPECT_EQ(parsed->displayQuality, 1);
    EXPECT_EQ(parsed->units, 3);
    EXPECT_EQ(parsed->classObjectFlag, dwg::ClassObjectNonGraphical);
}

} // namespace
