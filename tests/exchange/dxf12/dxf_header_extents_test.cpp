/*
 * Checks ReadDxfExtents, which takes the sheet, scale, paper and line type scale for an import
 * from the header of a DXF file and tells our own files by their application table. The tests
 * build DXF text from groups, write it to a file and read it back, with the results in m_result
 * and m_sheet. Where elements are imported as well, the header is read first and the same m_sheet
 * goes on to ReadDxfR12. Tests that loop over cases start each one with a fresh drawing or sheet
 * record, so that nothing carries over.
 */
#include "exchange/dxf12/dxf_header_extents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "exchange/dxf12/dxf_r12_reader.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

// The numbers go through the shortest form, so that values such as 1e300 or -2e12 can be written
// into the header too.
Groups Extents(double x0, double y0, double x1, double y1) {
    auto text = [](double v) { return platform::FormatRealShortest(v); };
    return {{9, "$EXTMIN"}, {10, text(x0)}, {20, text(y0)}, {30, "0"},
            {9, "$EXTMAX"}, {10, text(x1)}, {20, text(y1)}, {30, "0"}};
}

// Each call of ReadExtents rewrites the same file and fills the same two records, so a test must
// check one result before it reads the next text.
class DxfHeaderExtentsTest : public DxfImportTest {
protected:
    int16_t ReadExtents(const std::string& text, bool fit = false) {
        return ReadDxfExtents(m_folder.Write("header.dxf", text), fit, m_result, m_sheet);
    }
    // Puts corners and size into one string, so a failed comparison shows the whole sheet at once.
    std::string Sheet() const {
        const DxfSheetRecord& s = m_sheet.sheet;
        return testing::Point(s.x0, s.y0) + "-" + testing::Point(s.x1, s.y1) + " " +
               testing::Num(s.width) + "x" + testing::Num(s.height);
    }

    DxfExtentsResult m_result;
};

// One header with the sheet, scale and paper type it must give. The fit flag is set for a file
// opened as a drawing and clear for an import.
struct ExtentsCase {
    const char* name;
    Groups header;
    bool fit;
    const char* sheet;
    double scale;
    int paperType;
};

// The current drawing is an A3 sheet of 420 x 297 mm at 1:1.
TEST_F(DxfHeaderExtentsTest, DerivesSheetScaleAndPaperFromTheExtents) {
    // The scale is the smaller ratio of A3 to the extents: 420 / 1200 = 0.35 against 297 / 800 =
    // 0.371. Reversed corners or values beyond any drawing give the default sheet at scale 1,
    // while 1e9 is limited to 10000000. All-zero extents depend on the fit flag: opened, they give
    // the default sheet, and imported, an empty one at scale 1.
    const std::vector<ExtentsCase> cases = {
        {"A3 sized", Extents(10, 20, 430, 317), false, "(10,20)-(430,317) 420x297", 1, 4},
        {"corners the wrong way round", Extents(100, 50, 20, 10), false,
         "(0,0)-(42000,29700) 42000x29700", 1, 1},
        {"larger than A1", Extents(0, 0, 1200, 800), false, "(0,0)-(1200,800) 1200x800", 0.35, 1},
        {"A4 sized", Extents(0, 0, 290, 200), false, "(0,0)-(290,200) 290x200", 420.0 / 290, 5},
        {"all zero, opened as a drawing", Extents(0, 0, 0, 0), true,
         "(0,0)-(42000,29700) 42000x29700", 1, 1},
        {"all zero, imported", Extents(0, 0, 0, 0), false, "(0,0)-(0,0) 0x0", 1, 5},
        {"huge new drawing", Extents(0, 0, 1e9, 1e9), true,
         "(0,0)-(10000000,10000000) 10000000x10000000", 1, 1},
        {"beyond any drawing", Extents(0, 0, 1e300, 1e13), false,
         "(0,0)-(42000,29700) 42000x29700", 1, 1},
        {"beyond any drawing, negative", Extents(-2e12, 0, 10, 10), false,
         "(0,0)-(42000,29700) 42000x29700", 1, 1},
    };
    for (const ExtentsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh drawing: some cases change its paper.
        TearDown();
        SetUp();
        ASSERT_EQ(ReadExtents(DxfText({Section("HEADER", c.header)}), c.fit), DxfExtentsDone);
        EXPECT_EQ(Sheet(), c.sheet);
        EXPECT_NEAR(m_result.scale, c.scale, 1e-12);
        // The offset is the lower left corner of the sheet, also where the extents were replaced.
        EXPECT_EQ(m_result.offsetX, m_sheet.sheet.x0);
        EXPECT_EQ(m_result.offsetY, m_sheet.sheet.y0);
        EXPECT_EQ(m_sheet.header.paperType, c.paperType);
    }
}

TEST_F(DxfHeaderExtentsTest, ExtentsOfAnEmptyDrawingBecomeTheDefaultSheetAndThePaper) {
    ASSERT_EQ(ReadExtents(DxfText({Section("HEADER", Extents(1e20, 1e20, -1e20, -1e20))})),
              DxfExtentsDone);
    EXPECT_EQ(Sheet(), "(0,0)-(42000,29700) 42000x29700");
    EXPECT_TRUE(m_sheet.extentsReplaced);
    EXPECT_EQ(m_result.scale, 1);
    // Two papers are set: that of the open document takes the size of the default sheet, while the
    // one in the sheet record becomes A0.
    const model::WindowLimits& paper = State().document.paperLimits;
    EXPECT_EQ(testing::Point(paper.x1, paper.y1), "(42000,29700)");
    // A0 at the drawing's scale.
    EXPECT_EQ(testing::Point(m_sheet.paperLimits.x1, m_sheet.paperLimits.y1), "(1189,841)");
}

// Writers mark the extents of a drawing they did not measure as empty (1e20 to -1e20), leave
// them the wrong way round or give absurd ones (1e10): the elements read give the sheet, so that
// its corners (where the CAM output ends) lie by the drawing, not 420 m away. A file without
// elements keeps the stand-in sheet.
TEST_F(DxfHeaderExtentsTest, EmptyExtentsGiveWayToTheElementsRead) {
    const Groups empty = Extents(1e20, 1e20, -1e20, -1e20);
    const Groups inverted = Extents(500, 400, 0, 0);
    const Groups absurd = Extents(-1e10, -1e10, 1e10, 1e10);
    // The line spans 200 by 60. Moved so that its lower left corner lies at (10,10), it ends at
    // (210,70), and the same margin of 10 beyond that gives the paper of (220,80).
    const Groups line = {{0, "LINE"}, {8, "0"},    {10, "100"}, {20, "200"},
                         {11, "300"}, {21, "260"}};
    struct Case {
        const char* name;
        Groups header;
        Groups entities;
        const char* paper;
        const char* imported;
    };
    const std::vector<Case> cases = {
        {"with a line", empty, line, "(220,80)", "(10,10)-(210,70)"},
        {"without elements", empty, {}, "(42000,29700)", ""},
        {"inverted, with a line", inverted, line, "(220,80)", "(10,10)-(210,70)"},
        {"absurd, with a line", absurd, line, "(220,80)", "(10,10)-(210,70)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string text =
            DxfText({Section("HEADER", c.header), Section("ENTITIES", c.entities)});
        // This must come before the import, which takes the sheet record filled here.
        ASSERT_EQ(ReadExtents(text, true), DxfExtentsDone);
        ASSERT_EQ(ReadDxfR12(nullptr, m_folder.Write("import.dxf", text), {}, m_sheet),
                  DxfReadDone);
        const model::WindowLimits& paper = State().document.paperLimits;
        EXPECT_EQ(testing::Point(paper.x1, paper.y1), c.paper);
        const std::vector<std::string> imported = Imported();
        // Calling front on an empty list is undefined, and the case without elements may import
        // none.
        const std::string first = imported.empty() ? "" : imported.front();
        EXPECT_NE(first.find(c.imported), std::string::npos) << first;
    }
}

// With no extents to go by, the sheet is the A3 paper of the current drawing.
TEST_F(DxfHeaderExtentsTest, AFileWithoutHeaderKeepsThePaperAsSheet) {
    ASSERT_EQ(ReadExtents(DxfText({Section("ENTITIES", {})})), DxfExtentsDone);
    EXPECT_EQ(Sheet(), "(0,0)-(420,297) 420x297");
    EXPECT_EQ(m_result.scale, 1);
    EXPECT_EQ(m_sheet.lineTypeScale, 1);
}

TEST_F(DxfHeaderExtentsTest, KeepsTheLineTypeScale) {
    Groups header = Extents(0, 0, 420, 297);
    header.insert(header.end(), {{9, "$LTSCALE"}, {40, "2.5"}});
    ASSERT_EQ(ReadExtents(DxfText({Section("HEADER", header)})), DxfExtentsDone);
    EXPECT_EQ(m_sheet.lineTypeScale, 2.5);
    EXPECT_EQ(m_sheet.lineTypeScaleCopy, 2.5);
}

TEST_F(DxfHeaderExtentsTest, SaysWhyMissingCutOrForeignFilesFailAndPassesEmptyOnes) {
    EXPECT_EQ(ReadDxfExtents((m_folder.Path() / "none.dxf").string(), false, m_result, m_sheet),
              DxfExtentsFailed);
    std::string cut = DxfText({Section("HEADER", Extents(0, 0, 1, 1))}, false);
    // The text stops inside the header section, which is told apart from a file that is not DXF at
    // all.
    EXPECT_EQ(ReadExtents(cut.substr(0, cut.find("ENDSEC"))), DxfExtentsCutOff);
    EXPECT_EQ(ReadExtents(DxfText({Groups{{0, "SECTION"}}}, false)), DxfExtentsNotDxf);
    EXPECT_EQ(ReadExtents("Dear reader,\nthis is a letter.\n"), DxfExtentsNotDxf);

    // The 7 is a marker: an empty file counts as done and must leave the line type scale in the
    // record alone.
    m_sheet.lineTypeScale = 7;
    EXPECT_EQ(ReadExtents(""), DxfExtentsDone);
    EXPECT_EQ(m_sheet.lineTypeScale, 7);
}

// A file names its writer in its APPID table; ours are known by our application there, wherever
// the CLASSES section puts the table, and give the corner of their limits, by which the open
// places them. The name in another table, another application, or a table met only after the
// first section that is neither CLASSES nor TABLES does not count.
TEST_F(DxfHeaderExtentsTest, KnowsOurFilesByTheApplicationInTheirAppIdTable) {
    // These limits differ from the extents, so a mix-up of the two corners would show.
    Groups header = Extents(-50, -20, 600, 210);
    header.insert(header.end(), {{9, "$LIMMIN"}, {10, "-5"}, {20, "-7.5"}});
    // Builds a table with a single entry, whose group 0 repeats the name of the table. The same
    // entry name can thus be put into an APPID or a LAYER table.
    const auto table = [](const std::string& table, const std::string& name) {
        return Groups{{0, "TABLE"}, {2, table}, {70, "1"},    {0, table},
                      {2, name},    {70, "0"},  {0, "ENDTAB"}};
    };
    const Groups classes = {{0, "CLASS"}, {1, "APPID"}, {2, "CORVEX"}, {3, "ObjectDBX Classes"}};
    const Groups ours = table("APPID", "CORVEX");
    struct Case {
        const char* name;
        std::vector<Groups> sections;
        bool own;
    };
    const std::vector<Case> cases = {
        {"ours", {Section("HEADER", header), Section("TABLES", ours)}, true},
        {"ours after the classes",
         {Section("HEADER", header), Section("CLASSES", classes), Section("TABLES", ours)},
         true},
        {"another application",
         {Section("HEADER", header), Section("TABLES", table("APPID", "ACAD"))},
         false},
        {"a layer of that name",
         {Section("HEADER", header), Section("TABLES", table("LAYER", "CORVEX"))},
         false},
        {"tables after the entities",
         {Section("HEADER", header), Section("ENTITIES", {}), Section("TABLES", ours)},
         false},
        {"no header", {Section("TABLES", ours)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the mark of the case before, so that a true one cannot carry over into a case
        // that expects false.
        m_sheet = {};
        ASSERT_EQ(ReadExtents(DxfText(c.sections)), DxfExtentsDone);
        EXPECT_EQ(m_sheet.ownWriter, c.own);
    }
    ASSERT_EQ(ReadExtents(DxfText({Section("HEADER", header), Section("TABLES", ours)})),
              DxfExtentsDone);
    // The lower corner comes from $LIMMIN, while the sheet stays with the extents: 600 + 50 = 650
    // wide and 210 + 20 = 230 high.
    EXPECT_EQ(testing::Point(m_sheet.limitsX0, m_sheet.limitsY0), "(-5,-7.5)");
    EXPECT_EQ(Sheet(), "(-50,-20)-(600,210) 650x230") << "the extents stay those of the file";
    // A corner beyond any drawing's would move every element out of reach.
    Groups far = Extents(-50, -20, 600, 210);
    far.insert(far.end(), {{9, "$LIMMIN"}, {10, "1e300"}, {20, "-7.5"}});
    ASSERT_EQ(ReadExtents(DxfText({Section("HEADER", far), Section("TABLES", ours)})),
              DxfExtentsDone);
    // Each coordinate is judged by itself: 1e300 becomes 0 and -7.5 is kept. The record still held
    // -5 from the read before, so the 0 shows that x was set anew.
    EXPECT_EQ(testing::Point(m_sheet.limitsX0, m_sheet.limitsY0), "(0,-7.5)");
}

} // namespace
} // namespace exchange
