// The objects only DXF carries: ACAD_TABLE with its cells, TABLESTYLE with its cell styles,
// MULTILEADER with its blocks, and the catch-all of unknown names.

#include "exchange/dwg/database/dwg_database.h"
#include "exchange/dwg/database/object_types.h"
#include "exchange/dwg/objects/dxf_object_factory.h"
#include "exchange/dwg/objects/dxf_only_objects.h"
#include "exchange/dwg/objects/table_records.h"
#include "tests/exchange/dwg/dxffile/dxf_groups_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dwg_test::DxfGroups;

// The object that the first group names, parsed from the groups that follow it up to the
// closing group 0 "EOF", as one of the database's.
template <typename T> struct Parsed {
    // Works on a copy of the groups, so the caller's list stays as it was. The factory picks the
    // class from the first group, and the object then parses itself from the same stream. Results
    // go into members, since a constructor has no return value and gtest's ASSERT macros can't be
    // used in it.
    Parsed(const DxfGroups& groups, dwg::CDwgDatabase* database = nullptr) {
        DxfGroups all = groups;
        // A parser stops at the group 0 of the next object. Without this closing group the stream
        // would run out inside the object, and the parse would give -1.
        all.emplace_back(0, "EOF");
        dwg_test::GroupStream stream(all);
        std::unique_ptr<dwg::CDwgObject> created = dwg::CreateDxfObject(stream.stream);
        // Only an EXPECT, so a wrong class also leaves `object` null; each test asserts on that
        // before it looks at fields.
        EXPECT_NE(dynamic_cast<T*>(created.get()), nullptr);
        // With a database the parse goes through it, so that defaults which depend on its records
        // can be set, such as the Standard text style. Without one the object reads its groups
        // alone.
        result = database != nullptr ? database->ParseDxfObject(*created, stream.stream)
                                     : created->ReadDxf(stream.stream);
        // Taken after the parse, while the stream still stands on the group that ended it. A
        // parser that read too far or stopped early would leave another text here.
        endGroup = stream.stream.Group().text;
        object.reset(dynamic_cast<T*>(created.release()));
    }

    // Null when the first group did not build a T.
    std::unique_ptr<T> object;
    // What the parse returned: 0 when it reached the next group 0, -1 when it failed.
    int result = 0;
    // "EOF" when the parser consumed its own groups and nothing beyond them.
    std::string endGroup;
};

// Groups 96 and 1 after the subclass marker belong to a class nobody reads, and must be passed
// over without ending the parse or upsetting the handle, reactors and extended data around them.
TEST(UnknownObject, KeepsOnlyTheCommonGroupsAndReadsToTheNextObject) {
    Parsed<dwg::CDwgUnknownObject> unknown({{0, "ACAD_EVALUATION_GRAPH"},
                                            {5, "2A"},
                                            {102, "{ACAD_REACTORS"},
                                            {330, "1C"},
                                            {102, "}"},
                                            {100, "AcDbEvalGraph"},
                                            {96, "7"},
                                            {1, "text"},
                                            {1001, "APP"},
                                            {1000, "value"}});
    ASSERT_NE(unknown.object, nullptr);
    EXPECT_EQ(unknown.result, 0);
    EXPECT_EQ(unknown.endGroup, "EOF");
    EXPECT_EQ(unknown.object->typeNumber, dwg::DwgTypeUnknown);
    EXPECT_EQ(unknown.object->classObjectFlag, dwg::ClassObjectOther);
    // Handles are hexadecimal text, so "2A" is 42.
    EXPECT_EQ(unknown.object->ownHandle.ToUInt64(), 0x2Au);
    // The 330 counts as a reactor because it stands between the 102 "{ACAD_REACTORS" and its
    // closing 102 "}".
    ASSERT_EQ(unknown.object->reactors.GetCount(), 1);
    EXPECT_EQ(unknown.object->reactors.GetAt(0)->ToUInt64(), 0x1Cu);
    EXPECT_EQ(unknown.object->GetXDataCount() > 0, true);
}

// This stream is built directly, without the closing "EOF" that Parsed adds, so the parser meets
// the end of input before a group 0 and has to report it.
TEST(UnknownObject, TheEndOfTheFileInsideFails) {
    dwg_test::GroupStream stream({{0, "THING"}, {5, "2A"}});
    dwg::CDwgUnknownObject object;
    EXPECT_EQ(object.ReadDxf(stream.stream), -1);
}

// Groups 91 and 92 occur again with other meanings, so position decides which one is a count.
TEST(AcadTable, RowAndColumnCountsComeFromTheFirst91AndThe92AfterTheMarker) {
    struct Case {
        const char* what;
        DxfGroups groups;
        int rows;
        int columns;
    };
    // In the first case the 92 of 7 comes before the marker and is ignored, the 2 after it counts,
    // and the later 9 does not replace it. In the third case the row count 4 is taken though no
    // "AcDbTable" ever comes, while the column count stays 0.
    const std::vector<Case> cases = {
        {"counts", {{92, "7"}, {100, "AcDbTable"}, {91, "3"}, {92, "2"}, {92, "9"}}, 3, 2},
        {"no counts", {{100, "AcDbTable"}}, 0, 0},
        {"92 before the marker only", {{92, "2"}, {91, "4"}, {100, "AcDbBlockReference"}}, 4, 0},
    };
    for (const Case& c : cases) {
        // The cases leave out the group 0, which has to come first because the factory chooses the
        // class by it.
        DxfGroups groups = {{0, "ACAD_TABLE"}};
        groups.insert(groups.end(), c.groups.begin(), c.groups.end());
        Parsed<dwg::CDwgTable> table(groups);
        ASSERT_NE(table.object, nullptr);
        EXPECT_EQ(table.result, 0) << c.what;
        EXPECT_EQ(table.object->rowCount, c.rows) << c.what;
        EXPECT_EQ(table.object->columnCount, c.columns) << c.what;
    }
}

// Each group 171 opens a new cell, and the groups after it go to that cell until the next 171. The
// 1 and 172 that come before the first 171 have no cell to go to, and must neither create one nor
// leak into the first.
TEST(AcadTable, CellsTakeTheirGroups) {
    Parsed<dwg::CDwgTable> table({{0, "ACAD_TABLE"},  {5, "40"},           {1, "before any cell"},
                                  {172, "9"},         {2, "*T1"},          {10, "1.5"},
                                  {20, "2.5"},        {342, "4F"},         {343, "50"},
                                  {100, "AcDbTable"}, {91, "2"},           {92, "1"},
                                  {141, "5.0"},       {141, "6.0"},        {142, "20.0"},
                                  {171, "1"},         {172, "4"},          {140, "2.7"},
                                  {170, "5"},         {1, "A^ B"},         {91, "3"},
                                  {171, "2"},         {140, "2.7"},        {145, "0.5"},
                                  {64, "3"},          {301, "CELL_VALUE"}, {91, "Inside"},
                                  {310, "00FF"}});
    ASSERT_NE(table.object, nullptr);
    const dwg::CDwgTable& t = *table.object;
    EXPECT_EQ(t.blockName, "*T1");
    EXPECT_EQ(t.insertionX, 1.5);
    EXPECT_EQ(t.insertionY, 2.5);
    EXPECT_EQ(t.tableStyleRef.ToUInt64(), 0x4Fu);
    // Table references carry the plain handle code, unlike those of a multileader, which are hard
    // pointers.
    EXPECT_EQ(t.tableStyleRef.GetCode(), dwg::HandleCodePlain);
    EXPECT_EQ(t.blockRecordRef.ToUInt64(), 0x50u);
    // Repeated 141 groups add up in file order, one height for each of the two rows; 142 does the
    // same for the column widths.
    EXPECT_EQ(t.rowHeights, (std::vector<double>{5.0, 6.0}));
    EXPECT_EQ(t.columnWidths, (std::vector<double>{20.0}));
    // Two groups 171 give two cells, though "before any cell" came earlier with a text of its own.
    ASSERT_EQ(t.cells.size(), 2u);
    const dwg::CDwgTableCell& first = *t.cells[0];
    EXPECT_EQ(first.cellType, 1);
    EXPECT_EQ(first.cellFlag, 4);
    EXPECT_EQ(first.alignment, 5);
    // DXF writes a caret as a caret and a space, so "A^ B" is read back as "A^B".
    EXPECT_EQ(first.text, "A^B");
    EXPECT_EQ(first.overrideFlag, 1);
    const dwg::CDwgTableCell& second = *t.cells[1];
    EXPECT_EQ(second.cellType, 2);
    // The second cell has no group 170. It gets the default 2, and the 5 of the cell before it
    // does not carry over.
    EXPECT_EQ(second.alignment, 2);
    EXPECT_EQ(second.rotation, 0.5);
    EXPECT_EQ(second.colour, 3);
    // Once 301 "CELL_VALUE" has opened the value, a 91 holds the value's text and no longer a
    // number of the cell. That is why the override flag below stays 0.
    EXPECT_EQ(second.text, "Inside");
    EXPECT_EQ(second.overrideFlag, 0);
}

// Files of 2007 and later: a cell whose value holds its text only in group 302 keeps it; a
// cell with its own group 1 keeps that, and a 302 outside a value is no text.
TEST(AcadTable, ACellValuesFormattedStringIsTheTextOfACellWithoutOne) {
    // The three cells differ in where their 302 stands: in a value without other text, in a value
    // after a group 1, and with no value open. Group 304 "ACVALUE_END" closes a value, so the
    // third cell's 302 can't be taken for part of the second one's.
    Parsed<dwg::CDwgTable> table({{0, "ACAD_TABLE"},
                                  {100, "AcDbTable"},
                                  {91, "1"},
                                  {92, "3"},
                                  {171, "1"},
                                  {301, "CELL_VALUE"},
                                  {93, "6"},
                                  {90, "4"},
                                  {300, ""},
                                  {302, "Only^ here"},
                                  {304, "ACVALUE_END"},
                                  {171, "1"},
                                  {1, "Own text"},
                                  {301, "CELL_VALUE"},
                                  {90, "4"},
                                  {302, "Formatted"},
                                  {304, "ACVALUE_END"},
                                  {171, "1"},
                                  {302, "No value"}});
    ASSERT_NE(table.object, nullptr);
    ASSERT_EQ(table.object->cells.size(), 3u);
    // The empty group 300 and the numbers in 93 and 90 do not become the text, and the caret
    // escape is decoded here just as it is in a group 1.
    EXPECT_EQ(table.object->cells[0]->text, "Only^here");
    // The 302 comes after the cell's own text and must not overwrite it.
    EXPECT_EQ(table.object->cells[1]->text, "Own text");
    EXPECT_EQ(table.object->cells[2]->text, "");
}

TEST(AcadTable, LongCellTextsJoinTheirChunksAndLeaveTheBlockNameAlone) {
    // Chunks come in groups 2 or 3 and end with the cell's group 1; chunks that no group 1
    // ends stay with their cell.
    Parsed<dwg::CDwgTable> table({{0, "ACAD_TABLE"},
                                  {2, "*T1"},
                                  {100, "AcDbTable"},
                                  {171, "1"},
                                  {2, "abc"},
                                  {3, "de^ f"},
                                  {1, "ghi"},
                                  {171, "1"},
                                  {3, "lost"},
                                  {171, "1"},
                                  {1, "x"}});
    ASSERT_NE(table.object, nullptr);
    const dwg::CDwgTable& t = *table.object;
    // Group 2 is the block name only before the first cell. Inside a cell it is a text chunk, so
    // "abc" must not replace "*T1".
    EXPECT_EQ(t.blockName, "*T1");
    ASSERT_EQ(t.cells.size(), 3u);
    // "abc", "de^ f" and "ghi" are joined in file order, with the caret escape decoded on the way.
    EXPECT_EQ(t.cells[0]->text, "abcde^fghi");
    // No group 1 follows "lost", so it never becomes a text. The next 171 also drops it from the
    // pending chunks, or the third cell would read "lostx".
    EXPECT_EQ(t.cells[1]->text, "");
    EXPECT_EQ(t.cells[2]->text, "x");
}

TEST(TableStyle, MarginsAndCellStyles) {
    // A style without margin groups keeps the margins its constructor gave it, 0.06 each.
    Parsed<dwg::CDwgTableStyle> defaults({{0, "TABLESTYLE"}, {5, "4F"}, {3, "Standard"}});
    ASSERT_NE(defaults.object, nullptr);
    EXPECT_EQ(defaults.object->horizontalMargin, 0.06);
    EXPECT_EQ(defaults.object->verticalMargin, 0.06);
    EXPECT_EQ(defaults.object->description, "Standard");

    // Each group 7 opens a cell style and names its text style. The 140 of 9.0 comes before the
    // first one, so it belongs to no cell style and is dropped, while 40 and 70 are read as values
    // of the table style itself.
    Parsed<dwg::CDwgTableStyle> style({{0, "TABLESTYLE"},
                                       {40, "0.5"},
                                       {70, "1"},
                                       {140, "9.0"},
                                       {7, "Standard"},
                                       {140, "0.18"},
                                       {170, "5"},
                                       {63, "7"},
                                       {274, "-2"},
                                       {289, "1"},
                                       {69, "4"},
                                       {7, "Title"},
                                       {140, "0.25"}});
    ASSERT_NE(style.object, nullptr);
    const dwg::CDwgTableStyle& s = *style.object;
    EXPECT_EQ(s.horizontalMargin, 0.5);
    // Group 40 sets the horizontal margin alone; the vertical one keeps its default.
    EXPECT_EQ(s.verticalMargin, 0.06);
    EXPECT_EQ(s.flowDirection, 1);
    // Two groups 7 give two cell styles; the early 140 has not made a third.
    ASSERT_EQ(s.cellStyles.size(), 2u);
    EXPECT_EQ(s.cellStyles[0]->textStyleName, "Standard");
    EXPECT_EQ(s.cellStyles[0]->textHeight, 0.18);
    EXPECT_EQ(s.cellStyles[0]->alignment, 5);
    EXPECT_EQ(s.cellStyles[0]->fillColour, 7);
    // The group code selects the border: 274 goes to slot 0 of the lineweights, while 289 and 69
    // go to slot 5 of the visibilities and colours.
    EXPECT_EQ(s.cellStyles[0]->borderLineweights[0], -2);
    EXPECT_EQ(s.cellStyles[0]->borderVisibility[5], 1);
    EXPECT_EQ(s.cellStyles[0]->borderColours[5], 4);
    // The 0.25 after "Title" goes to the second style only, as the first still holds 0.18 above.
    EXPECT_EQ(s.cellStyles[1]->textHeight, 0.25);
}

// The same code means different things by block. Group 10 is ignored at the top level, is the
// context's position in CONTEXT_DATA, the landing point in LEADER and a vertex in LEADER_LINE.
// Group 304 is the text unless its value opens a leader line. The second 301 "}" closes nothing
// and has to be harmless.
TEST(MultiLeader, GroupsCountOnlyInsideTheirBlocks) {
    Parsed<dwg::CDwgMultiLeader> leader({{0, "MULTILEADER"},
                                         {10, "99"},
                                         {90, "7"},
                                         {342, "2B"},
                                         {300, "CONTEXT_DATA{"},
                                         {40, "2.0"},
                                         {10, "1"},
                                         {20, "2"},
                                         {340, "11"},
                                         {304, "Note"},
                                         {302, "LEADER{"},
                                         {10, "3"},
                                         {20, "4"},
                                         {10, "5"},
                                         {20, "6"},
                                         {41, "8.0"},
                                         {304, "LEADER_LINE{"},
                                         {10, "7"},
                                         {20, "8"},
                                         {30, "0"},
                                         {10, "9"},
                                         {20, "10"},
                                         {30, "0"},
                                         {305, "}"},
                                         {303, "}"},
                                         {301, "}"},
                                         {301, "}"},
                                         {174, "2"},
                                         {91, "5"}});
    ASSERT_NE(leader.object, nullptr);
    EXPECT_EQ(leader.result, 0);
    const dwg::CDwgMultiLeader& m = *leader.object;
    EXPECT_EQ(m.topValue90, 7);
    // This 91 comes after the blocks and the surplus 301, so it shows that the parser is back at
    // the top level.
    EXPECT_EQ(m.leaderLineColour, 5);
    EXPECT_EQ(m.arrowBlockRef.ToUInt64(), 0x2Bu);
    EXPECT_EQ(m.arrowBlockRef.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(m.contextScale, 2.0);
    // The 10 of 99 before the context has left no trace, and neither have the points of the leader
    // and its line.
    EXPECT_EQ(m.contextX, 1.0);
    EXPECT_EQ(m.contextY, 2.0);
    EXPECT_EQ(m.textStyleRef.ToUInt64(), 0x11u);
    EXPECT_EQ(m.textContents, "Note");
    ASSERT_EQ(m.leaders.size(), 1u);
    // A leader with two points keeps the later one: (3, 4) is replaced by (5, 6).
    EXPECT_EQ(m.leaders[0].landingX, 5.0);
    EXPECT_EQ(m.leaders[0].landingY, 6.0);
    // Group 41 is the text height only directly in the context. The 8.0 stands inside the leader,
    // so the height stays 0.
    EXPECT_EQ(m.textHeight, 0.0);
    ASSERT_EQ(m.leaders[0].lines.size(), 1u);
    // Each 10 starts a vertex and the following 20 completes it, so x and y stay parallel.
    EXPECT_EQ(m.leaders[0].lines[0].x, (std::vector<double>{7.0, 9.0}));
    EXPECT_EQ(m.leaders[0].lines[0].y, (std::vector<double>{8.0, 10.0}));
    EXPECT_EQ(m.value174, 2);
}

// Every leader and leader line keeps its own landing point, dogleg and vertices; a leader line
// outside a leader and blocks nested past the bound are passed over without losing the
// blocks around them.
TEST(MultiLeader, LeadersAndTheirLinesStayApart) {
    // The first leader line stands directly in the context, with no leader to hold it, so its
    // vertex 99 must vanish and its closing 305 must not end the context. The second leader is
    // left open here; the loops below nest blocks inside it.
    DxfGroups groups = {{0, "MULTILEADER"},
                        {300, "CONTEXT_DATA{"},
                        {41, "2.5"},
                        {45, "1.5"},
                        {140, "4.0"},
                        {171, "3"},
                        {304, "A\\PB"},
                        {304, "LEADER_LINE{"},
                        {10, "99"},
                        {305, "}"},
                        {302, "LEADER{"},
                        {10, "1"},
                        {20, "2"},
                        {11, "1"},
                        {21, "0"},
                        {40, "8.0"},
                        {304, "LEADER_LINE{"},
                        {10, "3"},
                        {20, "4"},
                        {305, "}"},
                        {304, "LEADER_LINE{"},
                        {10, "5"},
                        {20, "6"},
                        {10, "7"},
                        {20, "8"},
                        {305, "}"},
                        {303, "}"},
                        {302, "LEADER{"},
                        {10, "-1"},
                        {20, "-2"}};
    // Opens four blocks more than the bound allows, inside the second leader, so that some of them
    // can only be passed over.
    for (size_t depth = 0; depth < dwg::CDwgMultiLeader::DeepestBlockNesting + 4; ++depth) {
        groups.emplace_back(302, "LEADER{");
    }
    // Lies in the innermost block, past the bound, and so must reach no leader.
    groups.emplace_back(10, "77");
    // As many closings as openings. Blocks past the bound still have to be counted, or their
    // closings would end the second leader too soon and the 40 that follows would miss it.
    for (size_t depth = 0; depth < dwg::CDwgMultiLeader::DeepestBlockNesting + 4; ++depth) {
        groups.emplace_back(303, "}");
    }
    // Back in the second leader, 40 is its dogleg length. After its 303 the 12 and 22 belong to
    // the context again, as the text position.
    groups.insert(groups.end(), {{40, "3.0"}, {303, "}"}, {12, "9"}, {22, "10"}, {301, "}"}});
    Parsed<dwg::CDwgMultiLeader> leader(groups);
    ASSERT_NE(leader.object, nullptr);
    EXPECT_EQ(leader.result, 0);
    const dwg::CDwgMultiLeader& m = *leader.object;
    EXPECT_EQ(m.textHeight, 2.5);
    EXPECT_EQ(m.lineSpacingFactor, 1.5);
    EXPECT_EQ(m.arrowheadSize, 4.0);
    EXPECT_EQ(m.textAttachment, 3);
    // The 304 "LEADER_LINE{" outside a leader opens a block and is not taken as text, so the
    // contents stay as they were read.
    EXPECT_EQ(m.textContents, "A\\PB");
    EXPECT_EQ(m.textX, 9.0);
    EXPECT_EQ(m.textY, 10.0);
    // Not an exact count, because nested blocks within the bound may be kept as leaders too. Only
    // the first two have known contents.
    ASSERT_GE(m.leaders.size(), 2u);
    const dwg::DwgMultiLeaderRoot& first = m.leaders[0];
    EXPECT_EQ(first.landingX, 1.0);
    EXPECT_EQ(first.landingY, 2.0);
    EXPECT_EQ(first.doglegDirectionX, 1.0);
    // Inside a leader group 40 is the dogleg length; directly in the context it would be the
    // scale.
    EXPECT_EQ(first.doglegLength, 8.0);
    ASSERT_EQ(first.lines.size(), 2u);
    EXPECT_EQ(first.lines[0].x, std::vector<double>{3.0});
    // The second line starts its own vertex list, so the 3 of the first line is not in it.
    EXPECT_EQ(first.lines[1].x, (std::vector<double>{5.0, 7.0}));
    EXPECT_EQ(first.lines[1].y, (std::vector<double>{6.0, 8.0}));
    const dwg::DwgMultiLeaderRoot& second = m.leaders[1];
    EXPECT_EQ(second.landingX, -1.0);
    // Holds only if the parser came back to this leader after the deep nesting.
    EXPECT_EQ(second.doglegLength, 3.0);
    EXPECT_TRUE(second.lines.empty());
    // 77 comes from the block nested too deep and 99 from the line outside a leader.
    for (const dwg::DwgMultiLeaderRoot& root : m.leaders) {
        EXPECT_NE(root.landingX, 77.0);
        EXPECT_NE(root.landingX, 99.0);
    }
}

// A file cannot make one multileader hold more vertices than the bound.
TEST(MultiLeader, VerticesStopAtTheBound) {
    DxfGroups groups = {
        {0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}};
    // The <= writes one vertex more than the bound, the smallest input that reaches it.
    for (size_t i = 0; i <= dwg::CDwgMultiLeader::MostVertices; ++i) {
        groups.emplace_back(10, "1");
        groups.emplace_back(20, "2");
    }
    groups.insert(groups.end(), {{305, "}"}, {303, "}"}, {301, "}"}});
    Parsed<dwg::CDwgMultiLeader> leader(groups);
    ASSERT_NE(leader.object, nullptr);
    ASSERT_EQ(leader.object->leaders.size(), 1u);
    ASSERT_EQ(leader.object->leaders[0].lines.size(), 1u);
    EXPECT_EQ(leader.object->leaders[0].lines[0].x.size(), dwg::CDwgMultiLeader::MostVertices);
    // The y of the refused vertex has to be dropped along with its x, or the two lists would
    // differ in length.
    EXPECT_EQ(leader.object->leaders[0].lines[0].y.size(), dwg::CDwgMultiLeader::MostVertices);
}

// No group 340 names a text style here, so the reference has to come from the database's record
// called "Standard".
TEST(MultiLeader, TheTextStyleStartsAsStandard) {
    dwg::CDwgDatabase database;
    auto* standard = static_cast<dwg::CDwgTextStyleTableRecord*>(
        database.AddObject(std::make_unique<dwg::CDwgTextStyleTableRecord>()));
    // Name and handle are set before InsertSorted, which files the record by its handle.
    standard->head.name = "Standard";
    standard->ownHandle = dwg::CDwgDatabase::MakeHandle(0x11);
    database.InsertSorted(standard);
    // Neither group stands in a context: the 301 closes nothing, and the 40 must not become the
    // context scale, which stays at 1.0.
    Parsed<dwg::CDwgMultiLeader> leader({{0, "MULTILEADER"}, {301, "}"}, {40, "3.0"}}, &database);
    ASSERT_NE(leader.object, nullptr);
    EXPECT_EQ(leader.result, 0);
    EXPECT_EQ(leader.object->textStyleRef.ToUInt64(), 0x11u);
    // The default has the same handle code as a reference read from a file.
    EXPECT_EQ(leader.object->textStyleRef.GetCode(), dwg::HandleCodeHardPointer);
    EXPECT_EQ(leader.object->contextScale, 1.0);
}

} // namespace
