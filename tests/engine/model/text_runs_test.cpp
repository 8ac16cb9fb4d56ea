/*
 * Runs strings of half-width and full-width characters through the counting and length functions
 * and compares the results with one table. The functions take plain strings and sizes, so no text
 * record or font is involved.
 */
#include "engine/model/text_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace model {
namespace {

// "あい" in code page 932.
const std::string TwoFullWidth = "\x82\xa0\x82\xa2";

TEST(TextRuns, CountsAndLengthsOfHalfAndFullWidthTexts) {
    // The string width gives a single byte half a width, so "ABC" is 3 * 1 + 2 * 1 = 5; the run
    // length gives it the full size, 3 * 2 + 2 = 8. An empty text has -1 gaps and so a length of
    // minus one spacing.
    const struct {
        std::string text;
        int characters;
        double singleByte, doubleByte;
        double width, spacing, stringWidth;
        double size, runLength;
    } cases[] = {
        {"ABC", 3, 3, 0, 2, 1, 5, 2, 8},
        {TwoFullWidth, 2, 0, 2, 2, 0.5, 4.5, 3, 6.5},
        {"A" + TwoFullWidth, 3, 1, 2, 4, 0, 10, 1, 3},
        {"", 0, 0, 0, 2, 1, -1, 5, -1},
        {"AB\x82", 2, 2, 0, 2, 0, 2, 1, 2}, // a lead byte without its trail is no character
    };
    for (const auto& c : cases) {
        TextCharCounts counts;
        EXPECT_EQ(CountTextCharsByWidth(c.text, counts), c.characters) << c.text;
        EXPECT_EQ(counts.singleByte, c.singleByte) << c.text;
        EXPECT_EQ(counts.doubleByte, c.doubleByte) << c.text;
        EXPECT_EQ(counts.extra, 0) << c.text;
        EXPECT_EQ(CountTextChars(c.text), c.characters) << c.text;
        EXPECT_DOUBLE_EQ(TextStringWidth(c.text, c.width, c.spacing), c.stringWidth) << c.text;
        EXPECT_DOUBLE_EQ(TextRunLength(c.text, c.size, c.spacing), c.runLength) << c.text;
    }
}

} // namespace
} // namespace model
