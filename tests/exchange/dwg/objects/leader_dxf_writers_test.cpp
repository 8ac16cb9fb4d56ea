// The DXF writers of LEADER, TOLERANCE and MLINE: the groups written always and only when set,
// the style names, and what our reader takes back from them.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/objects/dim_style.h"
#include "exchange/dwg/objects/leaders.h"
#include "exchange/dwg/objects/multilines.h"
#include "tests/exchange/dwg/objects/dxf_writer_test_support.h"
#include "tests/exchange/dwg/objects/entity_record_support.h"

#include <gtest/gtest.h>

namespace {

using dwg::CDwgDatabase;
using namespace dwg_test;

// The writers get the name for group 3 by looking up dimStyleHandle in the entity's database, so a
// test must register the style here, under that same handle, before it writes the entity.
dwg::CDwgDimStyleTableRecord* AddDimStyle(CDwgDatabase& database, uint64_t handle,
                                          const std::string& name) {
    auto* style = AddWithHandle<dwg::CDwgDimStyleTableRecord>(database, handle);
    style->head.name = name;
    return style;
}

// The whole AcDbLeader list is compared in order, so this also proves what is left out: no 340
// without an annotation handle and no extrusion groups for the default direction. The values of 71
// and 73 come from the defaults, arrowhead on and annotation type 3.
TEST(LeaderDxfWriter, GroupsOfALeaderWithoutAnnotation) {
    CDwgDatabase database;
    AddDimStyle(database, 0x30, "dim style");
    auto* leader = AddWithHandle<dwg::CDwgLeader>(database, 0x40);
    leader->dimStyleHandle = Handle(0x30, dwg::HandleCodeHardPointer);
    leader->pathType = 1;
    leader->hookLineDirection = 1;
    leader->boxHeight = 2.5;
    leader->boxWidth = 10.0;
    // X and Z hold three values but Y only two, so just two vertices are complete. The writer must
    // take 76 and the points from that usable count, not from pointCount, which says 3; the X of
    // 7.0 is never written.
    leader->vertexX = {0.0, 5.0, 7.0};
    leader->vertexY = {0.0, 5.0};
    leader->vertexZ = {0.0, 0.0, 0.0};
    leader->pointCount = 3;
    const DxfGroups groups = Written(*leader, R14);
    EXPECT_EQ(Subclass(groups, "AcDbLeader"),
              (DxfGroups{{3, "DIM_STYLE"}, {71, "     1"}, {72, "     1"}, {73, "     3"},
                         {74, "     1"},   {40, "2.5"},    {41, "10.0"},   {76, "     2"},
                         {10, "0.0"},      {20, "0.0"},    {30, "0.0"},    {10, "5.0"},
                         {20, "5.0"},      {30, "0.0"},    {211, "1.0"},   {221, "0.0"},
                         {231, "0.0"},     {212, "0.0"},   {222, "0.0"},   {232, "0.0"}}));
    // R14 gets the name in upper case with the space turned into an underscore; R2000 gets it as
    // the style has it.
    EXPECT_EQ(First(Written(*leader, R2000), 3), "dim style");
}

TEST(LeaderDxfWriter, AnnotationExtrusionAndAMissingStyle) {
    CDwgDatabase database;
    auto* leader = AddWithHandle<dwg::CDwgLeader>(database, 0x40);
    // No object has handle 0x31, so there is no name to write and group 3 is left out. The
    // annotation 0x2A names no object either, but 340 carries the handle itself in hexadecimal and
    // needs no lookup.
    leader->dimStyleHandle = Handle(0x31, dwg::HandleCodeHardPointer);
    leader->annotationHandle = Handle(0x2A, dwg::HandleCodeHardPointer);
    leader->extrusion = {0.0, 0.0, -1.0};
    const DxfGroups groups = Written(*leader, R2000);
    EXPECT_FALSE(HasCode(groups, 3));
    EXPECT_EQ(First(groups, 76), "     0");
    EXPECT_FALSE(HasCode(groups, 10));
    EXPECT_EQ(First(groups, 340), "2A");
    EXPECT_EQ(Values(groups, 230), (std::vector<std::string>{"-1.0"}));
    EXPECT_EQ(First(groups, 211), "1.0");
}

TEST(LeaderDxfWriter, ReadsBackThroughOurReader) {
    CDwgDatabase database;
    auto* leader = AddWithHandle<dwg::CDwgLeader>(database, 0x40);
    // arrowheadOn and annotationType get values other than their defaults of 1 and 3, so a group
    // lost on the way shows up as a wrong field.
    leader->arrowheadOn = 0;
    leader->pathType = 1;
    leader->annotationType = 1;
    leader->vertexX = {1.0, 2.0};
    leader->vertexY = {3.0, 4.0};
    leader->vertexZ = {0.0, 0.5};
    leader->pointCount = 2;
    leader->annotationHandle = Handle(0x2A, dwg::HandleCodeHardPointer);
    leader->xDirection = {0.0, 1.0, 0.0};
    leader->blockInsertionOffset = {1.0, 2.0, 3.0};
    CDwgDatabase other;
    const auto* read = ParseInto<dwg::CDwgLeader>(other, WithoutHead(Written(*leader, R2000)));
    EXPECT_EQ(read->arrowheadOn, 0);
    EXPECT_EQ(read->pathType, 1);
    EXPECT_EQ(read->annotationType, 1);
    EXPECT_EQ(read->GetUsableVertexCount(), 2);
    EXPECT_EQ(read->vertexZ, (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(read->annotationHandle.ToUInt64(), 0x2Au);
    EXPECT_EQ(read->xDirection.y, 1.0);
    EXPECT_EQ(read->blockInsertionOffset.z, 3.0);
}

TEST(ToleranceDxfWriter, TextStyleAndExtrusion) {
    struct Case {
        std::string text;
        std::string styleName;
        std::string group1;
        std::string group3;
    };
    // A line feed is written as ^J and a carriage return as ^M, and the reader turns them back.
    // The style name goes out in upper case, but both spellings of Standard give "-", as does the
    // empty text. That text reads back empty, so "-" marks a group that was not written, not a
    // dash in the file.
    const std::vector<Case> cases = {
        {"{\\Fgdt;j}%%v0.1\nA", "Standard", "{\\Fgdt;j}%%v0.1^JA", "-"},
        {"a\r\nb", "iso", "a^M^Jb", "ISO"},
        {"", "STANDARD", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styleName);
        CDwgDatabase database;
        AddDimStyle(database, 0x30, c.styleName);
        auto* tolerance = AddWithHandle<dwg::CDwgTolerance>(database, 0x41);
        tolerance->dimStyleHandle = Handle(0x30, dwg::HandleCodeHardPointer);
        tolerance->frameText = c.text;
        tolerance->insertionPoint = {1.0, 2.0, 0.0};
        tolerance->xDirection = {1.0, 0.0, 0.0};
        const DxfGroups groups = Written(*tolerance, R13);
        EXPECT_EQ(First(groups, 1), c.group1);
        EXPECT_EQ(First(groups, 3), c.group3);
        EXPECT_FALSE(HasCode(groups, 210));
        EXPECT_EQ(Values(groups, 11), (std::vector<std::string>{"1.0"}));
        CDwgDatabase other;
        const auto* read = ParseInto<dwg::CDwgTolerance>(other, WithoutHead(groups));
        EXPECT_EQ(read->frameText, c.text);
        EXPECT_EQ(read->insertionPoint.y, 2.0);
    }
}

// The vertex gets a single line record that takes over both parameter lists; the caller owns the
// result and hands it on to AddVertex.
std::unique_ptr<dwg::CDwgMLineVertex> MLineVertex(double x, double y, std::vector<double> segments,
                                                  std::vector<double> areaFill) {
    auto vertex = std::make_unique<dwg::CDwgMLineVertex>();
    vertex->point = {x, y, 0.0};
    vertex->vertexDirection = {1.0, 0.0, 0.0};
    vertex->miterDirection = {0.0, 1.0, 0.0};
    auto line = std::make_unique<dwg::CDwgMLineParams>();
    line->segmentParameters = std::move(segments);
    line->areaFillParameters = std::move(areaFill);
    vertex->lines.Add(std::move(line));
    return vertex;
}

TEST(MLineDxfWriter, FlagsCountsAndTheStyle) {
    struct Case {
        int vertices;
        int16_t openClosed;
        std::string flags;
    };
    // Group 71 is a sum: 1 when there are vertices, plus 2 when the MLINE is closed. Four vertices
    // and closed give 1 + 2 = 3; no vertices and closed give 2.
    for (const Case& c : {Case{4, dwg::MLineClosed, "     3"}, Case{4, dwg::MLineOpen, "     1"},
                          Case{0, dwg::MLineClosed, "     2"}, Case{0, dwg::MLineOpen, "     0"}}) {
        dwg::CDwgMLine mline;
        mline.openClosed = c.openClosed;
        for (int i = 0; i < c.vertices; ++i) {
            mline.AddVertex(MLineVertex(i, 0.0, {0.0}, {}));
        }
        const DxfGroups groups = Written(mline, R14);
        EXPECT_EQ(First(groups, 71), c.flags);
        // Integers are right-aligned to six characters, so five spaces fit a one-digit count only.
        EXPECT_EQ(First(groups, 72), "     " + std::to_string(c.vertices));
        EXPECT_EQ(Values(groups, 11).size(), static_cast<size_t>(c.vertices));
        EXPECT_FALSE(HasCode(groups, 2));
        // Unlike LEADER and TOLERANCE, an MLINE writes its extrusion even when it is the default.
        EXPECT_EQ(First(groups, 230), "1.0");
    }
    CDwgDatabase database;
    auto* style = AddWithHandle<dwg::CDwgMLineStyle>(database, 0x18);
    style->name = "Double Line";
    auto* mline = AddWithHandle<dwg::CDwgMLine>(database, 0x50);
    mline->styleHandle = Handle(0x18, dwg::HandleCodeHardPointer);
    EXPECT_EQ(First(Written(*mline, R13), 2), "Double Line");
    // The handle now names no object, so the style name is dropped, while 340 still carries the
    // handle.
    mline->styleHandle = Handle(0x19, dwg::HandleCodeHardPointer);
    const DxfGroups missing = Written(*mline, R13);
    EXPECT_FALSE(HasCode(missing, 2));
    EXPECT_EQ(First(missing, 340), "19");
}

TEST(MLineDxfWriter, VertexParametersReadBack) {
    dwg::CDwgMLine mline;
    mline.linesInStyle = 1;
    mline.scale = 2.0;
    mline.AddVertex(MLineVertex(0.0, 0.0, {0.0, 5.0}, {}));
    mline.AddVertex(MLineVertex(10.0, 0.0, {0.5}, {1.0, 2.0}));
    const DxfGroups groups = Written(mline, R2000);
    // The first 11 of 0.0 opens vertex 0. Its point and two directions take three groups each,
    // offsets 0 to 8, so the line record starts at offset 9 with 74, followed by two 41 values and
    // the 75 at offset 12.
    const auto first = std::find(groups.begin(), groups.end(), DxfGroups::value_type{11, "0.0"});
    ASSERT_NE(first, groups.end());
    EXPECT_EQ(DxfGroups(first + 9, first + 13),
              (DxfGroups{{74, "     2"}, {41, "0.0"}, {41, "5.0"}, {75, "     0"}}));
    EXPECT_EQ(Values(groups, 75), (std::vector<std::string>{"     0", "     2"}));
    CDwgDatabase database;
    const auto* read = ParseInto<dwg::CDwgMLine>(database, WithoutHead(groups));
    ASSERT_EQ(read->GetVertexCount(), 2);
    EXPECT_EQ(read->scale, 2.0);
    EXPECT_EQ(read->GetVertex(1)->point.x, 10.0);
    EXPECT_EQ(read->GetVertex(0)->lines.GetAt(0)->segmentParameters,
              (std::vector<double>{0.0, 5.0}));
    // Both lists use group 41. The reader tells them apart by the count before them: the values
    // after 75 = 2 are area-fill parameters, those after 74 are segment parameters.
    EXPECT_EQ(read->GetVertex(1)->lines.GetAt(0)->areaFillParameters,
              (std::vector<double>{1.0, 2.0}));
}

} // namespace
