// MLINE with its vertices and parameter records from DWG and DXF, MLINESTYLE with its lines and
// renumbered flags, and the linetype index its DXF parser looks up.

#include "exchange/dwg/objects/multilines.h"

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/table_controls.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

using dwg::CDwgBitWriter;
using dwg::CDwgDatabase;
using dwg::CDwgMLine;
using dwg::CDwgMLineStyle;
using dwg::DwgVersion;
using dwg_test::DxfGroups;

namespace {

// The fields of an MLINE before its vertices.
void WriteMLineHeader(CDwgBitWriter& w, int16_t vertexCount, uint8_t lineCount) {
    w.WriteBitDouble(2.0);
    // One raw byte that the decoder reads as signed, so 0xFF becomes a justification of -1 and not
    // 255.
    w.WriteRawChar(0xFF);
    dwg_test::WriteBd3(w, 1.0, 2.0, 3.0);
    dwg_test::WriteBd3(w, 0.0, 0.0, 1.0);
    w.WriteBitShort(3);
    // The line count comes before the vertex count, the reverse of the parameter order. It holds
    // for all vertices, so a vertex record carries no line count of its own.
    w.WriteRawChar(lineCount);
    w.WriteBitShort(vertexCount);
}

// An MLINE of vertexCount vertices of lineCount lines; line k of each vertex has k + 1 segment
// parameters and one area-fill parameter.
void WriteMLine(CDwgBitWriter& w, int16_t vertexCount, uint8_t lineCount) {
    WriteMLineHeader(w, vertexCount, lineCount);
    for (int v = 0; v < vertexCount; ++v) {
        // Vertex v lies at (v, 2v, 0), so the last of three has y = 4; its direction and its miter
        // direction follow.
        dwg_test::WriteBd3(w, v, v * 2, 0.0);
        dwg_test::WriteBd3(w, 1.0, 0.0, 0.0);
        dwg_test::WriteBd3(w, 0.0, 1.0, 0.0);
        for (int k = 0; k < lineCount; ++k) {
            w.WriteBitShort(static_cast<int16_t>(k + 1));
            for (int s = 0; s <= k; ++s) {
                w.WriteBitDouble(s * 0.5);
            }
            w.WriteBitShort(1);
            w.WriteBitDouble(9.0);
        }
    }
}

void WriteStyleRef(CDwgBitWriter& w) {
    dwg_test::WriteRef(w, dwg::HandleCodeHardPointer, 0x18);
}

TEST(MLineDwg, VerticesWithTheirParameterRecords) {
    for (DwgVersion version : {DwgVersion::R13, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        auto mline = dwg_test::DecodeEntityAs<CDwgMLine>(
            dwg::DwgTypeMLine, version, [](CDwgBitWriter& w) { WriteMLine(w, 3, 2); },
            WriteStyleRef);
        ASSERT_NE(mline, nullptr);
        EXPECT_EQ(mline->scale, 2.0);
        EXPECT_EQ(mline->justification, -1) << "sign-extended";
        EXPECT_EQ(mline->basePoint.z, 3.0);
        EXPECT_EQ(mline->openClosed, 3);
        EXPECT_EQ(mline->linesInStyle, 2);
        // vertexCountRead is the number the record states, GetVertexCount the number of vertices
        // held. They agree here, but they are separate values. GetVertex gives null for an index
        // outside 0 to 2.
        EXPECT_EQ(mline->vertexCountRead, 3);
        ASSERT_EQ(mline->GetVertexCount(), 3);
        EXPECT_EQ(mline->GetVertex(3), nullptr);
        EXPECT_EQ(mline->GetVertex(-1), nullptr);
        const dwg::CDwgMLineVertex* last = mline->GetVertex(2);
        EXPECT_EQ(last->point.y, 4.0);
        EXPECT_EQ(last->miterDirection.y, 1.0);
        ASSERT_EQ(last->lines.GetCount(), 2);
        EXPECT_EQ(last->lines.GetAt(1)->segmentParameters, (std::vector<double>{0.0, 0.5}));
        EXPECT_EQ(last->lines.GetAt(1)->areaFillParameters, (std::vector<double>{9.0}));
        EXPECT_EQ(mline->styleHandle.ToUInt64(), 0x18u);
    }
}

TEST(MLineDwg, CountsBeyondTheRecordFail) {
    // An MLINE without vertices is valid and still decodes, so the failures below come from counts
    // too large for the data, not from unusual counts as such.
    auto none = dwg_test::DecodeEntityAs<CDwgMLine>(
        dwg::DwgTypeMLine, DwgVersion::R2000, [](CDwgBitWriter& w) { WriteMLine(w, 0, 1); },
        WriteStyleRef);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetVertexCount(), 0);
    auto vertices = dwg_test::DecodeEntityAs<CDwgMLine>(
        dwg::DwgTypeMLine, DwgVersion::R2000,
        [](CDwgBitWriter& w) { WriteMLineHeader(w, 30000, 1); }, WriteStyleRef);
    EXPECT_EQ(vertices, nullptr);
    auto parameters = dwg_test::DecodeEntityAs<CDwgMLine>(
        dwg::DwgTypeMLine, DwgVersion::R2000,
        [](CDwgBitWriter& w) {
            WriteMLineHeader(w, 1, 1);
            // Nine doubles fill the point and the two directions of the single vertex, which puts
            // the 30000 exactly where the decoder expects the segment parameter count of its first
            // line. With fewer doubles the test would fail at some other field.
            for (int i = 0; i < 9; ++i) {
                w.WriteBitDouble(0.0);
            }
            w.WriteBitShort(30000);
        },
        WriteStyleRef);
    EXPECT_EQ(parameters, nullptr);
}

// A database with the multiline style "STANDARD" (0x18).
struct MLineDatabase {
    // The style has to be registered before Parse runs, since group 2 is looked up by name during
    // parsing.
    MLineDatabase() {
        auto style = std::make_unique<CDwgMLineStyle>();
        style->name = "STANDARD";
        style->ownHandle = CDwgDatabase::MakeHandle(0x18);
        database.AddObject(std::move(style));
    }

    // The result is checked here, 0 for success and -1 for a refused object, so a test of bad
    // input must pass its expected value or it fails at this point.
    CDwgMLine* Parse(const DxfGroups& groups, int expected = 0) {
        dwg_test::DxfParseEnd end;
        auto* mline = dwg_test::ParseEntity<CDwgMLine>(database, "MLINE", groups, 2, &end);
        EXPECT_EQ(end.result, expected);
        return mline;
    }

    CDwgDatabase database;
};

TEST(MLineDxf, VerticesAndTheirParameters) {
    MLineDatabase fixture;
    const CDwgMLine* mline = fixture.Parse({
        {2, "Standard"}, {10, "1"}, {20, "2"},  {30, "3"}, {40, "20"}, {70, "1"}, {71, "3"},
        {72, "2"},       {73, "2"}, {210, "0"}, {11, "5"}, {21, "6"},  {31, "7"}, {12, "1"},
        {22, "0"},       {32, "0"}, {13, "0"},  {23, "1"}, {33, "0"},  {74, "2"}, {41, "0.5"},
        {41, "1.5"},     {75, "1"}, {41, "9"},  {74, "2"}, {41, "0"},  {41, "1"}, {75, "0"},
        {41, "2"},       {42, "8"}, {11, "15"}, {74, "0"},
    });
    EXPECT_EQ(mline->styleHandle.ToUInt64(), 0x18u);
    EXPECT_EQ(mline->styleHandle.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(mline->basePoint.y, 2.0);
    EXPECT_EQ(mline->scale, 20.0);
    EXPECT_EQ(mline->justification, 1);
    EXPECT_EQ(mline->openClosed, dwg::MLineClosed);
    EXPECT_EQ(mline->vertexCountRead, 2);
    EXPECT_EQ(mline->linesInStyle, 2);
    ASSERT_EQ(mline->GetVertexCount(), 2);
    const dwg::CDwgMLineVertex* first = mline->GetVertex(0);
    EXPECT_EQ(first->point.z, 7.0);
    EXPECT_EQ(first->vertexDirection.x, 1.0);
    EXPECT_EQ(first->miterDirection.y, 1.0);
    ASSERT_EQ(first->lines.GetCount(), 2);
    EXPECT_EQ(first->lines.GetAt(0)->segmentParameters, (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(first->lines.GetAt(0)->areaFillParameters, (std::vector<double>{9.0}));
    EXPECT_EQ(first->lines.GetAt(1)->segmentParameters, (std::vector<double>{0.0, 1.0, 2.0}))
        << "after 75 = 0 a 41 is another segment parameter";
    EXPECT_TRUE(first->lines.GetAt(1)->areaFillParameters.empty());
    EXPECT_EQ(mline->GetVertex(1)->point.x, 15.0);
    EXPECT_EQ(mline->GetVertex(1)->lines.GetCount(), 1);
    // Closed or open depends on the 2 in group 71: the 3 above is 1 + 2 and gives closed, 1 alone
    // gives open.
    EXPECT_EQ(fixture.Parse({{71, "1"}})->openClosed, dwg::MLineOpen);
    // The handle in 340 is taken as given; no object 0x2B exists in this database.
    EXPECT_EQ(fixture.Parse({{340, "2B"}})->styleHandle.ToUInt64(), 0x2Bu);
    const CDwgMLine fresh;
    EXPECT_EQ(fresh.scale, 0.0);
    EXPECT_EQ(fresh.openClosed, 0);
}

TEST(MLineDxf, GroupsBeforeTheRecordTheyBelongToFailTheObject) {
    // The first three cases have no 11 yet, so there is no vertex to fill or to add a line to. The
    // last two have a vertex but no 74, so there is no line for the 75 or 41. The parser must fail
    // rather than reach for a last element that does not exist.
    for (const DxfGroups& groups :
         {DxfGroups{{21, "1"}}, DxfGroups{{33, "1"}}, DxfGroups{{74, "1"}},
          DxfGroups{{11, "1"}, {75, "1"}}, DxfGroups{{11, "1"}, {41, "1"}}}) {
        SCOPED_TRACE(groups.back().first);
        MLineDatabase fixture;
        fixture.Parse(groups, -1);
    }
}

void WriteStyle(CDwgBitWriter& w) {
    w.WriteText("DOUBLE");
    w.WriteText("two lines");
    w.WriteBitShort(0x12);
    w.WriteBitShort(256);
    w.WriteBitDouble(std::numbers::pi / 2);
    w.WriteBitDouble(std::numbers::pi / 4);
    w.WriteRawChar(2);
    for (double offset : {0.5, -0.5}) {
        w.WriteBitDouble(offset);
        w.WriteBitShort(offset > 0 ? 1 : 5);
        w.WriteBitShort(offset > 0 ? 32767 : 0);
    }
}

TEST(MLineStyleDwg, LinesAndHandles) {
    for (DwgVersion version : {DwgVersion::R14, DwgVersion::R2000}) {
        SCOPED_TRACE(static_cast<int>(version));
        const auto data = dwg_test::ObjectData(
            dwg::DwgTypeMLineStyle, 0x18, version, WriteStyle,
            [](CDwgBitWriter& w) {
                // The handles are read in a fixed order: the parent, the one reactor, then a null
                // hard owner.
                dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x17);
                dwg_test::WriteRef(w, dwg::HandleCodeSoftPointer, 0x17);
                dwg_test::WriteRef(w, dwg::HandleCodeHardOwner, 0);
            },
            1);
        CDwgMLineStyle style;
        ASSERT_EQ(dwg_test::Decode(style, data, version), 0);
        EXPECT_EQ(style.name, "DOUBLE");
        EXPECT_EQ(style.GetRecordName(), "DOUBLE");
        EXPECT_EQ(style.description, "two lines");
        // Flags from DWG are kept as stored; only the DXF parser renumbers them.
        EXPECT_EQ(style.flags, 0x12);
        EXPECT_EQ(style.fillColour, 256);
        EXPECT_DOUBLE_EQ(style.endAngle, std::numbers::pi / 4);
        EXPECT_EQ(style.lineCount, 2);
        EXPECT_EQ(style.lineOffsets, (std::vector<double>{0.5, -0.5}));
        EXPECT_EQ(style.lineColours, (std::vector<int16_t>{1, 5}));
        EXPECT_EQ(style.lineLinetypes, (std::vector<int16_t>{32767, 0}));
        EXPECT_EQ(style.parentHandle.ToUInt64(), 0x17u);
        EXPECT_EQ(style.reactors.GetCount(), 1);
        EXPECT_EQ(style.GetOwnerHandle().ToUInt64(), 0x17u);
        EXPECT_EQ(style.classObjectFlag, dwg::ClassObjectNonGraphical);
    }
}

// A database with the LTYPE control and its entries CONTINUOUS (0x14), a handle that names no
// object (0x99) and DASHED (0x16).
struct LinetypeDatabase {
    LinetypeDatabase() {
        // The database takes ownership of the control, and the member keeps a plain pointer to it
        // that is valid only as long as the database is.
        control = static_cast<dwg::CDwgLinetypeControl*>(
            database.AddObject(std::make_unique<dwg::CDwgLinetypeControl>()));
        for (auto [name, handle] : {std::pair{"CONTINUOUS", 0x14}, std::pair{"DASHED", 0x16}}) {
            auto linetype = std::make_unique<dwg::CDwgLinetypeTableRecord>();
            linetype->head.name = name;
            linetype->ownHandle = CDwgDatabase::MakeHandle(static_cast<uint64_t>(handle));
            database.AddObject(std::move(linetype));
        }
        // The order of the entries fixes the indexes: CONTINUOUS is 0, the handle without an
        // object is 1 and DASHED is 2.
        for (uint64_t handle : {0x14, 0x99, 0x16}) {
            control->AddEntry(CDwgDatabase::MakeHandle(handle));
        }
    }

    CDwgDatabase database;
    dwg::CDwgLinetypeControl* control = nullptr;
};

TEST(LinetypeControl, IndexesOfNames) {
    LinetypeDatabase fixture;
    // The two reserved names and the entries match in any letter case. The lookup passes over
    // entry 1, which has no object, but still counts it, so "dashed" gives 2. An unknown or empty
    // name gives 32767, the same as ByLayer, so a caller cannot tell the two apart by the result.
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"ByLayer", 32767}, {"BYBLOCK", 32766}, {"CONTINUOUS", 0},
        {"dashed", 2},      {"HIDDEN", 32767},  {"", 32767},
    };
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(fixture.control->GetLinetypeIndex(name), index) << name;
    }
    EXPECT_EQ(dwg::CDwgLinetypeControl().GetLinetypeIndex("DASHED"), 32767) << "no entries";
}

TEST(MLineStyleDxf, FlagsColoursLinetypesAndParent) {
    struct Case {
        const char* value;
        int16_t flags;
    };
    // The parser swaps 1 with 2, 32 with 64 and 512 with 1024, so 3 and 96 come out unchanged
    // because both bits of a pair are set. The 4 is dropped, and 272 = 256 + 16 passes through.
    for (const Case c : {Case{"3", 3}, Case{"1024", 512}, Case{"512", 1024}, Case{"1", 2},
                         Case{"96", 96}, Case{"32", 64}, Case{"4", 0}, Case{"272", 272}}) {
        CDwgDatabase database;
        const auto* style = dwg_test::ParseInto<CDwgMLineStyle>(database, {{70, c.value}});
        EXPECT_EQ(style->flags, c.flags) << c.value;
    }
    LinetypeDatabase fixture;
    // Group 62 has two meanings by position: the one ahead of the first 49 is the fill colour, the
    // later ones are line colours. Each 6 is stored as an index from the linetype control: BYLAYER
    // gives 32767, Dashed gives 2, and the unknown HIDDEN falls back to 32767. Angles arrive in
    // degrees and are kept in radians, so 90 becomes pi / 2.
    const auto* style = dwg_test::ParseInto<CDwgMLineStyle>(fixture.database, {{5, "18"},
                                                                               {330, "17"},
                                                                               {2, "DOUBLE"},
                                                                               {3, "two lines"},
                                                                               {62, "256"},
                                                                               {51, "90"},
                                                                               {52, "45"},
                                                                               {71, "3"},
                                                                               {49, "0.5"},
                                                                               {62, "1"},
                                                                               {6, "BYLAYER"},
                                                                               {49, "0"},
                                                                               {62, "2"},
                                                                               {6, "Dashed"},
                                                                               {49, "-0.5"},
                                                                               {62, "3"},
                                                                               {6, "HIDDEN"}});
    EXPECT_EQ(style->name, "DOUBLE");
    EXPECT_EQ(style->description, "two lines");
    EXPECT_EQ(style->fillColour, 256);
    EXPECT_EQ(style->lineColours, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(style->lineOffsets, (std::vector<double>{0.5, 0.0, -0.5}));
    EXPECT_EQ(style->lineLinetypes, (std::vector<int16_t>{32767, 2, 32767}));
    EXPECT_EQ(style->lineCount, 3);
    EXPECT_DOUBLE_EQ(style->startAngle, std::numbers::pi / 2);
    EXPECT_EQ(style->parentHandle.ToUInt64(), 0x17u);
    EXPECT_EQ(style->parentHandle.GetCode(), dwg::HandleCodeSoftPointer);
    EXPECT_EQ(style->GetOwnerHandle().ToUInt64(), 0x17u);
    // Without a linetype control a group 6 adds nothing, not even a fallback index. The linetype
    // list can therefore be shorter than the number of lines, and code that walks the lines must
    // check its length.
    CDwgDatabase bare;
    const auto* dropped = dwg_test::ParseInto<CDwgMLineStyle>(bare, {{71, "1"}, {6, "CONTINUOUS"}});
    EXPECT_TRUE(dropped->lineLinetypes.empty()) << "no LTYPE control";
}

} // namespace
