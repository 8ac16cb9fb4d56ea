/*
 * Checks how NC text is split into blocks of words and how a word's number becomes a value in
 * millimetres. ReadNcBlock takes characters from an input and fills a block that the caller keeps
 * and passes again; the block also carries the unit settings used for the conversion. A read
 * reports a block, the end of the program or an error, and the last two are reported again on a
 * further read.
 */
#include "viewer/nc_block.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_paths.h"
#include "viewer/nc_input.h"

namespace viewer {
namespace {

// Each block as its words, letter and number as written, separated by blanks.
std::vector<std::string> ReadAllBlocks(const std::string& text) {
    NcMemoryInput input(text);
    NcBlock block;
    std::vector<std::string> blocks;
    while (ReadNcBlock(block, input) == NcBlockRead) {
        std::string shown;
        for (int i = 0; i < block.WordCount(); ++i) {
            const NcWord& w = *block.Word(i);
            // Numbers are shown without leading or trailing zeros, so G01 reads G1 and 10. reads
            // 10; a percent word has no number to show.
            shown += (i == 0 ? "" : " ") + std::string(1, w.letter) +
                     (w.letter == '%' ? "" : platform::FormatRealTrimmed(w.rawValue, 6));
        }
        blocks.push_back(shown);
    }
    return blocks;
}

// An empty string in blocks is a block without words; an empty list means that no block was read.
struct BlockCase {
    const char* name;
    std::string text;
    std::vector<std::string> blocks;
};

TEST(ReadNcBlock, SplitsLinesIntoWords) {
    const std::string longNumber(MaxNcNumberText, '1');
    // Digits gather until the word is closed, which explains the odd results. In 12X5. the 12 is
    // kept when the letter comes and 5. is added to it, giving 125. In G0/X the rest of the line
    // is skipped and the 1 of the next line completes 01. The long number has no decimal point and
    // is held at the largest 32-bit integer.
    const BlockCase cases[] = {
        {"words without separators", "G01X10.Y5.\n", {"G1 X10 Y5"}},
        {"blanks and tabs between words are skipped", "G01 X10.\tY5.\n", {"G1 X10 Y5"}},
        {"a blank inside a number joins its digits", "X1 0.\n", {"X10"}},
        {"case is kept", "g01x10.\n", {"g1 x10"}},
        {"N word is a word like others", "N10G01X5.\n", {"N10 G1 X5"}},
        {"a skipped line joins the next line", "/G01X5.\nY3.\n", {"Y3"}},
        {"a word goes on across a skipped line", "G0/X\n1X5.\n", {"G1 X5"}},
        {"comment inside the block", "G1(go)X1.\n", {"G1 X1"}},
        {"comment across a line break", "G1(a\nb)X2.\nY1.\n", {"G1 X2", "Y1"}},
        {"unclosed comment runs to the end", "G1X2.(open\nY1.\n", {"G1 X2"}},
        {"other character drops the word and the rest of the line",
         "G1X2.;Y3.\nZ1.\n",
         {"G1", "Z1"}},
        {"letter without a number ends the block", "GX1.\nY1.\n", {"", "Y1"}},
        {"letter without a number at the line end is dropped", "G1X\n", {"G1"}},
        {"percent word", "%\nG1\n", {"%", "G1"}},
        {"digits before the first letter join its number", "12X5.\n", {"X125"}},
        {"blank lines and CR LF are skipped", "X1.\r\n\r\n\nY2.\r", {"X1", "Y2"}},
        {"a last line without a line break is read", "G1X5.", {"G1 X5"}},
        {"empty input has no blocks", "", {}},
        {"line of line breaks only", "\n\n", {""}},
        {"bytes above 127 drop the line", "X1.\xE9Y2.\nZ3.\n", {"", "Z3"}},
        {"atof takes the longest number", "X1.2.3Y-.5Z+-1.\n", {"X1.2 Y-0.5 Z0"}},
        {"number text at its limit", "X" + longNumber + "\n", {"X2147483647"}},
        {"number text beyond its limit", "G1X" + longNumber + "1\nY1.\n", {"G1", "Y1"}},
    };
    for (const BlockCase& c : cases) {
        EXPECT_EQ(ReadAllBlocks(c.text), c.blocks) << c.name;
    }
}

TEST(ReadNcBlock, ReturnsEndOnceThenKeepsReturningIt) {
    NcMemoryInput input("G1\n");
    NcBlock block;
    EXPECT_EQ(ReadNcBlock(block, input), NcBlockRead);
    EXPECT_EQ(ReadNcBlock(block, input), NcEndOfProgram);
    // The read that finds the end leaves the block empty instead of keeping G1 from the read
    // before.
    EXPECT_EQ(block.WordCount(), 0);
    EXPECT_EQ(ReadNcBlock(block, input), NcEndOfProgram);
    EXPECT_EQ(block.Word(0), nullptr);
    EXPECT_EQ(block.Word(-1), nullptr);
}

TEST(ReadNcBlock, ReportsAReadErrorOfTheFile) {
    NcFileInput input;
    EXPECT_FALSE(input.Open(test_support::TestDataFolder() + "/viewer")) << "a folder is no file";
    // A regular file whose first page cannot be read.
    ASSERT_TRUE(input.Open("/proc/self/mem"));
    NcBlock block;
    EXPECT_EQ(ReadNcBlock(block, input), NcReadError);
    EXPECT_EQ(ReadNcBlock(block, input), NcReadError);
}

TEST(ReadNcBlock, CutsABlockAtItsWordLimit) {
    std::string text;
    for (size_t i = 0; i < MaxNcBlockWords + 10; ++i) {
        text += "G1";
    }
    text += "\nX1.\n";
    NcMemoryInput input(text);
    NcBlock block;
    ASSERT_EQ(ReadNcBlock(block, input), NcBlockRead);
    EXPECT_EQ(block.WordCount(), static_cast<int>(MaxNcBlockWords));
    // The ten words over the limit are dropped with their line, not carried into the next block.
    ASSERT_EQ(ReadNcBlock(block, input), NcBlockRead);
    EXPECT_EQ(block.WordCount(), 1);
}

struct NumberCase {
    const char* text;
    int16_t metric;
    int32_t integerValue;
    double rawValue;
    double value;
};

TEST(ConvertNcWord, MillimetresInchesAndThousandths) {
    // Without a decimal point a number counts units of 0.001 mm or 0.0001 inch: 10 is 0.010 mm, or
    // 10 * 0.0001 * 25.4 = 0.0254 mm. With a point it is in whole millimetres or inches. A counted
    // number is held to the 32-bit range, raw value included, while one with a point keeps its raw
    // value and has just integerValue limited.
    const NumberCase cases[] = {
        {"10", 1, 10, 10, 0.010},
        {"10.", 1, 10, 10, 10},
        {"-2.75", 1, -2, -2.75, -2.75},
        {"10", 0, 10, 10, 10 * 0.0001 * 25.4},
        {"1.", 0, 1, 1, 25.4},
        {"99999999999.", 1, INT32_MAX, 99999999999.0, 99999999999.0},
        {"-99999999999", 1, INT32_MIN, INT32_MIN, INT32_MIN * 0.001},
        {".", 1, 0, 0, 0},
        {"-", 1, 0, 0, 0},
    };
    for (const NumberCase& c : cases) {
        NcBlock block;
        block.metric = c.metric;
        block.integerUnit = c.metric != 0 ? NcMetricIntegerUnit : NcInchIntegerUnit;
        std::string text = c.text;
        NcWord word = ConvertNcWord('X', text.data(), text.size(), block);
        EXPECT_EQ(word.letter, 'X');
        EXPECT_EQ(word.integerValue, c.integerValue) << c.text;
        EXPECT_DOUBLE_EQ(word.rawValue, c.rawValue) << c.text;
        EXPECT_DOUBLE_EQ(word.value, c.value) << c.text;
    }
}

TEST(ConvertNcWord, IgnoresADecimalCommaLocale) {
    test_support::ScopedCommaLocale comma;
    // Without the locale the test would prove nothing, so it fails here. Under a decimal comma
    // atof would stop at the point and read 1.5 as 1.
    ASSERT_TRUE(comma.Active());
    EXPECT_EQ(ReadAllBlocks("X1.5Y-0.25\n"), std::vector<std::string>{"X1.5 Y-0.25"});
}

TEST(ReadNcBlock, ConvertsWithTheBlocksUnit) {
    NcBlock block;
    // Set before the read: ReadNcBlock replaces the words but leaves the unit alone.
    block.metric = 0;
    block.integerUnit = NcInchIntegerUnit;
    NcMemoryInput input("X1.Y10\n");
    ASSERT_EQ(ReadNcBlock(block, input), NcBlockRead);
    ASSERT_EQ(block.WordCount(), 2);
    EXPECT_DOUBLE_EQ(block.Word(0)->value, 25.4);
    EXPECT_DOUBLE_EQ(block.Word(1)->value, 10 * 0.0001 * 25.4);
}

} // namespace
} // namespace viewer
