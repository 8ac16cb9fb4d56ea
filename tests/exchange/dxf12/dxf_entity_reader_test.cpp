/*
 * Builds small DXF texts out of group code and value pairs, imports them and compares the
 * resulting elements, printed as strings, with the expected ones. Read puts a test's entities
 * behind the shared Tables section, runs the import and returns the printed records, in which a
 * "sep" entry closes the group of elements made from an entity. Options and the sheet origin have
 * to be set before Read is called, because the import happens inside it. The expected strings hold
 * pen, layer number and geometry together, so a change in one of them shows up in many tests.
 */
#include "exchange/dxf12/dxf_entity_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/dxf12/dxf_import_test_support.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

// Layer "0" is printed as layer 0 with pen 7 and RED as layer 1 with pen 1, following the order
// and colours given here. Style VERT is vertical through flag 4 of group 70, slants by 15 degrees,
// and leaves its fixed height in group 40 at 0.
const Groups Tables = Section("TABLES", {{0, "LAYER"},
                                         {2, "0"},
                                         {62, "7"},
                                         {6, "CONTINUOUS"},
                                         {0, "LAYER"},
                                         {2, "RED"},
                                         {62, "1"},
                                         {6, "CONTINUOUS"},
                                         {0, "STYLE"},
                                         {2, "VERT"},
                                         {70, "4"},
                                         {40, "0"},
                                         {41, "1"},
                                         {50, "15"},
                                         {42, "2"}});

// The records of an entity that gives a single element: the element and its separator.
std::vector<std::string> Lines(const std::string& text) {
    return {text, "sep"};
}

class DxfEntityReaderTest : public DxfImportTest {
protected:
    // The result holds the records of this import alone, so a test may call Read repeatedly in a
    // loop. A failed import is reported but does not stop the test, and the comparison after it
    // still runs.
    std::vector<std::string> Read(const Groups& entities, const DxfReadOptions& options = {}) {
        EXPECT_EQ(Import(DxfText({Tables, Section("ENTITIES", entities)}), options), DxfReadDone);
        return Imported();
    }
};

struct ColorCase {
    std::string color;
    bool compat;
    std::string line;
};

TEST_F(DxfEntityReaderTest, GivesLinesThePenOfTheirColour) {
    // Every case lies on layer RED, whose own pen is 1, so pen 12 for 256 and -1 does not come
    // from the layer. Colour 99 gives an auxiliary line with pen 1, or a plain line with pen 12
    // under the compat mapping, which also turns colour 5 into pen 4 and 7 into pen 1.
    const std::vector<ColorCase> cases = {
        {"99", false, "aux pen=1 layer=1"},    {"99", true, "line pen=12 layer=1"},
        {"256", false, "line pen=12 layer=1"}, {"0", false, "line pen=1 layer=1"},
        {"13", false, "line pen=1 layer=1"},   {"7", true, "line pen=1 layer=1"},
        {"5", true, "line pen=4 layer=1"},     {"-1", false, "line pen=12 layer=1"},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.color + (c.compat ? " compat" : ""));
        DxfReadOptions options;
        options.compatMapping = c.compat;
        std::vector<std::string> lines = Read(
            {{0, "LINE"}, {8, "RED"}, {62, c.color}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}},
            options);
        EXPECT_EQ(lines, Lines(c.line + " lt=0 pitch=0 (1,2)-(3,4)"));
    }
}

TEST_F(DxfEntityReaderTest, KeepsLayerAndPenForEntitiesThatDoNotSetThem) {
    // The POINT names neither layer nor colour and takes layer 1 and pen 3 from the LINE before
    // it. It is read as a line of no length, with both ends at (5,6).
    EXPECT_EQ(Read({{0, "LINE"},
                    {8, "RED"},
                    {62, "3"},
                    {10, "0"},
                    {20, "0"},
                    {11, "1"},
                    {21, "0"},
                    {0, "POINT"},
                    {10, "5"},
                    {20, "6"}}),
              (std::vector<std::string>{"line pen=3 layer=1 lt=0 pitch=0 (0,0)-(1,0)", "sep",
                                        "line pen=3 layer=1 lt=0 pitch=0 (5,6)-(5,6)", "sep"}));
}

// Entities whose layers alternate take each layer's pen and line type every time, not those of
// the layer before; a layer missing from the table stays layer 0 with pen 1.
TEST_F(DxfEntityReaderTest, EntitiesOfAlternatingLayersTakeTheirOwnLayer) {
    Groups entities;
    // GHOST follows RED once and "0" once. If it kept the state of the entity before, the first
    // would show layer 1 and the second pen 7.
    for (const char* layer : {"RED", "0", "RED", "GHOST", "0", "GHOST", "RED"}) {
        for (const Groups::value_type& group :
             Groups{{0, "LINE"}, {8, layer}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) {
            entities.push_back(group);
        }
    }
    const std::string red = "line pen=1 layer=1 lt=0 pitch=0 (0,0)-(1,0)";
    const std::string zero = "line pen=7 layer=0 lt=0 pitch=0 (0,0)-(1,0)";
    const std::string ghost = "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(1,0)";
    EXPECT_EQ(Read(entities),
              (std::vector<std::string>{red, "sep", zero, "sep", red, "sep", ghost, "sep", zero,
                                        "sep", ghost, "sep", red, "sep"}));
}

TEST_F(DxfEntityReaderTest, TakesPointsRelativeToTheImportOrigin) {
    // The origin (100,50) is taken off positions only. The ellipse's centre (120,70) becomes
    // (20,20), while its axis end (0,8) is an offset from the centre and stays: radius 8, turned
    // 90 degrees, with 8 * 0.5 = 4 as the other radius. The ray is cut at x = 420 after the shift,
    // so the paper's edge does not move with the origin.
    m_sheet.sheet.x0 = 100;
    m_sheet.sheet.y0 = 50;
    EXPECT_EQ(Read({{0, "LINE"},
                    {10, "100"},
                    {20, "50"},
                    {11, "110"},
                    {21, "60"},
                    {0, "ELLIPSE"},
                    {10, "120"},
                    {20, "70"},
                    {11, "0"},
                    {21, "8"},
                    {40, "0.5"},
                    {0, "RAY"},
                    {10, "130"},
                    {20, "50"},
                    {11, "0"},
                    {21, "0"}}),
              (std::vector<std::string>{
                  "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(10,10)", "sep",
                  "arc pen=1 layer=0 lt=0 pitch=0 c=(20,20) r=(8,4) start=0 sweep=360 rot=90",
                  "sep", "line pen=1 layer=0 lt=0 pitch=0 (30,0)-(420,0)", "sep"}));
}

TEST_F(DxfEntityReaderTest, CutsConstructionLinesToThePaper) {
    // A slanted line keeps passing through its base point; one beside the paper is dropped.
    EXPECT_EQ(Read({{0, "XLINE"},
                    {10, "100"},
                    {20, "100"},
                    {11, "1"},
                    {21, "1"},
                    {0, "XLINE"},
                    {10, "-5"},
                    {20, "0"},
                    {11, "0"},
                    {21, "1"}}),
              Lines("line pen=1 layer=0 lt=0 pitch=0 (0,0)-(297,297)"));
}

// The direction is an offset from the base point, not a second point on the ray.
struct RayCase {
    std::string baseX, baseY, directionX, directionY;
    std::vector<std::string> lines;
};

// A ray runs from its base point to the paper's edge, so that the sheet fitted after an open
// holds it; one that never meets the paper is dropped, as a construction line is.
TEST_F(DxfEntityReaderTest, CutsRaysToThePaperFromTheirBasePoint) {
    // The length of the direction has no effect: (-2,0) still ends exactly at x = 0. A base point
    // left of the paper moves to the edge, from (-10,10) to (0,10), if the ray heads inwards. The
    // last two rays start outside and never come in, so their expected list is empty.
    const std::vector<RayCase> cases = {
        {"100", "100", "1", "1", Lines("line pen=1 layer=0 lt=0 pitch=0 (100,100)-(297,297)")},
        {"100", "50", "-2", "0", Lines("line pen=1 layer=0 lt=0 pitch=0 (100,50)-(0,50)")},
        {"-10", "10", "1", "0", Lines("line pen=1 layer=0 lt=0 pitch=0 (0,10)-(420,10)")},
        {"-5", "0", "-1", "0", {}},
        {"1000000", "1000000", "0", "1", {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.baseX + "," + c.baseY);
        EXPECT_EQ(
            Read(
                {{0, "RAY"}, {10, c.baseX}, {20, c.baseY}, {11, c.directionX}, {21, c.directionY}}),
            c.lines);
    }
}

struct JustifyCase {
    const char* entity;
    int horizontal;
    int vertical;
    // The group that carries the vertical alignment: 73 for a TEXT, 74 for an ATTRIB.
    int verticalCode;
    double direction;
    std::string position;
};

// "AB" is two full-width characters 2 wide: W = 4, H = 2. The first alignment point is (1, 1),
// the second (10, 20).
TEST_F(DxfEntityReaderTest, JustifiesTextsOnTheirSecondAlignmentPoint) {
    // The printed position is the text's lower left corner. Horizontal 1 takes off W/2 and 2 takes
    // off W; vertical 2 takes off H/2 and 3 takes off H. So TEXT 2/3 gives (10-4, 20-2) = (6,18),
    // and 4 centres both ways at (8,19). At 90 degrees the offset turns with the text: 2/0 gives
    // (10, 20-4). Horizontal 3 and 5, and values out of range such as -1 or vertical 4, keep the
    // first point. The ATTDEF rows differ: 1/0 counts from the first point, 1-2 = -1, the vertical
    // value works through 73 and not 74, and the offset does not turn with the direction.
    const std::vector<JustifyCase> cases = {
        {"TEXT", 0, 0, 73, 0, "(1,1)"},    {"TEXT", 0, 2, 73, 0, "(10,19)"},
        {"TEXT", 0, 3, 73, 0, "(10,18)"},  {"TEXT", 1, 0, 73, 0, "(8,20)"},
        {"TEXT", 1, 2, 73, 0, "(8,19)"},   {"TEXT", 2, 3, 73, 0, "(6,18)"},
        {"TEXT", 4, 0, 73, 0, "(8,19)"},   {"TEXT", 4, 3, 73, 0, "(8,19)"},
        {"TEXT", 3, 2, 73, 0, "(1,1)"},    {"TEXT", 5, 0, 73, 0, "(1,1)"},
        {"TEXT", 1, 4, 73, 0, "(1,1)"},    {"TEXT", -1, 2, 73, 0, "(1,1)"},
        {"TEXT", 2, 0, 73, 90, "(10,16)"}, {"ATTRIB", 1, 3, 74, 0, "(8,18)"},
        {"ATTDEF", 1, 0, 73, 0, "(-1,1)"}, {"ATTDEF", 2, 2, 73, 90, "(6,19)"},
        {"ATTDEF", 0, 3, 74, 0, "(1,1)"},
    };
    for (const JustifyCase& c : cases) {
        SCOPED_TRACE(std::string(c.entity) + " " + std::to_string(c.horizontal) + "/" +
                     std::to_string(c.vertical) + " " + testing::Num(c.direction));
        // An ATTDEF is shown by its tag in group 2, the other two by their text in group 1. The
        // entity is compared as a std::string, because comparing two char pointers would test
        // addresses.
        std::string tagCode = c.entity == std::string("ATTDEF") ? "2" : "1";
        std::vector<std::string> lines = Read({{0, c.entity},
                                               {10, "1"},
                                               {20, "1"},
                                               {40, "2"},
                                               {std::stoi(tagCode), "AB"},
                                               {50, testing::Num(c.direction)},
                                               {72, std::to_string(c.horizontal)},
                                               {11, "10"},
                                               {21, "20"},
                                               {c.verticalCode, std::to_string(c.vertical)}});
        // The imported text is full-width although the file holds plain "AB", which is why each
        // character counts with its whole width of 2.
        EXPECT_EQ(lines, Lines("text pen=1 layer=0 flags=0 " + c.position + " w=2 h=2 sp=0 dir=" +
                               testing::Num(c.direction) + " slant=0 \"ＡＢ\""));
    }
}

TEST_F(DxfEntityReaderTest, SizesTextsByHeightWidthFactorAndStyle) {
    // Height 4 and width factor 0.5 give the first text a width of 2. The second has no direction
    // of its own, so the slant of 15 turns it to 360-15 = 345. Moving back by 1, half its width,
    // along that direction gives x = 10 - cos 15 = 9.034074 and y = sin 15 = 0.258819. The third
    // is hidden by group 60 and leaves no record.
    EXPECT_EQ(Read({{0, "TEXT"},
                    {10, "0"},
                    {20, "0"},
                    {40, "4"},
                    {41, "0.5"},
                    {51, "10"},
                    {30, "0.5"},
                    {1, "w"},
                    // Vertical writing: the style's slant turns the direction, and the text
                    // moves back by half a character width.
                    {0, "TEXT"},
                    {10, "10"},
                    {20, "0"},
                    {7, "VERT"},
                    {1, "v"},
                    {0, "TEXT"},
                    {10, "0"},
                    {20, "0"},
                    {60, "1"},
                    {1, "hidden"}}),
              (std::vector<std::string>{
                  "text pen=1 layer=0 flags=0 (0,0) w=2 h=4 sp=0 dir=0 slant=10 \"ｗ\"", "sep",
                  "text pen=1 layer=0 flags=1 (9.034074,0.258819) w=2 h=2 sp=0 dir=345 "
                  "slant=15 \"ｖ\"",
                  "sep"}));
}

// Other programs keep a text's elevation in group 30; only our own files, marked by their first
// comment, keep the character spacing there.
TEST_F(DxfEntityReaderTest, TakesGroupThirtyAsSpacingOnlyInOurOwnFiles) {
    const Groups text = Section(
        "ENTITIES",
        {{0, "TEXT"}, {7, "STANDARD"}, {10, "0"}, {20, "0"}, {30, "2.5"}, {40, "4"}, {1, "w"}});
    const Groups ownComment = {{999, "Corvex: text spacing in group 30"}};
    const Groups otherComment = {{999, "written elsewhere"}};
    struct Case {
        Groups comment;
        std::string spacing;
    };
    // The blank after each number belongs to the match: without it "sp=0" would also be found in a
    // spacing such as 0.5.
    const Case cases[] = {{{}, "sp=0 "}, {otherComment, "sp=0 "}, {ownComment, "sp=2.5 "}};
    for (const Case& c : cases) {
        // The comment goes in front of the tables, since it has to be the first one in the file to
        // count.
        ASSERT_EQ(Import(DxfText({c.comment, Tables, text})), DxfReadDone);
        std::vector<std::string> lines = Imported();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(c.spacing), std::string::npos) << lines[0];
    }
}

TEST_F(DxfEntityReaderTest, DecodesTextsAndKeepsSingleByteCharactersOnRequest) {
    DxfReadOptions narrow;
    narrow.keepSingleByte = true;
    // Only the typed "x" stays single-byte. The character given by its code, %%65, still comes out
    // full-width, %%c becomes the diameter sign and \U+00B0 the degree sign. No position is given,
    // so the text lies at (0,0).
    EXPECT_EQ(Read({{0, "TEXT"}, {40, "2"}, {1, "x%%65%%c\\U+00B0"}}, narrow),
              Lines("text pen=1 layer=0 flags=0 (0,0) w=2 h=2 sp=0 dir=0 slant=0 \"xＡφ°\""));

    DxfReadOptions euc;
    euc.eucText = true;
    // Four bytes make two characters here, as each kanji takes two bytes in EUC.
    EXPECT_EQ(Read({{0, "TEXT"}, {40, "2"}, {1, "\xC0\xA3\xCB\xA1"}}, euc),
              Lines("text pen=1 layer=0 flags=0 (0,0) w=2 h=2 sp=0 dir=0 slant=0 \"寸法\""));
}

TEST_F(DxfEntityReaderTest, OutlinesSolidsAndClosesThemWithTheLastEdge) {
    // The outline visits the corners in the order first, second, fourth, third, because a SOLID
    // stores its last two crosswise. The separator comes with the closing edge, so the first
    // solid, which has none, runs on into the second. In the second, the edge between the equal
    // third and fourth corners is left out.
    EXPECT_EQ(
        Read({{0, "SOLID"},
              {10, "0"},
              {20, "0"},
              {11, "5"},
              {21, "0"},
              {12, "0"},
              {22, "0"},
              {13, "5"},
              {23, "5"},
              {0, "SOLID"},
              {10, "0"},
              {20, "0"},
              {11, "5"},
              {21, "0"},
              {12, "0"},
              {22, "5"}}),
        (std::vector<std::string>{// The third corner is the first: no closing edge, no separator.
                                  "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(5,0)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (5,0)-(5,5)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (5,5)-(0,0)",
                                  // Three corners given: the fourth repeats the third.
                                  "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(5,0)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (5,0)-(0,5)",
                                  "line pen=1 layer=0 lt=0 pitch=0 (0,5)-(0,0)", "sep"}));
}

TEST_F(DxfEntityReaderTest, ProjectsEntitiesOfATiltedPlaneOntoTheDrawing) {
    // The plane leans 60 degrees about the x axis: a circle of it is seen as an ellipse half as
    // high, and a solid's corners come closer in y.
    Groups tilted = {{210, "0"}, {220, "-0.8660254037844386"}, {230, "0.5"}};
    Groups entities = {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "10"}};
    // The normal belongs to a single entity, so it is added to the circle and again to the solid.
    entities.insert(entities.end(), tilted.begin(), tilted.end());
    Groups solid = {{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"},
                    {12, "0"},    {22, "4"}, {13, "4"}, {23, "4"}};
    entities.insert(entities.end(), solid.begin(), solid.end());
    entities.insert(entities.end(), tilted.begin(), tilted.end());
    EXPECT_EQ(Read(entities),
              (std::vector<std::string>{
                  "arc pen=1 layer=0 lt=0 pitch=0 c=(0,0) r=(10,5) start=0 sweep=360 rot=0", "sep",
                  "line pen=1 layer=0 lt=0 pitch=0 (0,0)-(4,0)",
                  "line pen=1 layer=0 lt=0 pitch=0 (4,0)-(4,2)",
                  "line pen=1 layer=0 lt=0 pitch=0 (4,2)-(0,2)",
                  "line pen=1 layer=0 lt=0 pitch=0 (0,2)-(0,0)", "sep"}));
}

TEST_F(DxfEntityReaderTest, PassesOverEntitiesItDoesNotRead) {
    // The skipped entities include a whole POLYLINE with its VERTEX and SEQEND, and "line" in
    // small letters, as entity names are matched by case. The POINT at the end shows that reading
    // goes on after them and that none of them leaves a record.
    EXPECT_EQ(Read({{0, "3DFACE"},
                    {10, "0"},
                    {0, "INSERT"},
                    {2, "B"},
                    {10, "1"},
                    {0, "POLYLINE"},
                    {0, "VERTEX"},
                    {10, "1"},
                    {0, "SEQEND"},
                    {0, "line"},
                    {10, "1"},
                    {0, "POINT"},
                    {10, "1"},
                    {20, "2"}}),
              Lines("line pen=1 layer=0 lt=0 pitch=0 (1,2)-(1,2)"));
}

} // namespace
} // namespace exchange
