// Stroke-font texts in the NC export, with a font of three synthetic glyphs: the layouts of the
// "STFont" setting, vertical text, glyph arcs with and without slant and mirrored, characters
// without a glyph, and the bounds of the glyph look-up.

#include "cam/nc_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "cam/nc_program_writer.h"
#include "engine/model/shift_jis_text.h"
#include "engine/model/stroke_font.h"
#include "tests/cam/nc_export_test_support.h"
#include "tests/support/synthetic_stroke_font.h"

namespace cam {
namespace {

using test_support::DrawWord;
using test_support::MoveWord;
using testing::NcExportTest;
using testing::Text;

// "A" a diagonal stroke, "I" a bar, "O" the upper half of a circle drawn with an arc word; every
// other character has no glyph.
std::map<uint16_t, std::vector<uint16_t>> ThreeGlyphs() {
    // The word marked true is a point the arc passes through and the next word is its end: (96,
    // 64), (64, 96) and (32, 64) lie on the circle of radius 32 about (64, 64).
    return {
        {model::HalfWidthToJis('A'), {MoveWord(16, 0), DrawWord(48, 96)}},
        {model::HalfWidthToJis('I'), {MoveWord(32, 0), DrawWord(32, 96)}},
        {model::HalfWidthToJis('O'), {MoveWord(96, 64), DrawWord(64, 96, true), DrawWord(32, 64)}},
    };
}

// Single-byte glyph cells of 0.1 mm per grid unit both ways, at (10, 20) with spacing 1.
model::ElementRecord CellText(std::string text, uint8_t flags = 0) {
    // A single-byte cell is half the width, 12.8 mm, so grid x 16 of the first "A" lands at 10 +
    // 1.6 = 11.6 mm, written as X11600.
    return Text(std::move(text), 10, 20, 25.6, 12.8, 1, flags);
}

class NcTextTest : public NcExportTest {
protected:
    void SetUp() override {
        NcExportTest::SetUp();
        // The font is shared state outside the fixture, so it is installed for each test and freed
        // in TearDown before the drawing goes.
        test_support::InstallStrokeFont(ThreeGlyphs());
    }
    void TearDown() override {
        model::FreeStrokeFont();
        NcExportTest::TearDown();
    }
};

// One value of strokeTextLayout with the moves it must give; why is printed with a failure.
struct LayoutCase {
    int layout;
    const char* text;
    std::vector<std::string> moves;
    const char* why;
};

TEST_F(NcTextTest, LayoutsPlaceTheGlyphs) {
    const LayoutCase cases[] = {
        {0,
         "AA",
         {"G00X11600Y20000", "G01X14800Y29600", "G00X25400Y20000", "G01X28600Y29600"},
         "fixed cells: the second starts w/2 + s after the first"},
        {7,
         "AA",
         {"G00X10000Y20000", "G01X13200Y29600", "G00X14200Y20000", "G01X17400Y29600"},
         "ink from the insertion point, the second s after the end of the first"},
        {1,
         "AA",
         {"G00X11600Y20000", "G01X14800Y29600", "G00X35000Y20000", "G01X38200Y29600"},
         "the ink spread over the nominal length 26.6"},
        {2,
         "AA",
         {"G00X10000Y20000", "G01X19920Y29600", "G00X26680Y20000", "G01X36600Y29600"},
         "gaps take 0.3 of the free length, widened glyphs the rest"},
        {2,
         "II",
         {"G00X14480Y20000", "G01X14480Y29600", "G00X32120Y20000", "G01X32120Y29600"},
         "bars without width stand in the middle of their share of the stretch"},
        {4,
         "II",
         {"G00X10000Y20000", "G01X10000Y29600", "G00X11000Y20000", "G01X11000Y29600"},
         "band profiles: the bars s apart from the insertion point"},
        {8,
         "AA",
         {"G00X29200Y20000", "G01X32400Y29600", "G00X33400Y20000", "G01X36600Y29600"},
         "ink boxes s apart, ending at the end of the nominal length"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.layout) + ": " + c.why);
        model::CElementIterator it(List());
        for (int32_t n = 0; n < List().recordCount; ++n) {
            // The texts of earlier cases stay in the list but are marked deleted, so the export
            // writes the text of this case alone.
            it.GetRecord(n).SetState(model::StateDeleted);
        }
        Add(CellText(c.text));
        EXPECT_EQ(Moves({.strokeTextLayout = c.layout}), c.moves);
    }
}

TEST_F(NcTextTest, VerticalTextRunsDownFromTheInsertionPoint) {
    Add(CellText("AA", model::TextVerticalFlag));
    // The first cell hangs below the insertion point, its foot at 20 - 12.8 = 7.2. The next is h +
    // s = 13.8 lower, at -6.6, while X stays the same.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"G00X11600Y7200", "G01X14800Y16800",
                                                 "G00X11600Y-6600", "G01X14800Y3000"}));
}

TEST_F(NcTextTest, CharactersWithoutAGlyphWriteNothing) {
    Add(CellText("ZAZ"));
    // A missing glyph still takes its cell: the "A" stands at 25.4, where the second character of
    // a fixed-cell text starts its ink.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"G00X25400Y20000", "G01X28600Y29600"}));
}

TEST_F(NcTextTest, GlyphArcsBecomeArcsAndMirroredCellsTurnThem) {
    Add(CellText("O"));
    model::ElementRecord mirrored = CellText("O");
    // The negative width runs the cell to the left of x = 10: the start at 19.6 becomes 10 - 9.6 =
    // 0.4, and the counter-clockwise G03 has to become G02.
    mirrored.text.width = -25.6;
    Add(mirrored);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"G00X19600Y26400", "G01X19600Y26400",
                                                 "G17G03X13200Y26400I-3200J0", "G00X400Y26400",
                                                 "G01X400Y26400", "G17G02X6800Y26400I3200J0"}));
}

// A slant turns the circle into an ellipse, which G02 and G03 cannot describe, so the arc must
// come out as short lines. The test takes the slant off each written point and measures its
// distance from the centre of the upright circle.
TEST_F(NcTextTest, GlyphArcsOfSlantedTextAreChordsOnTheSlantedCircle) {
    model::ElementRecord slanted = CellText("O");
    slanted.text.slant = 20;
    Add(slanted);
    const std::vector<std::string> moves = Moves();
    ASSERT_GT(moves.size(), 8u);
    const double lean = std::tan(20 * std::numbers::pi / 180);
    for (size_t i = 0; i < moves.size(); ++i) {
        // Each chord is a pair: G00 to its start, then G01 to its end.
        ASSERT_EQ(moves[i].substr(0, 3), i % 2 == 0 ? "G00" : "G01") << moves[i];
        double x = 0;
        double y = 0;
        ASSERT_EQ(std::sscanf(moves[i].c_str() + 3, "X%lfY%lf", &x, &y), 2) << moves[i];
        // Unslanted, every point lies on the circle of radius 3.2 about (16.4, 26.4).
        const double v = y / 1000 - 20;
        const double u = x / 1000 - 10 - lean * v;
        // The tolerance leaves room for coordinates rounded to 0.001 mm.
        EXPECT_NEAR(std::hypot(u - 6.4, v - 6.4), 3.2, 0.002) << moves[i];
    }
    // The last chord must end exactly on the arc's end, u = 3.2 and v = 6.4, which the slant moves
    // right by lean * 6.4.
    EXPECT_EQ(moves.back(),
              "G01X" + std::to_string(std::lround((13.2 + lean * 6.4) * 1000)) + "Y26400");
}

// Takes the program in memory, since NcProgramWriter needs an output even where only the look-up
// is tested.
class StringOutput final : public NcOutput {
public:
    bool Write(std::string_view bytes) override {
        m_text += bytes;
        return true;
    }
    std::string m_text;
};

TEST(NcGlyphLookUp, TheIndexArithmeticAndBothBounds) {
    // 0x2121 is the entry at byte 4; 0x7821 would be the entry at 32716, past the index.
    std::vector<uint8_t> image = test_support::StrokeFontImage(
        {{0x2121, {MoveWord(0, 0), DrawWord(1, 1)}}, {0x2221, {DrawWord(2, 2)}}});
    // An entry has 4 bytes and a row 94 codes, so the first code of the second row is entry 1 + 94
    // = 95.
    ASSERT_EQ(model::StrokeFontEntryOffset(0x2121), 4u);
    ASSERT_EQ(model::StrokeFontEntryOffset(0x2221), 4u * 95);
    // An entry whose glyph starts at the end of the file.
    const uint32_t end = static_cast<uint32_t>(image.size());
    // The entry is changed before the font adopts the image. Its code is inside the index, so the
    // offset has a value to dereference.
    platform::StoreLe32(image.data() + *model::StrokeFontEntryOffset(0x2321),
                        model::StrokeEntry(end, 1));
    model::StrokeFont font;
    font.Adopt(image);
    StringOutput output;
    NcProgramWriter program(output);
    NcTextWriter texts(program, font, 0, 1);
    // The look-up answers with the number of words in the glyph, two here and one for the next
    // code; 0 stands for no glyph.
    EXPECT_EQ(texts.LookUpNcGlyph(0x2121), 2u);
    EXPECT_EQ(texts.LookUpNcGlyph(0x2221), 1u);
    EXPECT_EQ(texts.LookUpNcGlyph(0x2321), 0u) << "a glyph that starts at the end of the file";
    EXPECT_EQ(texts.LookUpNcGlyph(0x2421), 0u) << "an entry that points past the file";
    EXPECT_EQ(texts.LookUpNcGlyph(0x7821), 0u) << "past the index";
    EXPECT_EQ(texts.LookUpNcGlyph(0x2020), 0u) << "below the first code";
}

} // namespace
} // namespace cam
