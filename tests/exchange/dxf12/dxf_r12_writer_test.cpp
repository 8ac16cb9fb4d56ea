/*
 * Checks the DXF R12 writer by the file it produces. The fixture tests set up a drawing, write it
 * with given settings and compare either raw bytes or records printed as one line of "code=value"
 * pairs from the TABLES or ENTITIES section. The drawing lasts through a test while settings are
 * passed with each write, so one drawing can be written in several ways. Entities refer to line
 * types, layers and styles by name, which is why several tests look at a table and at the entities
 * that use it.
 */
#include "exchange/dxf12/dxf_r12_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/drawing_state.h"
#include "exchange/dxf12/dxf_r12_write_context.h"
#include "exchange/text/exchange_text_converter.h"
#include "tests/exchange/dxf12/dxf_r12_writer_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/file_size_limit.h"

namespace exchange {
namespace {

using testing::Arc;
using testing::Auxiliary;
using testing::Line;
using testing::Records;
using testing::SectionGroups;
using testing::SplitGroups;
using testing::TableRecords;
using testing::Text;

// "寸法" (dimension) in code page 932.
const std::string Kanji = "\x90\xa1\x96\x40";
// The line type every LAYER record names.
const std::string Continuous = "LTYPE 2=CONTINUOUS 70=64 3=Solid line 72=65 73=0 40=0.0";

class DxfR12WriterTest : public testing::DxfR12WriterTest {
protected:
    // Writes the drawing and keeps the records of one table without its leading TABLE record, so
    // in the LAYER table the index of a record is the number of its layer.
    std::vector<std::string> Table(std::string_view name, const DxfWriteSettings& settings = {},
                                   DxfTextOption option = DxfTextOption::AsDrawn) {
        return TableRecords(SectionGroups(WriteGroups(settings, 4, false, option), "TABLES"), name);
    }
};

TEST_F(DxfR12WriterTest, WritesTheHeaderWithThePaperLimitsAsExtents) {
    // The first four values fill both the extents and the limits; 420 and 297 do not show up in
    // the header.
    State().document.paperLimits = {-10, -20, 410, 277, 420, 297};
    State().document.header.scaleNumerator = 2.5;
    std::string file = Write();
    const std::string header =
        "999\r\nCorvex: text spacing in group 30\r\n"
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
        "  9\r\n$DWGCODEPAGE\r\n  3\r\ndos932\r\n"
        "  9\r\n$EXTMIN\r\n 10\r\n-10.0\r\n 20\r\n-20.0\r\n 30\r\n0.0\r\n"
        "  9\r\n$EXTMAX\r\n 10\r\n410.0\r\n 20\r\n277.0\r\n 30\r\n0.0\r\n"
        "  9\r\n$LIMMIN\r\n 10\r\n-10.0\r\n 20\r\n-20.0\r\n"
        "  9\r\n$LIMMAX\r\n 10\r\n410.0\r\n 20\r\n277.0\r\n"
        "  9\r\n$LTSCALE\r\n 40\r\n2.5\r\n  9\r\n$PDMODE\r\n 70\r\n     0\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n";
    // Only the beginning and the end are compared byte by byte, which also pins the CRLF line ends
    // and the padding of the group codes; what lies between is left to the other tests.
    EXPECT_EQ(file.substr(0, header.size()), header);
    EXPECT_TRUE(file.ends_with("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
}

TEST_F(DxfR12WriterTest, AnEmptyDrawingHasEveryTableAndNoEntity) {
    testing::WrittenGroups groups = WriteGroups();
    testing::WrittenGroups tables = SectionGroups(groups, "TABLES");
    // Groups 12 and 22 are half of 420 and 297, and group 41 is their quotient, 1.414141414.
    EXPECT_EQ(TableRecords(tables, "VPORT", true),
              (std::vector<std::string>{
                  "TABLE 2=VPORT 70=1",
                  "VPORT 2=*ACTIVE 70=0 10=0.0 20=0.0 11=1.0 21=1.0 12=210.0 22=148.5 13=0.0 "
                  "23=0.0 14=10.0 24=10.0 15=10.0 25=10.0 16=0.0 26=0.0 36=1.0 17=0.0 27=0.0 "
                  "37=0.0 40=420.0 41=1.414141414 42=50.0 43=0.0 44=0.0 50=0.0 51=0.0 71=0 "
                  "72=1000 73=1 74=3 75=0 76=0 77=0 78=0"}));
    EXPECT_EQ(TableRecords(tables, "LTYPE", true),
              (std::vector<std::string>{"TABLE 2=LTYPE 70=1", Continuous}));
    std::vector<std::string> layers = TableRecords(tables, "LAYER", true);
    // The TABLE record comes first here, followed by 128 layers, so layer n is at index n + 1. An
    // unnamed layer is called by its number plus one, except layer 0, which stays "0".
    ASSERT_EQ(layers.size(), 129u);
    EXPECT_EQ(layers[0], "TABLE 2=LAYER 70=128");
    EXPECT_EQ(layers[1], "LAYER 2=0 70=0 62=7 6=CONTINUOUS");
    EXPECT_EQ(layers[2], "LAYER 2=2 70=0 62=7 6=CONTINUOUS");
    EXPECT_EQ(layers[128], "LAYER 2=128 70=0 62=7 6=CONTINUOUS");
    EXPECT_EQ(TableRecords(tables, "STYLE", true),
              (std::vector<std::string>{"TABLE 2=STYLE 70=1",
                                        "STYLE 2=STANDARD 70=0 40=0.0 41=1.0 50=0.0 71=0 42=0.2 "
                                        "3=txt.shx 4=extfont.shx"}));
    EXPECT_EQ(TableRecords(tables, "VIEW", true), (std::vector<std::string>{"TABLE 2=VIEW 70=0"}));
    EXPECT_TRUE(SectionGroups(groups, "BLOCKS").empty());
    EXPECT_TRUE(SectionGroups(groups, "ENTITIES").empty());
}

TEST_F(DxfR12WriterTest, LineTypesAreNumberedInOrderOfFirstUseWithTheirDashes) {
    // Seven line types at the same pitch give LTYPE0 to LTYPE6.
    for (uint8_t lineType = 1; lineType <= 7; ++lineType) {
        Add(Line(0, lineType, 10, lineType, 1, lineType, 10));
    }
    // Line type and pitch together make the key: type 1 was written at pitch 10 already, but pitch
    // 5 adds LTYPE7.
    Add(Line(0, 20, 10, 20, 1, 1, 5));
    Add(Line(0, 21, 10, 21, 1, 1, 10)); // the same as the first: no new entry
    Add(Line(0, 22, 10, 22));
    Add(Arc(50, 50, 5, 5, 0, 360));
    // Group 73 counts the dashes in group 49, where a negative length is a gap. Their lengths
    // without sign add up to the pitch in group 40, as in 7 + 1 + 1 + 1 = 10 for CENTER. The solid
    // line and the circle share CONTINUOUS, which comes last.
    EXPECT_EQ(Table("LTYPE"),
              (std::vector<std::string>{
                  "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=10.0 49=6.0 49=-4.0",
                  "LTYPE 2=LTYPE1 70=64 3=CENTER 72=65 73=4 40=10.0 49=7.0 49=-1.0 49=1.0 49=-1.0",
                  "LTYPE 2=LTYPE2 70=64 3=PHANTOM 72=65 73=6 40=10.0 49=7.5 49=-0.5 49=0.5 "
                  "49=-0.5 49=0.5 49=-0.5",
                  "LTYPE 2=LTYPE3 70=64 3=DOTX2 72=65 73=2 40=10.0 49=0.5 49=-9.5",
                  "LTYPE 2=LTYPE4 70=64 3=HIDDENX2 72=65 73=2 40=10.0 49=8.0 49=-2.0",
                  "LTYPE 2=LTYPE5 70=64 3=CENTERX2 72=65 73=4 40=10.0 49=8.5 49=-0.5 49=0.5 "
                  "49=-0.5",
                  "LTYPE 2=LTYPE6 70=64 3=PHANTOMX2 72=65 73=6 40=10.0 49=10.0 49=-0.0 49=0.0 "
                  "49=-0.0 49=0.0 49=-0.0",
                  "LTYPE 2=LTYPE7 70=64 3=HIDDEN 72=65 73=2 40=5.0 49=3.0 49=-2.0",
                  "LTYPE 2=CONTINUOUS 70=64 3=Solid line 72=65 73=0 40=0.0",
              }));
    std::vector<std::string> entities = Entities();
    ASSERT_EQ(entities.size(), 11u);
    EXPECT_EQ(entities[2], "LINE 8=0 6=LTYPE2 62=1 10=0.0 20=3.0 30=0.0 11=10.0 21=3.0 31=0.0");
    // The line that repeats type 1 at pitch 10 refers back to the first entry.
    EXPECT_EQ(entities[8], "LINE 8=0 6=LTYPE0 62=1 10=0.0 20=21.0 30=0.0 11=10.0 21=21.0 31=0.0");
    EXPECT_EQ(entities[10], "CIRCLE 8=0 6=CONTINUOUS 62=1 10=50.0 20=50.0 30=0.0 40=5.0");
}

// The pitch is divided by the scale, 10 / 2 = 5, and then shared out by the two percentages, 60
// and 40 giving 3.0 and -2.0. The compatibility form ignores the percentages, a first percentage
// of 0 brings back 60 and 40, and a scale of 0 leaves the pitch undivided at 10.
TEST_F(DxfR12WriterTest, DashesFollowTheScaleAndTheDashSettings) {
    Add(Line(0, 0, 10, 0, 1, 1, 10));
    struct Case {
        double scale;
        bool compat;
        double firstPercentage;
        double secondPercentage;
        std::string record;
    };
    const Case cases[] = {
        {2, false, 60, 40, "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=5.0 49=3.0 49=-2.0"},
        {2, true, 50, 50, "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=5.0 49=3.0 49=-2.0"},
        {2, false, 50, 50, "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=5.0 49=2.5 49=-2.5"},
        {2, false, 0, 50, "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=5.0 49=3.0 49=-2.0"},
        {0, false, 60, 40, "LTYPE 2=LTYPE0 70=64 3=HIDDEN 72=65 73=2 40=10.0 49=6.0 49=-4.0"},
    };
    for (const Case& c : cases) {
        State().document.header.scaleNumerator = c.scale;
        DxfWriteSettings settings;
        settings.compatMapping = c.compat;
        // Entries 4 and 5 are the pair that sets the dash and the gap of line type 1, the only one
        // drawn here.
        settings.dashPercentages[4] = c.firstPercentage;
        settings.dashPercentages[5] = c.secondPercentage;
        EXPECT_EQ(Table("LTYPE", settings), (std::vector<std::string>{c.record, Continuous}))
            << c.scale;
    }
    // The last case left the scale at 0. The header writes that value as it is, although the
    // dashes were worked out as if the scale were 1.
    std::string file = Write();
    EXPECT_NE(file.find("$LTSCALE\r\n 40\r\n0.0\r\n"), std::string::npos);
}

// The layers name CONTINUOUS, so the table holds it after the dashed line types even when no
// element is solid; the dashed line types keep their numbers.
TEST_F(DxfR12WriterTest, TextsAndDashedLinesAloneStillGiveTheContinuousLineType) {
    // Line type 3 gives 75 percent of the pitch to the long dash and 5 percent to each other part:
    // 11.25 and 0.75 of 15.
    Add(Line(0, 0, 10, 0, 1, 3, 15));
    Add(Text("AB", 0, 0, 3, 3));
    EXPECT_EQ(Table("LTYPE"),
              (std::vector<std::string>{"LTYPE 2=LTYPE0 70=64 3=PHANTOM 72=65 73=6 40=15.0 "
                                        "49=11.25 49=-0.75 49=0.75 49=-0.75 49=0.75 49=-0.75",
                                        Continuous}));
    EXPECT_TRUE(Entities()[0].starts_with("LINE 8=0 6=LTYPE0 ")) << Entities()[0];
}

TEST_F(DxfR12WriterTest, AFullLineTypeTableStillHoldsContinuous) {
    // Each pitch is a new key, so the dashed types alone would fill the table. As CONTINUOUS must
    // be in it too, one of them gets no entry of its own.
    for (int pitch = 1; pitch <= static_cast<int>(DxfR12LineTypeCapacity); ++pitch) {
        Add(Line(0, 0, 10, 0, 1, 3, pitch));
    }
    const std::vector<std::string> lineTypes = Table("LTYPE");
    ASSERT_EQ(lineTypes.size(), DxfR12LineTypeCapacity);
    EXPECT_EQ(lineTypes.back(), Continuous);
}

TEST_F(DxfR12WriterTest, LayersAreNamedByTheDrawingTheSettingAndTheTextOption) {
    model::LayerNameTable& names = State().document.layerNames;
    names[0].Set("Main");
    names[3].Set(Kanji);
    names[7].Set("Holes");
    Add(Line(0, 0, 1, 0, 1, 0, 0, 3));
    Add(Line(0, 0, 1, 0, 1, 0, 0, 5));
    struct Case {
        bool compat;
        DxfTextOption option;
        std::vector<std::string> names; // layers 0, 3, 5 and 7
    };
    // Layer 0 is written "0" whatever its name. The compatibility form ignores the drawn names and
    // uses the plain number, so layer 5 is "5" there and "6" otherwise. With the Ascii option the
    // two kanji turn into "__", and the replaced name then takes "_4", the number of layer 3 plus
    // one.
    const Case cases[] = {
        {false, DxfTextOption::AsDrawn, {"0", Kanji, "6", "HOLES"}},
        {true, DxfTextOption::AsDrawn, {"0", "3", "5", "7"}},
        {false, DxfTextOption::Ascii, {"0", "___4", "6", "HOLES"}},
    };
    for (const Case& c : cases) {
        DxfWriteSettings settings;
        settings.compatMapping = c.compat;
        std::vector<std::string> layers = Table("LAYER", settings, c.option);
        ASSERT_EQ(layers.size(), 128u);
        const int numbers[] = {0, 3, 5, 7};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(layers[numbers[i]], "LAYER 2=" + c.names[i] + " 70=0 62=7 6=CONTINUOUS");
        }
        // The same settings and text option have to be passed again, since the layer names in the
        // entities depend on them just as the table does.
        std::vector<std::string> entities = Entities(settings, 4, false, c.option);
        ASSERT_EQ(entities.size(), 2u);
        EXPECT_TRUE(entities[0].starts_with("LINE 8=" + c.names[1] + " ")) << entities[0];
        EXPECT_TRUE(entities[1].starts_with("LINE 8=" + c.names[2] + " ")) << entities[1];
    }
}

// The names R13 takes: letters, digits, "$", "-", "_" and kanji, in upper case. A name whose
// characters were replaced carries its layer's number, and so does a name an earlier layer took
// already, whatever its case; the entities name their layers as the table does.
TEST_F(DxfR12WriterTest, LayerNamesAreThoseR13TakesAndNoTwoAreOne) {
    // The second byte 0x60 is a backquote when read alone. The name survives only if both bytes
    // are taken as one character.
    const std::string outline = "\x8a\x4f\x8c\x60";       // 外形
    const std::string inner = "\x93\xe0\x8c\x60";         // 内形
    const std::string hole = "\x8c\x8a";                  // 穴
    const std::string draft = "\x89\xba\x8f\x91\x82\xab"; // 下書き
    struct Case {
        int layer;
        std::string drawn;
        std::string written;
    };
    // The number added is the layer's index plus one. "Cut" on layer 10 takes CUT, so layers 11
    // and 12 become CUT_12 and CUT_13. The unnamed layer 7 is called "8", so a layer drawn as "8"
    // has to become 8_21, and "0" clashes with layer 0 and becomes 0_22.
    const std::vector<Case> cases = {
        {1, outline + "/" + inner, outline + "_" + inner + "_2"},
        {2, hole + "*", hole + "__3"},
        {3, "Layer:1", "LAYER_1_4"},
        {4, "a\"b", "A_B_5"},
        {5, "<" + draft + ">", "_" + draft + "__6"},
        {6, "x=y", "X_Y_7"},
        {7, "", "8"},
        {10, "Cut", "CUT"},
        {11, "CUT", "CUT_12"},
        {12, "cut", "CUT_13"},
        {20, "8", "8_21"},
        {21, "0", "0_22"},
        {22, "Tab\tName", "TAB_NAME_23"},
    };
    model::LayerNameTable& names = State().document.layerNames;
    // One line goes on each layer in the order of the cases, so entity i belongs to case i.
    for (const Case& c : cases) {
        names[c.layer].Set(c.drawn);
        Add(Line(0, 0, 1, 0, 1, 0, 0, static_cast<uint16_t>(c.layer)));
    }
    const std::vector<std::string> layers = Table("LAYER");
    ASSERT_EQ(layers.size(), 128u);
    const std::vector<std::string> entities = Entities();
    ASSERT_EQ(entities.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(layers[c.layer], "LAYER 2=" + c.written + " 70=0 62=7 6=CONTINUOUS") << c.layer;
        EXPECT_TRUE(entities[i].starts_with("LINE 8=" + c.written + " ")) << entities[i];
    }
}

TEST_F(DxfR12WriterTest, StylesCarryTheFontFilesAndTheTextForms) {
    DxfWriteSettings settings;
    settings.condition.shxFont = "romans.shx";
    // Width 3 over height 4 is 0.75, halved to 0.375 because single-byte characters are widened to
    // double-byte ones. The kanji text needs no halving: 5 / 5 = 1.0.
    Add(Text("ABC", 0, 0, 3, 4));
    Add(Text(Kanji, 0, 10, 5, 5, 1, 1, 0, 10));
    // Three texts give two KANJI styles, and STANDARD comes before them without any text asking
    // for it.
    Add(Text("ABC", 20, 0, 3, 4)); // the same key as the first text
    std::vector<std::string> styles = Table("STYLE", settings);
    EXPECT_EQ(styles, (std::vector<std::string>{
                          "STYLE 2=STANDARD 70=0 40=0.0 41=1.0 50=0.0 71=0 42=0.2 3=romans.shx "
                          "4=extfont.shx",
                          "STYLE 2=KANJI0 70=0 40=4.0 41=0.375 50=0.0 71=0 42=4.0 3=romans.shx "
                          "4=extfont.shx",
                          "STYLE 2=KANJI1 70=4 40=5.0 41=1.0 50=10.0 71=0 42=5.0 3=romans.shx "
                          "4=extfont.shx",
                      }));
    DxfWriteSettings narrow = settings;
    // Narrowing multiplies by 0.82. The first factor becomes 0.375 x 0.82 = 0.3075 at an unchanged
    // height; the vertical style gets the height (5 + 1) x 0.82 = 4.92 and the factor 5 / 4.92 =
    // 1.016260163.
    narrow.narrowTextWidth = true;
    styles = Table("STYLE", narrow);
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[1], "STYLE 2=KANJI0 70=0 40=4.0 41=0.3075 50=0.0 71=0 42=4.0 3=romans.shx "
                         "4=extfont.shx");
    EXPECT_EQ(styles[2], "STYLE 2=KANJI1 70=4 40=4.92 41=1.016260163 50=10.0 71=0 42=4.92 "
                         "3=romans.shx 4=extfont.shx");
}

TEST_F(DxfR12WriterTest, ChainsOfLinesInOneStepBecomePolylines) {
    const std::string vertex = "VERTEX 8=0 6=CONTINUOUS 62=1 ";
    const std::string polyline = "POLYLINE 8=0 6=CONTINUOUS 62=1 66=1";
    auto lineEntity = [](const std::string& points, int pen = 1) {
        return "LINE 8=0 6=CONTINUOUS 62=" + std::to_string(pen) + " " + points;
    };
    struct Case {
        const char* what;
        std::vector<model::ElementRecord> records; // pen 0 records are step boundaries
        std::vector<std::string> entities;
    };
    model::ElementRecord step = Line(0, 0, 0, 0, 0);
    // Lines join when one starts where the last ended, with the same pen, after a step boundary. A
    // chain that ends at its start is closed by 70=1 and leaves out the repeated vertex; if
    // another line follows in the step, it stays open and repeats it. After a line of another pen,
    // a line that would have joined is written alone. An arc in the step turns the whole chain
    // back into single lines, as does the lack of a boundary before it.
    const Case cases[] = {
        {"three joined lines",
         {step, Line(0, 0, 10, 0), Line(10, 0, 10, 10), Line(10, 10, 0, 10), step},
         {polyline, vertex + "10=0.0 20=0.0 30=0.0", vertex + "10=10.0 20=0.0 30=0.0",
          vertex + "10=10.0 20=10.0 30=0.0", vertex + "10=0.0 20=10.0 30=0.0", "SEQEND"}},
        {"a closed triangle",
         {step, Line(0, 0, 10, 0), Line(10, 0, 0, 10), Line(0, 10, 0, 0)},
         {polyline + " 70=1", vertex + "10=0.0 20=0.0 30=0.0", vertex + "10=10.0 20=0.0 30=0.0",
          vertex + "10=0.0 20=10.0 30=0.0", "SEQEND"}},
        {"a closed triangle followed by a line that does not join it",
         {step, Line(0, 0, 10, 0), Line(10, 0, 0, 10), Line(0, 10, 0, 0), Line(50, 50, 60, 60)},
         {polyline, vertex + "10=0.0 20=0.0 30=0.0", vertex + "10=10.0 20=0.0 30=0.0",
          vertex + "10=0.0 20=10.0 30=0.0", vertex + "10=0.0 20=0.0 30=0.0", "SEQEND",
          lineEntity("10=50.0 20=50.0 30=0.0 11=60.0 21=60.0 31=0.0")}},
        {"a line of another pen between joined lines",
         {step, Line(0, 0, 10, 0), Line(100, 0, 110, 0, 2), Line(10, 0, 10, 10), step},
         {polyline, vertex + "10=0.0 20=0.0 30=0.0", vertex + "10=10.0 20=0.0 30=0.0", "SEQEND",
          lineEntity("10=100.0 20=0.0 30=0.0 11=110.0 21=0.0 31=0.0", 2),
          lineEntity("10=10.0 20=0.0 30=0.0 11=10.0 21=10.0 31=0.0")}},
        {"joined lines without a step boundary before them",
         {Line(0, 0, 10, 0), Line(10, 0, 10, 10)},
         {lineEntity("10=0.0 20=0.0 30=0.0 11=10.0 21=0.0 31=0.0"),
          lineEntity("10=10.0 20=0.0 30=0.0 11=10.0 21=10.0 31=0.0")}},
        {"joined lines followed by an arc in the same step",
         {step, Line(0, 0, 10, 0), Line(10, 0, 10, 10), Arc(0, 0, 1, 1, 0, 90)},
         {lineEntity("10=0.0 20=0.0 30=0.0 11=10.0 21=0.0 31=0.0"),
          lineEntity("10=10.0 20=0.0 30=0.0 11=10.0 21=10.0 31=0.0"),
          "ARC 8=0 6=CONTINUOUS 62=1 10=0.0 20=0.0 30=0.0 40=1.0 50=0.0 51=90.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one drawing, so the records of the case before have to go first.
        DeleteAll();
        for (const model::ElementRecord& record : c.records) {
            if (record.pen == 0) {
                Boundary();
            } else {
                Add(record);
            }
        }
        EXPECT_EQ(Entities(), c.entities);
    }
}

TEST_F(DxfR12WriterTest, PointsAuxiliaryLinesAndWhatIsLeftOut) {
    // A line without length is written as a POINT, whereas the auxiliary line without length below
    // remains a LINE.
    Add(Line(5, 5, 5, 5));
    Add(Auxiliary(1, 1, 1, 1));
    model::ElementRecord bitmap;
    bitmap.type = model::ElementType::Bitmap;
    bitmap.pen = 12;
    bitmap.bitmap = {0, 0, 10, 10, 0, 0};
    Add(bitmap);
    model::ElementRecord deleted = Line(0, 0, 1, 1);
    // The deleted record stays in the element list, and the writer has to pass over it, as it does
    // over the bitmap.
    deleted.state = model::StateDeleted;
    Add(deleted);
    const std::vector<std::string> written = {
        "POINT 8=0 6=CONTINUOUS 62=1 10=5.0 20=5.0 30=0.0",
        "LINE 8=0 62=99 10=1.0 20=1.0 30=0.0 11=1.0 21=1.0 31=0.0",
    };
    EXPECT_EQ(Entities(), written);

    // An auxiliary line names no line type and normally has colour 99; the compatibility form
    // leaves the colour out as well.
    DxfWriteSettings compat;
    compat.compatMapping = true;
    EXPECT_EQ(Entities(compat)[1], "LINE 8=0 10=1.0 20=1.0 30=0.0 11=1.0 21=1.0 31=0.0");

    // This value hides the auxiliary lines. It is set last because it stays in the drawing for any
    // later write.
    State().document.auxiliaryDisplay = 1;
    EXPECT_EQ(Entities(), std::vector<std::string>{written[0]});
}

TEST_F(DxfR12WriterTest, LayerMaskAndPenFilterSelectTheRecords) {
    Add(Line(0, 0, 1, 0, 1, 0, 0, 3));
    Add(Line(0, 1, 1, 1, 2));
    Add(Line(0, 2, 1, 2, 3));
    model::LayerDisplayTable& display = State().document.layerDisplay;
    display.layerFlags[3] = model::LayerEditable | model::LayerThirdFlag;
    // Pen flags are counted from zero, so entry 1 belongs to pen 2.
    display.penFlags[1] = 0;
    // With false as the last argument the pen flags are ignored and all three lines are written.
    // With true the line of pen 2 goes, and with 2 in place of 4 the line on layer 3 goes too,
    // because of the flags set above, which leaves the one of pen 3.
    EXPECT_EQ(Entities({}, 4, false).size(), 3u) << "all data";
    EXPECT_EQ(Entities({}, 4, true).size(), 2u) << "all layers, pen 2 hidden";
    std::vector<std::string> shown = Entities({}, 2, true);
    ASSERT_EQ(shown.size(), 1u) << "the displayed data";
    EXPECT_TRUE(shown[0].starts_with("LINE 8=0 6=CONTINUOUS 62=3 ")) << shown[0];
}

TEST_F(DxfR12WriterTest, CirclesAndArcsAreWrittenCounterClockwise) {
    // The last two arguments are the start and the sweep in degrees. A sweep 0.0000005 degrees
    // short of a full turn still counts as a circle.
    Add(Arc(50, 60, 5, 5, 0, 359.9999995));
    Add(Arc(50, 60, 5, 5, 90, -360));
    // A negative sweep swaps the ends: from 30 back by 60 is -30, so the arc is written from 330
    // to 30. End angles are brought below 360: 350 + 20 gives 10, and 180 + 180 gives 0.
    Add(Arc(0, 0, 5, 5, 30, -60));
    Add(Arc(0, 0, 5, 5, 350, 20));
    Add(Arc(0, 0, 5, 5, 180, 180));
    const std::string head = "8=0 6=CONTINUOUS 62=1 ";
    EXPECT_EQ(Entities(), (std::vector<std::string>{
                              "CIRCLE " + head + "10=50.0 20=60.0 30=0.0 40=5.0",
                              "CIRCLE " + head + "10=50.0 20=60.0 30=0.0 40=5.0",
                              "ARC " + head + "10=0.0 20=0.0 30=0.0 40=5.0 50=330.0 51=30.0",
                              "ARC " + head + "10=0.0 20=0.0 30=0.0 40=5.0 50=350.0 51=10.0",
                              "ARC " + head + "10=0.0 20=0.0 30=0.0 40=5.0 50=180.0 51=0.0",
                          }));
}

TEST_F(DxfR12WriterTest, EllipsesBecomePolylinesOfArcSegments) {
    Add(Arc(10, 20, 20, 10, 0, 360));
    Add(Arc(0, 0, 20, 10, 0, 7, 30));
    Add(Arc(0, 0, 20, 10, 45, 2));
    Add(Arc(0, 0, 20, 10, 90, -90));
    testing::WrittenGroups entities = SectionGroups(WriteGroups(), "ENTITIES");
    std::vector<std::string> records = Records(entities);
    // Each polyline is a POLYLINE record, its vertices and a SEQEND. Segments are about five
    // degrees long: the full ellipse has 360 / 5 = 72 and does not repeat its first vertex, while
    // an open arc has one vertex more than segments. Seven degrees make one segment, two degrees
    // still make one, and 90 degrees make 18 with 19 vertices.
    ASSERT_EQ(records.size(), (1 + 72 + 1) + (1 + 2 + 1) + (1 + 2 + 1) + (1 + 19 + 1));
    EXPECT_EQ(records[0], "POLYLINE 8=0 6=CONTINUOUS 62=1 66=1 70=1");
    // The ellipse starts at angle 0, at its centre plus the first radius: 10 + 20 = 30.
    EXPECT_TRUE(records[1].starts_with("VERTEX 8=0 6=CONTINUOUS 62=1 10=30.0 20=20.0 30=0.0 42="))
        << records[1];
    EXPECT_TRUE(records[72].starts_with("VERTEX")) << records[72];
    EXPECT_EQ(records[73], "SEQEND 8=0 6=CONTINUOUS 62=1");
    EXPECT_EQ(records[74], "POLYLINE 8=0 6=CONTINUOUS 62=1 66=1") << "an arc stays open";
    EXPECT_NE(records[75].find(" 42="), std::string::npos) << records[75];
    EXPECT_EQ(records[76].find(" 42="), std::string::npos) << "the end has no bulge";
    EXPECT_EQ(records[80].find(" 42="), std::string::npos) << "two degrees make one segment";

    // Every segment turns the way the ellipse runs; the clockwise arc ends at (20, 0).
    double sign = 0;
    size_t polyline = 0;
    for (size_t i = 0; i + 1 < entities.size(); ++i) {
        // The raw groups are walked here because each POLYLINE decides which sign the bulges after
        // it must have. Positive means counter-clockwise, and only the fourth arc has a negative
        // sweep.
        if (entities[i].code == 0 && entities[i].value == "POLYLINE") {
            ++polyline;
            sign = polyline == 4 ? -1 : 1;
        }
        if (entities[i].code == 42) {
            EXPECT_GT(std::stod(entities[i].value) * sign, 0) << "polyline " << polyline;
        }
    }
    EXPECT_EQ(records[records.size() - 2], "VERTEX 8=0 6=CONTINUOUS 62=1 10=20.0 20=0.0 30=0.0");
}

TEST_F(DxfR12WriterTest, TextsAreWidenedAndSizedByTheSettings) {
    // The letters A and B as full-width characters of code page 932.
    const std::string wideAb = "\x82\x60\x82\x61";
    Add(Text("AB", 1, 2, 3, 4));
    // The vertical text is moved by half its width, so x is 10 + 5 / 2 = 12.5. Its spacing of 1
    // goes into group 30, and it names its style in group 7, which the horizontal text does not.
    Add(Text(Kanji, 10, 20, 5, 5, 1, 1, 0, 10));
    std::vector<std::string> texts = Entities();
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "TEXT 8=0 6=CONTINUOUS 62=1 10=1.0 20=2.0 30=0.0 40=4.0 1=" + wideAb +
                             " 50=0.0 41=0.375 51=0.0",
                         "TEXT 8=0 6=CONTINUOUS 62=1 10=12.5 20=20.0 30=1.0 40=5.0 1=" + Kanji +
                             " 50=10.0 41=1.0 51=10.0 7=KANJI1",
                     }));

    DxfWriteSettings keep;
    // Without widening, the factor is the plain ratio 3 / 4 = 0.75, twice that of the widened
    // text.
    keep.keepSingleByte = true;
    EXPECT_EQ(Entities(keep)[0],
              "TEXT 8=0 6=CONTINUOUS 62=1 10=1.0 20=2.0 30=0.0 40=4.0 1=AB 50=0.0 41=0.75 51=0.0");

    DxfWriteSettings narrow;
    narrow.narrowTextWidth = true;
    // When narrowed, the spacing moves from group 30 into the height: 5.5 x 0.82 = 4.51, with 5 /
    // 4.51 = 1.10864745 as the factor that keeps the width at 5.
    texts = Entities(narrow);
    EXPECT_EQ(texts[0], "TEXT 8=0 6=CONTINUOUS 62=1 10=1.0 20=2.0 30=0.0 40=4.0 1=" + wideAb +
                            " 50=0.0 41=0.3075 51=0.0");
    // Half the spacing spread over the two characters: (2 / 2 - 1 / 2) ... (0.5 + 5) x 0.82.
    EXPECT_EQ(texts[1], "TEXT 8=0 6=CONTINUOUS 62=1 10=12.5 20=20.0 30=0.0 40=4.51 1=" + Kanji +
                            " 50=10.0 41=1.10864745 51=10.0 7=KANJI1");
}

TEST_F(DxfR12WriterTest, TextOptionsFoldTheString) {
    Add(Text("\x82\x60\x82\x61" + Kanji, 0, 0, 2, 2));
    const std::string head = "TEXT 8=0 6=CONTINUOUS 62=1 10=0.0 20=0.0 30=0.0 40=2.0 1=";
    // Folding turns the full-width letters into ASCII and keeps the kanji; the Ascii option also
    // replaces each kanji by one underscore. The factor remains 1.0 even for "AB__", because it
    // follows the characters as drawn and not the folded result.
    EXPECT_EQ(Entities({}, 4, false, DxfTextOption::Folded)[0],
              head + "AB" + Kanji + " 50=0.0 41=1.0 51=0.0");
    EXPECT_EQ(Entities({}, 4, false, DxfTextOption::Ascii)[0], head + "AB__ 50=0.0 41=1.0 51=0.0");
}

// The style collection asks only whether a text holds a double-byte character; the answer is the
// one every conversion of the entity writer gives, so a text and its style always agree.
TEST(DxfR12TextHasDoubleByte, AgreesWithEveryConversion) {
    // The string with a null needs an explicit length, or it would end at "ab" and the kanji
    // behind the null would not be part of the case. A lead byte with nothing after it is the
    // other boundary.
    const std::string cases[] = {
        "",
        "Label 12",
        "%^\x7f",
        "\xb1\xb2", // half-width katakana: single-byte
        Kanji,
        "A" + Kanji + "B",
        std::string("ab\0", 3) + Kanji, // past the end of the text
        "ab\x90",                       // a lead byte at the very end
        "\x82\x60\x82\x81",             // full-width letters, folded to ASCII by the text options
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        bool widened = false;
        WidenDxfR12Text(text, widened);
        bool copied = false;
        ExchangeTextConverter::ToDxfText(text, &copied);
        bool folded = false;
        ExchangeTextConverter::ToDxfTextFolded(text, &folded);
        bool ascii = false;
        ExchangeTextConverter::ToDxfTextAscii(text, &ascii);
        const bool flag = DxfR12TextHasDoubleByte(text);
        // All four conversions must give the same answer. If one differed, a text could be sized
        // as double-byte while its style was made for single-byte characters, or the other way
        // round.
        EXPECT_EQ(flag, widened);
        EXPECT_EQ(flag, copied);
        EXPECT_EQ(flag, folded);
        EXPECT_EQ(flag, ascii);
    }
    // Agreement alone would also hold if every function always gave the same answer, so both
    // outcomes are pinned here.
    EXPECT_FALSE(DxfR12TextHasDoubleByte("Label 12"));
    EXPECT_TRUE(DxfR12TextHasDoubleByte("A" + Kanji));
}

TEST_F(DxfR12WriterTest, HorizontalTextsTakeTheAlignmentSettings) {
    DxfWriteSettings settings;
    // The two settings act on different texts: the single-byte one is centred (72=1) by the first,
    // and the kanji one is put at the top (73=3) by the second.
    settings.condition.textPosH = 5;
    settings.condition.textPosZ = 1;
    Add(Text("ABC", 10, 20, 2, 3));
    Add(Text(Kanji, 10, 20, 2, 3, 0, 0, 90));
    std::vector<std::string> texts = Entities(settings);
    ASSERT_EQ(texts.size(), 2u);
    // Each single-byte character takes half the width of 2, so "ABC" is 3 long and its centre lies
    // at 10 + 1.5 = 11.5. The top of the turned text is its height away from the baseline: 10 - 3
    // = 7.
    EXPECT_TRUE(texts[0].ends_with(" 51=0.0 72=1 11=11.5 21=20.0 31=0.0")) << texts[0];
    // Left, top along a text turned by 90 degrees: the top lies to the left of the baseline.
    EXPECT_TRUE(texts[1].ends_with(" 51=0.0 73=3 11=7.0 21=20.0 31=0.0")) << texts[1];
}

TEST_F(DxfR12WriterTest, AVerticalTextWithoutRoomInTheStyleListNamesNoStyle) {
    // Each height differs, so each text asks for a style of its own. There is room for 1400,
    // KANJI0 to KANJI1399, and the 1401st text is still written but without group 7.
    for (int i = 0; i <= 1400; ++i) {
        Add(Text(Kanji, 0, 0, 5, 1 + i * 0.01, 1));
    }
    std::vector<std::string> texts = Entities();
    ASSERT_EQ(texts.size(), 1401u);
    EXPECT_TRUE(texts[1399].ends_with(" 7=KANJI1399")) << texts[1399];
    EXPECT_TRUE(texts[1400].ends_with(" 51=0.0")) << texts[1400];
}

TEST_F(DxfR12WriterTest, FigureSetsTheDecimalsOfEveryReal) {
    Add(Line(1.25, 2, 2.6, -0.0004));
    DxfWriteSettings settings;
    // The setting is the greatest number of decimals: -0.0004 rounds to zero but keeps its sign,
    // and trailing zeros go except for one after the point. With 0 decimals the point goes as
    // well, and 2.6 becomes 3.
    settings.figure = 3;
    EXPECT_EQ(Entities(settings)[0],
              "LINE 8=0 6=CONTINUOUS 62=1 10=1.25 20=2.0 30=0.0 11=2.6 21=-0.0 31=0.0");
    settings.figure = 0;
    EXPECT_EQ(Entities(settings)[0], "LINE 8=0 6=CONTINUOUS 62=1 10=1 20=2 30=0 11=3 21=-0 31=0");
}

TEST_F(DxfR12WriterTest, CompatibilityColoursReplaceTheFirstSixPens) {
    for (uint8_t pen = 1; pen <= 8; ++pen) {
        Add(Line(0, pen, 1, pen, pen));
    }
    DxfWriteSettings compat;
    compat.compatMapping = true;
    std::vector<std::string> entities = Entities(compat);
    ASSERT_EQ(entities.size(), 8u);
    // Colours for pens 1 to 8 in order; pens 7 and 8 keep their own number.
    const int colours[] = {3, 1, 6, 5, 4, 2, 7, 8};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(
            entities[i].starts_with("LINE 8=0 6=CONTINUOUS 62=" + std::to_string(colours[i]) + " "))
            << entities[i];
    }
}

TEST_F(DxfR12WriterTest, TheFileIsTheSameUnderADecimalCommaLocale) {
    Add(Line(0.5, 1.25, 3.75, 100.125, 1, 1, 2.5));
    Add(Arc(10.5, 20.25, 7.5, 2.5, 12.5, 180.5, 33.25));
    Add(Text("A1.5", 1.5, 2.5, 3.5, 4.5, 0, 0.25, 12.5, 7.5));
    // The expected file has to be written before the comma locale is switched on. The fractions in
    // the elements above make a decimal comma show up in coordinates, dashes, bulges and text
    // sizes.
    std::string expected = Write();
    ASSERT_FALSE(expected.empty());
    test_support::ScopedCommaLocale locale;
    // If the locale could not be set, both files would be equal and the test would prove nothing.
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(Write(), expected);
}

TEST_F(DxfR12WriterTest, AFailedWriteLeavesTheFileThatWasThere) {
    Add(Line(0, 0, 1, 1));
    // The target folder does not exist; the write has to fail without creating it.
    EXPECT_EQ(WriteDxfR12(Path("missing/a.dxf"), 4, false, DxfTextOption::AsDrawn, {}),
              DxfWriteFailed);
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));

    std::string target = Path("plan.dxf");
    m_folder.Write("plan.dxf", "what the user had");
    // Enough lines to take the file past both size limits below; the size check after the loop
    // confirms it.
    for (int i = 0; i < 20000; ++i) {
        Add(Line(i, 0, i, 1));
    }
    // The disk fills up at the first buffer, or after several were handed to the writer thread.
    for (rlim_t limit : {rlim_t{64 * 1024}, rlim_t{1024 * 1024}}) {
        SCOPED_TRACE(limit);
        int16_t result = 0;
        {
            // The limit holds only inside this block, so the checks that follow run without it.
            test_support::FileSizeLimit full(limit);
            result = WriteDxfR12(target, 4, false, DxfTextOption::AsDrawn, {});
        }
        EXPECT_EQ(result, DxfWriteFailed);
        EXPECT_EQ(testing::ReadWholeFile(target), "what the user had");
    }
    // Without a limit the same drawing is written in full and exceeds 2 MB, which shows that both
    // limits cut the file short.
    ASSERT_EQ(WriteDxfR12(Path("whole.dxf"), 4, false, DxfTextOption::AsDrawn, {}), DxfWriteDone);
    EXPECT_GT(std::filesystem::file_size(Path("whole.dxf")), 2u * 1024 * 1024);
    // Removed before the count, so that plan.dxf is the only file the folder should still hold.
    std::filesystem::remove(Path("whole.dxf"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

} // namespace
} // namespace exchange
