// LEADER and TOLERANCE: the version rows of their DWG records, the vertex lists and count of a
// LEADER from DXF, and the line breaks of a TOLERANCE text.

#include "exchange/dwg/objects/leaders.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dim_style.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgLeader;
using dwg::CDwgTolerance;
using dwg::DwgVersion;
using dwg_test::DxfGroups;

namespace {

// A LEADER record of two vertices with distinct values; the version rows as the version has them.
void WriteLeader(CDwgBitWriter& w) {
    const DwgVersion version = w.GetVersion();
    // True for R13 and R14, whose records hold fields that R2000 lacks. The record is a bit stream
    // without field marks, so the writes must follow the decoder's read order exactly; one field
    // too many or too few shifts everything after it.
    const bool old = version != DwgVersion::R2000;
    // In order: unnamedBit, annotationType, pathType and the point count, which must match the two
    // points written next.
    w.WriteBit(1);
    w.WriteBitShort(0);
    w.WriteBitShort(1);
    w.WriteBitLong(2);
    dwg_test::WriteBd3(w, 1.0, 2.0, 3.0);
    dwg_test::WriteBd3(w, 4.0, 5.0, 6.0);
    // The triples are origin, extrusion, xDirection and blockInsertionOffset. Each counts up from
    // v, so the extrusion is (20, 21, 22) and a swapped field or component gives a wrong number.
    for (double v : {10.0, 20.0, 30.0, 40.0}) {
        dwg_test::WriteBd3(w, v, v + 1, v + 2);
    }
    // Only R13 lacks the end point projection, so this row cannot use the old flag, which covers
    // R14 as well.
    if (version != DwgVersion::R13) {
        dwg_test::WriteBd3(w, 50.0, 51.0, 52.0);
    }
    if (old) {
        w.WriteBitDouble(0.09);
    }
    w.WriteBitDouble(2.5);
    w.WriteBitDouble(7.5);
    w.WriteBit(1);
    w.WriteBit(0);
    if (old) {
        w.WriteBitShort(4);
        w.WriteBitDouble(0.18);
        w.WriteBit(1);
        w.WriteBit(1);
    }
    w.WriteBitShort(9);
    if (old) {
        w.WriteBitShort(3);
    }
    w.WriteBit(1);
    w.WriteBit(1);
}

// The annotation handle comes first and the dimension style second; the two different values make
// a swapped order show.
void WriteLeaderHandles(CDwgBitWriter& w) {
    dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x50);
    dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x51);
}

TEST(LeaderDwg, VersionRowsOfTheRecord) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R14, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        // A field that the version's record lacks must keep its initial 0, so the expectations
        // below choose between the written value and 0.
        const bool old = version != DwgVersion::R2000;
        auto leader = dwg_test::DecodeEntityAs<CDwgLeader>(dwg::DwgTypeLeader, version, WriteLeader,
                                                           WriteLeaderHandles);
        ASSERT_NE(leader, nullptr);
        EXPECT_EQ(leader->unnamedBit, 1);
        EXPECT_EQ(leader->annotationType, 0);
        EXPECT_EQ(leader->pathType, 1);
        EXPECT_EQ(leader->pointCount, 2);
        EXPECT_EQ(leader->vertexX, (std::vector<double>{1.0, 4.0}));
        EXPECT_EQ(leader->vertexZ, (std::vector<double>{3.0, 6.0}));
        EXPECT_EQ(leader->origin.x, 10.0);
        EXPECT_EQ(leader->extrusion.y, 21.0);
        EXPECT_EQ(leader->xDirection.z, 32.0);
        EXPECT_EQ(leader->blockInsertionOffset.x, 40.0);
        EXPECT_EQ(leader->endPointProjection.x, version == DwgVersion::R13 ? 0.0 : 50.0);
        EXPECT_EQ(leader->dimensionGap, old ? 0.09 : 0.0);
        EXPECT_EQ(leader->boxHeight, 2.5);
        EXPECT_EQ(leader->boxWidth, 7.5);
        EXPECT_EQ(leader->hookLineDirection, 1);
        EXPECT_EQ(leader->arrowheadOn, 0);
        EXPECT_EQ(leader->arrowheadType, old ? 4 : 0);
        EXPECT_EQ(leader->arrowSize, old ? 0.18 : 0.0);
        EXPECT_EQ(leader->unnamedBitA, old ? 1 : 0);
        EXPECT_EQ(leader->unnamedShort, 9);
        EXPECT_EQ(leader->byBlockColour, old ? 3 : 0);
        EXPECT_EQ(leader->hookLineFlag, 1);
        EXPECT_EQ(leader->unnamedBitC, 1);
        EXPECT_EQ(leader->annotationHandle.ToUInt64(), 0x50u);
        EXPECT_EQ(leader->annotationHandle.GetCode(), dwg::HandleCodeHardPointer);
        EXPECT_EQ(leader->dimStyleHandle.ToUInt64(), 0x51u);
        EXPECT_EQ(leader->GetUsableVertexCount(), 2);
    }
}

TEST(LeaderDwg, APointCountBeyondTheRecordFailsBeforeReading) {
    auto leader = dwg_test::DecodeEntityAs<CDwgLeader>(dwg::DwgTypeLeader, DwgVersion::R2000,
                                                       [](CDwgBitWriter& w) {
                                                           w.WriteBit(0);
                                                           w.WriteBitShort(3);
                                                           w.WriteBitShort(0);
                                                           // The record ends right after this count, so no
                                                           // point can follow. The decoder must refuse the
                                                           // count and give no entity; room for 50 million
                                                           // points of three doubles would take about 1.2 GB on
                                                           // the word of the count alone.
                                                           w.WriteBitLong(50000000);
                                                       });
    EXPECT_EQ(leader, nullptr);
}

// Each 10 sets pointCount to the number of X values so far, and a 76 overwrites it with its own
// value, so the later group wins. In the third case 76 gives 9 and the following 10 sets it back
// to 1.
TEST(LeaderDxf, ListsAndCountAsTheFileGivesThem) {
    struct Case {
        const char* what;
        DxfGroups groups;
        int32_t pointCount;
        size_t x, y, z;
        // The usable count is the smallest of pointCount and the three list lengths, and never
        // below 0. A 76 of 5 with two points gives min(5, 2, 2, 2) = 2, one missing 20 and 30 give
        // min(2, 2, 1, 1) = 1, and -4 gives 0. Loops over the vertices need this count, since
        // pointCount is kept as the file has it.
        int usable;
    };
    const std::vector<Case> cases = {
        {"three points, no 76",
         {{10, "1"},
          {20, "2"},
          {30, "0"},
          {10, "3"},
          {20, "4"},
          {30, "0"},
          {10, "5"},
          {20, "6"},
          {30, "0"}},
         3,
         3,
         3,
         3,
         3},
        {"a 76 after the points wins",
         {{10, "1"}, {20, "2"}, {30, "0"}, {10, "3"}, {20, "4"}, {30, "0"}, {76, "5"}},
         5,
         2,
         2,
         2,
         2},
        {"a 76 before the points is overwritten",
         {{76, "9"}, {10, "1"}, {20, "2"}, {30, "0"}},
         1,
         1,
         1,
         1,
         1},
        {"missing 20 and 30", {{10, "1"}, {20, "2"}, {10, "3"}, {30, "0"}}, 2, 2, 1, 1, 1},
        {"a negative count", {{10, "1"}, {20, "2"}, {30, "0"}, {76, "-4"}}, -4, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDwgDatabase database;
        const auto* leader = dwg_test::ParseEntity<CDwgLeader>(database, "LEADER", c.groups);
        EXPECT_EQ(leader->pointCount, c.pointCount);
        EXPECT_EQ(leader->vertexX.size(), c.x);
        EXPECT_EQ(leader->vertexY.size(), c.y);
        EXPECT_EQ(leader->vertexZ.size(), c.z);
        EXPECT_EQ(leader->GetUsableVertexCount(), c.usable);
    }
}

TEST(LeaderDxf, FieldsStyleAndAnnotationHandle) {
    CDwgDatabase database;
    // The style must be in the database before the leader is parsed, because group 3 is resolved
    // to a handle during parsing. The lookup ignores case: "Standard" finds "STANDARD" at 0x27.
    auto style = std::make_unique<dwg::CDwgDimStyleTableRecord>();
    style->head.name = "STANDARD";
    style->ownHandle = CDwgDatabase::MakeHandle(0x27);
    database.AddObject(std::move(style));
    // These defaults differ from what the parse below expects, so a group the parser ignored could
    // not pass unnoticed.
    const CDwgLeader fresh;
    EXPECT_EQ(fresh.annotationHandle.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(fresh.arrowheadOn, 1);
    EXPECT_EQ(fresh.annotationType, 3);
    // Each coordinate group sets its own component: 212 and 232 come without a 222, and 230
    // without 210 or 220. The 340 value is hexadecimal, so "1F" is 0x1F.
    const auto* leader = dwg_test::ParseEntity<CDwgLeader>(database, "LEADER",
                                                           {{3, "Standard"},
                                                            {71, "2"},
                                                            {72, "1"},
                                                            {73, "0"},
                                                            {74, "1"},
                                                            {40, "2.5"},
                                                            {41, "8"},
                                                            {211, "1"},
                                                            {221, "0"},
                                                            {212, "0.5"},
                                                            {232, "0.25"},
                                                            {230, "-1"},
                                                            {340, "1F"}});
    EXPECT_EQ(leader->dimStyleHandle.ToUInt64(), 0x27u);
    // Of the values tried, only 71 = 1 turns the arrowhead on; 2 counts as off, not as any nonzero
    // value.
    EXPECT_EQ(leader->arrowheadOn, 0) << "71 = 2";
    EXPECT_EQ(leader->pathType, 1);
    EXPECT_EQ(leader->annotationType, 0);
    EXPECT_EQ(leader->hookLineDirection, 1);
    EXPECT_EQ(leader->boxHeight, 2.5);
    EXPECT_EQ(leader->boxWidth, 8.0);
    EXPECT_EQ(leader->xDirection.x, 1.0);
    EXPECT_EQ(leader->blockInsertionOffset.x, 0.5);
    EXPECT_EQ(leader->blockInsertionOffset.z, 0.25);
    EXPECT_EQ(leader->extrusion.z, -1.0);
    EXPECT_EQ(leader->annotationHandle.ToUInt64(), 0x1Fu);
    // A 340 from DXF changes the handle code to soft pointer, while a new leader, and one decoded
    // from the DWG record, has a hard pointer.
    EXPECT_EQ(leader->annotationHandle.GetCode(), dwg::HandleCodeSoftPointer);
    const auto* on = dwg_test::ParseEntity<CDwgLeader>(database, "LEADER", {{71, "1"}});
    EXPECT_EQ(on->arrowheadOn, 1);
}

void WriteTolerance(CDwgBitWriter& w) {
    // R13 and R14 put unnamedShort, the height and the dimension gap first; R2000 starts straight
    // with the insertion point.
    if (w.GetVersion() != DwgVersion::R2000) {
        w.WriteBitShort(7);
        w.WriteBitDouble(0.35);
        w.WriteBitDouble(0.09);
    }
    dwg_test::WriteBd3(w, 1.0, 2.0, 3.0);
    dwg_test::WriteBd3(w, 1.0, 0.0, 0.0);
    dwg_test::WriteBd3(w, 0.0, 0.0, -1.0);
    // The ^J here is two plain characters, a caret and a J. The DWG decoder must keep them as they
    // are, because only the DXF parser turns them into a line break.
    w.WriteText("{\\Fgdt;j}^J%%c0.1");
}

TEST(ToleranceDwg, VersionRowsAndTheTextAsStored) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        const bool old = version != DwgVersion::R2000;
        auto tolerance = dwg_test::DecodeEntityAs<CDwgTolerance>(
            dwg::DwgTypeTolerance, version, WriteTolerance,
            [](CDwgBitWriter& w) { dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x27); });
        ASSERT_NE(tolerance, nullptr);
        EXPECT_EQ(tolerance->unnamedShort, old ? 7 : 0);
        EXPECT_EQ(tolerance->height, old ? 0.35 : 0.0);
        EXPECT_EQ(tolerance->dimensionGap, old ? 0.09 : 0.0);
        EXPECT_EQ(tolerance->insertionPoint.y, 2.0);
        EXPECT_EQ(tolerance->xDirection.x, 1.0);
        EXPECT_EQ(tolerance->extrusion.z, -1.0);
        EXPECT_EQ(tolerance->frameText, "{\\Fgdt;j}^J%%c0.1");
        EXPECT_EQ(tolerance->dimStyleHandle.ToUInt64(), 0x27u);
    }
}

TEST(ToleranceDxf, LineBreaksOfTheTextAndThePoints) {
    CDwgDatabase database;
    // The parser turns ^J into a line feed and ^M into a carriage return, so "a^Jb^Mc" becomes
    // five characters. There is no group 3, yet the style handle already has its hard pointer
    // code.
    const auto* tolerance = dwg_test::ParseEntity<CDwgTolerance>(
        database, "TOLERANCE",
        {{1, "a^Jb^Mc"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "0"}, {21, "1"}, {220, "0.5"}});
    EXPECT_EQ(tolerance->frameText, "a\nb\rc");
    EXPECT_EQ(tolerance->insertionPoint.z, 3.0);
    EXPECT_EQ(tolerance->xDirection.y, 1.0);
    EXPECT_EQ(tolerance->extrusion.y, 0.5);
    EXPECT_EQ(tolerance->typeNumber, dwg::DwgTypeTolerance);
    EXPECT_EQ(tolerance->dimStyleHandle.GetCode(), dwg::HandleCodeHardPointer);
}

} // namespace
