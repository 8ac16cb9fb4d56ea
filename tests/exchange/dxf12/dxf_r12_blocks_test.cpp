/*
 * Checks what an import makes of BLOCK definitions and of the INSERT and DIMENSION entities that
 * refer to them. Block, Insert and Concat build plain lists of groups; Read wraps them in a BLOCKS
 * and an ENTITIES section, imports the text and returns the resulting records as readable lines,
 * compared in the order they were drawn. Tests of nesting and size limits expect an error code
 * instead, and no live element left behind. The last tests import files from the test data folder
 * and compare the elements with numbers from an expectation file or with lines written out in the
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/exchange/dxf12/dxf_import_test_support.h"
#include "tests/support/test_paths.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

// A block from BLOCK to ENDBLK, its entities in between. The point in baseX and baseY is the one
// that lands on the insertion point of a reference. The name must stay the third group, because
// the test of self-inserting blocks reads it back as blocks[2].
Groups Block(const std::string& name, const std::string& baseX, const std::string& baseY,
             const Groups& entities) {
    Groups groups = {{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, baseX}, {20, baseY}};
    groups.insert(groups.end(), entities.begin(), entities.end());
    groups.push_back({0, "ENDBLK"});
    groups.push_back({8, "0"});
    return groups;
}

// A reference to a block. Position, scales (41), angle (50), array counts and extended data go in
// through more; whatever is left out falls to the reader's defaults, as in Insert("OUTER", {}),
// which lands at the origin unscaled.
Groups Insert(const std::string& name, const Groups& more) {
    Groups groups = {{0, "INSERT"}, {8, "0"}, {2, name}};
    groups.insert(groups.end(), more.begin(), more.end());
    return groups;
}

// Joins lists into one flat list, so that several blocks fit into one BLOCKS section and extra
// groups can follow those of an entity.
Groups Concat(std::vector<Groups> parts) {
    Groups all;
    for (const Groups& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Runs from (1,1) to (3,1) in colour 0, "by block". In a block with base point (1,1) it starts
// exactly at the insertion point and is 2 long.
const Groups Line = {{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "1"}, {20, "1"}, {11, "3"}, {21, "1"}};
// Radius 2 about the origin with a colour of its own, so its centre shows the placement and its
// radii show the scales.
const Groups Circle = {{0, "CIRCLE"}, {8, "0"}, {62, "5"}, {10, "0"}, {20, "0"}, {40, "2"}};

class DxfBlockTest : public DxfImportTest {
protected:
    // Imports one file of blocks and entities and checks the result code before returning the
    // lines of that import. The check is an EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value. Callers expecting an error ignore the lines and count the
    // live elements.
    std::vector<std::string> Read(const Groups& blocks, const Groups& entities,
                                  int16_t result = DxfReadDone) {
        EXPECT_EQ(Import(DxfText({Section("BLOCKS", blocks), Section("ENTITIES", entities)})),
                  result);
        return Imported();
    }
};

// The order is base point, scale, turn, shift: (3,1) less the base (1,1) is (2,0), doubled in x
// (4,0), turned by 90 degrees (0,4), and moved by (10,10) it ends at (10,14).
TEST_F(DxfBlockTest, InsertPlacesScaledTurnedCopies) {
    EXPECT_EQ(Read(Block("B", "1", "1", Line),
                   Insert("B", {{62, "3"}, {10, "10"}, {20, "10"}, {41, "2"}, {50, "90"}})),
              (std::vector<std::string>{"line pen=4 layer=0 lt=0 pitch=0 (10,10)-(10,14)", "sep"}));
}

// OUTER refers to INNER before INNER is defined, so a name must be found whatever the order of the
// blocks. The radius 2 becomes 4 in x and stays 2 in y, as 42 is absent; the centre goes from
// (0,0) to (5,0) and then to (105,50).
TEST_F(DxfBlockTest, NestedInsertOfALaterBlockWithUnevenScaleMakesAnEllipse) {
    std::vector<std::string> lines =
        Read(Concat({Block("OUTER", "0", "0", Insert("INNER", {{10, "5"}, {20, "0"}, {41, "2"}})),
                     Block("INNER", "0", "0", Circle)}),
             Insert("OUTER", {{10, "100"}, {20, "50"}}));
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "arc pen=5 layer=0 lt=0 pitch=0 c=(105,50) r=(4,2) start=0 sweep=360 rot=0", "sep"}));
}

// Mirroring in x takes the arc's start from (2,0) to (-2,0), which is 180 degrees, and leaves its
// end at (0,2), 90 degrees. The quarter therefore runs clockwise, with a sweep of -90.
TEST_F(DxfBlockTest, MirroredInsertTurnsArcsTheOtherWay) {
    Groups arc = {{0, "ARC"}, {8, "0"},  {62, "5"}, {10, "0"},
                  {20, "0"},  {40, "2"}, {50, "0"}, {51, "90"}};
    EXPECT_EQ(
        Read(Block("A", "0", "0", arc), Insert("A", {{10, "0"}, {20, "0"}, {41, "-1"}})),
        (std::vector<std::string>{
            "arc pen=5 layer=0 lt=0 pitch=0 c=(0,0) r=(2,2) start=180 sweep=-90 rot=0", "sep"}));
}

// Groups 70 and 71 give 3 columns and 2 rows, 44 and 45 their spacings 10 and 5. Columns run
// first: lines[2] is the last copy of the first row and lines[5] the last of the second. One
// separator closes the whole array, hence 7 lines.
TEST_F(DxfBlockTest, MultipleInsertGivesRowsTimesColumnsCopies) {
    std::vector<std::string> lines =
        Read(Block("B", "1", "1", Line),
             Insert("B", {{10, "0"}, {20, "0"}, {70, "3"}, {71, "2"}, {44, "10"}, {45, "5"}}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "line pen=4 layer=0 lt=0 pitch=0 (0,0)-(2,0)");
    EXPECT_EQ(lines[2], "line pen=4 layer=0 lt=0 pitch=0 (20,0)-(22,0)");
    EXPECT_EQ(lines[5], "line pen=4 layer=0 lt=0 pitch=0 (20,5)-(22,5)");
    EXPECT_EQ(lines[6], "sep");
}

// The unknown name leaves neither an element nor a separator, and the ATTRIB after it is still
// read. Its text stands at its own point (1,2), not relative to a block.
TEST_F(DxfBlockTest, InsertOfAnUnknownBlockAddsNothingAndAttributesStayTexts) {
    EXPECT_EQ(Read(Block("B", "0", "0", Line), Concat({Insert("NONE", {{66, "1"}}),
                                                       {{0, "ATTRIB"},
                                                        {8, "0"},
                                                        {10, "1"},
                                                        {20, "2"},
                                                        {40, "2"},
                                                        {1, "V"},
                                                        {2, "T"},
                                                        {0, "SEQEND"}}})),
              (std::vector<std::string>{
                  "text pen=1 layer=0 flags=0 (1,2) w=2 h=2 sp=0 dir=0 slant=0 \"Ｖ\"", "sep"}));
}

// Colour "by block" inside a block is pen 4 in every copy; the auxiliary colour 13 takes the
// INSERT's colour.
TEST_F(DxfBlockTest, ByBlockColoursArePenFourAndTheAuxiliaryColourTakesTheInserts) {
    // With the direct mapping, "by block" and the own colour 4 both give pen 4. The older mapping
    // tells them apart: colour 4 becomes pen 5 there, while "by block" stays pen 4.
    struct Case {
        const char* name;
        const char* color;
        bool compatMapping;
        const char* line;
    };
    // The INSERT has colour 3 and the compatibility pen of colour 3 is 1.
    const Case cases[] = {
        {"by block", "0", false, "line pen=4 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
        {"auxiliary colour", "13", false, "line pen=3 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
        {"own colour", "4", false, "line pen=4 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
        {"by block, older mapping", "0", true, "line pen=4 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
        {"auxiliary colour, older mapping", "13", true,
         "line pen=1 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
        {"own colour, older mapping", "4", true, "line pen=5 layer=0 lt=0 pitch=0 (10,10)-(12,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups line = {{0, "LINE"}, {8, "0"},  {62, c.color}, {10, "1"},
                       {20, "1"},   {11, "3"}, {21, "1"}};
        Groups insert = Insert("B", {{62, "3"}, {10, "10"}, {20, "10"}});
        DxfReadOptions options;
        options.compatMapping = c.compatMapping;
        ASSERT_EQ(Import(DxfText({Section("BLOCKS", Block("B", "1", "1", line)),
                                  Section("ENTITIES", insert)}),
                         options),
                  DxfReadDone);
        EXPECT_EQ(Imported(), (std::vector<std::string>{c.line, "sep"}));
    }
}

// The solid's third and fourth corners coincide, so it comes out as the three edges of a triangle.
// Placed at (20,10), its corner x = 1 lands at 21 when plain and at 19 when mirrored about the
// insertion point; y stays the same.
TEST_F(DxfBlockTest, ExtendedDataOnAReferenceInsideABlockMirrorsItsSolids) {
    const Groups solid = {{0, "SOLID"}, {8, "0"},  {10, "1"}, {20, "0"}, {11, "3"},
                          {21, "0"},    {12, "1"}, {22, "2"}, {13, "1"}, {23, "2"}};
    // These groups must come last in the reference: in DXF, extended data follows an entity's
    // ordinary groups and starts with the application name in 1001.
    const Groups extendedData = {{1001, "APP"}, {1000, "M"}};
    struct Case {
        const char* name;
        Groups blocks;
        Groups entities;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> mirrored = {"line pen=1 layer=0 lt=0 pitch=0 (19,10)-(17,10)",
                                               "line pen=1 layer=0 lt=0 pitch=0 (17,10)-(19,12)",
                                               "line pen=1 layer=0 lt=0 pitch=0 (19,12)-(19,10)",
                                               "sep"};
    const std::vector<std::string> plain = {"line pen=1 layer=0 lt=0 pitch=0 (21,10)-(23,10)",
                                            "line pen=1 layer=0 lt=0 pitch=0 (23,10)-(21,12)",
                                            "line pen=1 layer=0 lt=0 pitch=0 (21,12)-(21,10)",
                                            "sep"};
    // The mark counts on a reference inside a block and carries down to unmarked references below
    // it. The same mark on a reference in the ENTITIES section changes nothing. OUTER is inserted
    // without a position, so the coordinates come from the inner reference alone.
    const std::vector<Case> cases = {
        {"marked reference inside a block",
         Concat({Block("OUTER", "0", "0",
                       Insert("INNER", Concat({{{10, "20"}, {20, "10"}}, extendedData}))),
                 Block("INNER", "0", "0", solid)}),
         Insert("OUTER", {}), mirrored},
        {"and deeper inside it",
         Concat({Block("OUTER", "0", "0",
                       Insert("MIDDLE", Concat({{{10, "20"}, {20, "10"}}, extendedData}))),
                 Block("MIDDLE", "0", "0", Insert("INNER", {})), Block("INNER", "0", "0", solid)}),
         Insert("OUTER", {}), mirrored},
        {"unmarked reference",
         Concat({Block("OUTER", "0", "0", Insert("INNER", {{10, "20"}, {20, "10"}})),
                 Block("INNER", "0", "0", solid)}),
         Insert("OUTER", {}), plain},
        {"marked reference in the drawing", Block("INNER", "0", "0", solid),
         Insert("INNER", Concat({{{10, "20"}, {20, "10"}}, extendedData})), plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.blocks, c.entities), c.lines);
    }
}

// Neither the base point (5,5) nor the dimension's own point (40,40) moves the line: it stays at
// (1,1)-(3,1). The dimension's colour 2 does not reach it either.
TEST_F(DxfBlockTest, DimensionDrawsItsBlockInPlaceWhateverItsBasePoint) {
    EXPECT_EQ(Read(Block("*D1", "5", "5", Line),
                   {{0, "DIMENSION"}, {8, "0"}, {62, "2"}, {2, "*D1"}, {10, "40"}, {20, "40"}}),
              (std::vector<std::string>{"line pen=4 layer=0 lt=0 pitch=0 (1,1)-(3,1)", "sep"}));
}

// Three kinds of cycle: a block that inserts itself, one that does so twice, so that the
// references double at each level, and two blocks that insert each other.
TEST_F(DxfBlockTest, SelfInsertingBlocksEndTheReadWithANestingError) {
    const std::vector<Groups> cycles = {
        Block("SELF", "0", "0", Concat({Line, Insert("SELF", {})})),
        Block("TWICE", "0", "0", Concat({Insert("TWICE", {}), Insert("TWICE", {{10, "1"}})})),
        Concat({Block("A", "0", "0", Insert("B", {})), Block("B", "0", "0", Insert("A", {}))}),
    };
    for (const Groups& blocks : cycles) {
        // The value of the name group that Block puts third. For the pair of blocks it is the
        // first one, "A".
        std::string first = blocks[2].value;
        SCOPED_TRACE(first);
        Read(blocks, Insert(first, {}), DxfReadNestingTooDeep);
        // SELF holds a line ahead of its reference, so the zero shows that nothing drawn on the
        // way down stays live. Records may remain in the list as long as they are marked deleted.
        EXPECT_EQ(LiveElements(), 0);
    }
}

TEST_F(DxfBlockTest, ArraysPastTheWorkBudgetEndTheReadAndKeepNothing) {
    // 300 x 300 copies of 40 lines: a few hundred bytes asking for 3.6 million elements.
    Groups lines;
    for (int i = 0; i < 40; ++i) {
        lines = Concat({lines, Line});
    }
    Read(Block("MANY", "0", "0", lines),
         Insert("MANY", {{70, "300"}, {71, "300"}, {44, "10"}, {45, "10"}}), DxfReadTooMuchWork);
    EXPECT_EQ(LiveElements(), 0);
}

// Block copies spend an allowance of their own that goes by the file's size: a few kilobytes of
// arrays making 300,000 elements end at once (the read's whole budget would take them), while
// 50,000 copied elements of the same file read whole.
TEST_F(DxfBlockTest, ArraysPastTheCopyAllowanceOfTheFileEndTheRead) {
    Groups lines;
    for (int i = 0; i < 100; ++i) {
        lines = Concat({lines, Line});
    }
    // Both imports use this block and their files differ by one character in the column count, so
    // it is the number of copies that decides: 300 x 10 x 100 lines against 50 x 10 x 100.
    const Groups block = Block("ROWS", "0", "0", lines);
    Read(block, Insert("ROWS", {{70, "300"}, {71, "10"}, {44, "10"}, {45, "10"}}),
         DxfReadTooMuchWork);
    // LiveElements counts the whole drawing, not just the last import, so the 50,000 expected
    // below rely on this zero.
    EXPECT_EQ(LiveElements(), 0);
    Read(block, Insert("ROWS", {{70, "50"}, {71, "10"}, {44, "10"}, {45, "10"}}), DxfReadDone);
    EXPECT_EQ(LiveElements(), 50000);
}

// Binary mode keeps line ends and single-byte text as they are in the file. A file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One element as the ezdxf script describes it: "line x1 y1 x2 y2" or "curve cx cy a b".
struct Shape {
    std::string kind;
    // Four numbers in the order given above, with the longer radius of a curve before the shorter.
    // The lines of dxf_byblock.expected carry the pattern length as a fifth.
    std::vector<double> values;
};

// Reads one shape per line, in file order. A missing file gives an empty list, which is why
// callers check for that first.
std::vector<Shape> ExpectedShapes(const std::string& name) {
    std::ifstream in((test_support::TestDataFolder() + "/exchange/dxf12/") + name);
    std::vector<Shape> shapes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Shape shape;
        fields >> shape.kind;
        double value = 0;
        while (fields >> value) {
            shape.values.push_back(value);
        }
        shapes.push_back(shape);
    }
    return shapes;
}

TEST_F(DxfBlockTest, NestedScaledTurnedAndArrayedCopiesMatchEzdxfsOwnExpansion) {
    std::vector<Shape> expected = ExpectedShapes("dxf_blocks.expected");
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(
        Import(ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_blocks_r12.dxf"))),
        DxfReadDone);
    std::vector<Shape> shapes;
    const model::ElementList& list = List();
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if (model::IsStepMarker(r)) {
            continue;
        }
        if (r.type == model::ElementType::Line) {
            shapes.push_back({"line", {r.line.x1, r.line.y1, r.line.x2, r.line.y2}});
        } else if (r.type == model::ElementType::Arc) {
            // Which radius is stored first depends on how the ellipse is turned, so they are
            // compared by size. Angles and rotation are not compared.
            shapes.push_back(
                {"curve",
                 {r.arc.cx, r.arc.cy, std::max(r.arc.ra, r.arc.rb), std::min(r.arc.ra, r.arc.rb)}});
        }
    }
    // The loop below indexes both lists with the same i, so unequal lengths have to end the test
    // here. The pairing also relies on both lists having the same order.
    ASSERT_EQ(shapes.size(), expected.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shapes[i].kind, expected[i].kind);
        ASSERT_EQ(shapes[i].values.size(), expected[i].values.size());
        for (size_t k = 0; k < shapes[i].values.size(); ++k) {
            EXPECT_NEAR(shapes[i].values[k], expected[i].values[k], 1e-6);
        }
    }
}

TEST_F(DxfBlockTest, ByBlockLineTypesTakeTheLineTypeEzdxfResolves) {
    std::vector<Shape> expected = ExpectedShapes("dxf_byblock.expected");
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(
        Import(ReadFile((test_support::TestDataFolder() + "/exchange/dxf12/dxf_byblock_r12.dxf"))),
        DxfReadDone);
    std::vector<model::ElementRecord> lines;
    const model::ElementList& list = List();
    for (int32_t n = 0; n < list.recordCount; ++n) {
        model::ElementRecord r;
        model::ReadElement(list, n, r);
        if (!model::IsStepMarker(r) && r.type == model::ElementType::Line) {
            lines.push_back(r);
        }
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& e = expected[i].values;
        ASSERT_EQ(e.size(), 5u);
        const model::LineTail& l = lines[i].line;
        EXPECT_NEAR(l.x1, e[0], 1e-9);
        EXPECT_NEAR(l.y1, e[1], 1e-9);
        EXPECT_NEAR(l.x2, e[2], 1e-9);
        EXPECT_NEAR(l.y2, e[3], 1e-9);
        // The pattern length tells the line types of the file apart.
        EXPECT_NEAR(l.pitch, e[4], 1e-9);
        // A line without a pattern has line type 0 and pitch 0, so the two must be zero together.
        EXPECT_EQ(lines[i].lineType != 0, e[4] != 0);
    }
}

// Under the older mapping a LWPOLYLINE inside a block keeps the pen of its own colour: colour 0
// gives pen 1 instead of pen 4, which the block's other entities of colour 0 take.
// The file is ezdxf's: a LINE and a closed LWPOLYLINE of colour 0 and a LINE of colour 4 in a
// block inserted with colour 2.
TEST_F(DxfBlockTest, OlderMappingGivesABlocksLightPolylineItsOwnPen) {
    // The closed polyline has three vertices and gives three edges. Pen 6, that of the INSERT's
    // colour 2, appears in neither case. The direct mapping gives pen 4 throughout, so the older
    // one is what shows the polyline's difference.
    struct Case {
        const char* name;
        bool compatMapping;
        std::vector<std::string> lines;
    };
    // Colour 2 is pen 6 under the older mapping and colour 4 pen 5.
    const Case cases[] = {
        {"older mapping",
         true,
         {"line pen=4 layer=0 lt=0 pitch=0 (10,10)-(14,10)",
          "line pen=1 layer=0 lt=0 pitch=0 (10,11)-(14,11)",
          "line pen=1 layer=0 lt=0 pitch=0 (14,11)-(14,13)",
          "line pen=1 layer=0 lt=0 pitch=0 (14,13)-(10,11)",
          "line pen=5 layer=0 lt=0 pitch=0 (10,15)-(14,15)", "sep"}},
        {"direct mapping",
         false,
         {"line pen=4 layer=0 lt=0 pitch=0 (10,10)-(14,10)",
          "line pen=4 layer=0 lt=0 pitch=0 (10,11)-(14,11)",
          "line pen=4 layer=0 lt=0 pitch=0 (14,11)-(14,13)",
          "line pen=4 layer=0 lt=0 pitch=0 (14,13)-(10,11)",
          "line pen=4 layer=0 lt=0 pitch=0 (10,15)-(14,15)", "sep"}},
    };
    const std::string file =
        ReadFile(test_support::TestDataFolder() + "/exchange/dxf12/dxf_block_colours_r2000.dxf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DxfReadOptions options;
        options.compatMapping = c.compatMapping;
        ASSERT_EQ(Import(file, options), DxfReadDone);
        EXPECT_EQ(Imported(), c.lines);
    }
}

} // namespace
} // namespace exchange
