/*
 * Checks how a text with stacked values is split at its formatting codes and where the parts land
 * in the drawing. SplitStackedText is first called directly on short strings. The fixture then
 * puts a string into an MTEXT inside a block, has a DIMENSION name that block, imports the whole
 * and compares the printed records, which show position, size and widened characters together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/dxf12/dxf_r12_stacked_text.h"
#include "tests/exchange/dxf12/dxf_import_test_support.h"

namespace exchange {
namespace {

using testing::DxfImportTest;
using testing::DxfText;
using testing::Groups;
using testing::Section;

TEST(DxfStackedText, SplitsAtTheStackingCodesAndDropsFormatting) {
    struct Case {
        std::string text;
        DxfStackedText parts;
    };
    // A caret separates upper from lower, while "3/4" stays whole as the upper part. In "\x95\\S"
    // the first byte is a lead byte of code page 932, so the backslash belongs to the character
    // and starts no code. An incomplete \U+ code is kept as it stands, but a lone backslash at the
    // end is dropped.
    const Case cases[] = {
        {"10\\S+0.1^-0.2;", {"10", "+0.1", "-0.2", true}},
        {"{5\\S1^ 2;}", {"5", "1", "2", true}},
        {"\\U+2205 8\\S3/4;", {"\x83\xD3 8", "3/4", "", true}},
        {"A\\U+00B0\\{B\\}", {"A\\U+00B0{B}", "", "", false}},
        {"1\\S\\M+182A0^2;", {"1", "\\M+182A0", "2", true}},
        {"\x95\\S", {"\x95\\S", "", "", false}},
        {"12\\U+22", {"12\\U+22", "", "", false}},
        {"7\\", {"7", "", "", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DxfStackedText parts = SplitStackedText(c.text);
        EXPECT_EQ(parts.main, c.parts.main);
        EXPECT_EQ(parts.upper, c.parts.upper);
        EXPECT_EQ(parts.lower, c.parts.lower);
        EXPECT_EQ(parts.stacked, c.parts.stacked);
    }
}

// The MTEXT stands at (10,50) with height 2. The block name *D1 has to match the one Read gives
// the DIMENSION, as it is the only link between the two.
Groups DimensionWithText(const std::string& text, const std::string& attachment) {
    return {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"},         {2, "*D1"},
            {70, "1"},      {10, "0"},     {20, "0"},    {0, "MTEXT"},     {8, "0"},
            {10, "10"},     {20, "50"},    {40, "2"},    {71, attachment}, {1, text},
            {0, "ENDBLK"},  {8, "0"},      {0, "ENDSEC"}};
}

class DxfStackedTextTest : public DxfImportTest {
protected:
    std::vector<std::string> Read(const std::string& text, const std::string& attachment) {
        Groups dimension = {{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}};
        EXPECT_EQ(
            Import(DxfText({DimensionWithText(text, attachment), Section("ENTITIES", dimension)})),
            DxfReadDone);
        return Imported();
    }
};

// Attachment 7 puts the lower left corner of the run at (10,50). For 5 the run moves back by half
// its length and height, to 10 - 8.8 / 2 = 5.6 and 50 - 1 = 49; for 9 by its full length, to 10 -
// 8.8 = 1.2; for 1 down by its height, to 48.
TEST_F(DxfStackedTextTest, DimensionTextsStackTheirValuesAfterTheMainPart) {
    const std::string head = "text pen=1 layer=0 flags=0 ";
    const std::string big = " w=2 h=2 sp=0 dir=0 slant=0 ";
    // Stacked values have 0.6 of the main height, 2 x 0.6 = 1.2, and the upper one stands that
    // much above the lower.
    const std::string small = " w=1.2 h=1.2 sp=0 dir=0 slant=0 ";
    struct Case {
        std::string attachment;
        std::vector<std::string> lines;
    };
    // The main part is 4 long, each stacked value 4.8: the run is 8.8 long.
    const Case cases[] = {
        {"7",
         {head + "(10,50)" + big + "\"１０\"", head + "(14,51.2)" + small + "\"＋０．１\"",
          head + "(14,50)" + small + "\"－０．２\"", "sep"}},
        {"1",
         {head + "(10,48)" + big + "\"１０\"", head + "(14,49.2)" + small + "\"＋０．１\"",
          head + "(14,48)" + small + "\"－０．２\"", "sep"}},
        {"5",
         {head + "(5.6,49)" + big + "\"１０\"", head + "(9.6,50.2)" + small + "\"＋０．１\"",
          head + "(9.6,49)" + small + "\"－０．２\"", "sep"}},
        {"9",
         {head + "(1.2,50)" + big + "\"１０\"", head + "(5.2,51.2)" + small + "\"＋０．１\"",
          head + "(5.2,50)" + small + "\"－０．２\"", "sep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        EXPECT_EQ(Read("10\\S+0.1^-0.2;", c.attachment), c.lines);
    }
}

// The font code and the braces leave no trace in the output. The main part is one widened
// character 2 long, so the value starts at x = 12, and it stays raised to 51.2 although nothing
// stands below it.
TEST_F(DxfStackedTextTest, StackedValueWithoutALowerPartAddsTwoTexts) {
    EXPECT_EQ(Read("{\\fArial;5\\S+1;}", "7"),
              (std::vector<std::string>{
                  "text pen=1 layer=0 flags=0 (10,50) w=2 h=2 sp=0 dir=0 slant=0 \"５\"",
                  "text pen=1 layer=0 flags=0 (12,51.2) w=1.2 h=1.2 sp=0 dir=0 slant=0 \"＋１\"",
                  "sep"}));
}

} // namespace
} // namespace exchange
