/*
 * Feeds JSON texts to ParseMedianGlyph and files to ReadMedianGlyph, and checks the strokes that
 * come back, or that nothing does. The parser is tried first on strings alone: what it reads, what
 * it refuses and how much it takes. The last test writes files to a temporary folder, so that the
 * step from a character to its file and the limit on file size are covered too.
 */
#include "tools/qfx_generator/median_strokes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qfx_generator {
namespace {

TEST(MedianStrokes, ReadsTheMediansAndPassesOverTheOtherMembers) {
    // The first string holds an escaped quote and a closing bracket: skipping the member must not
    // take either for the end of the string or the array.
    std::optional<HersheyGlyph> glyph = ParseMedianGlyph(
        R"({"strokes": ["M 1 2 \"Q\" ]", "L 3 4"], "extra": {"a": [1, {"b": null}], "c": true},)"
        R"( "medians": [[[284, 684], [321.5, 646]], [[10, -20]]], "radStrokes": [1]})");
    ASSERT_TRUE(glyph);
    ASSERT_EQ(glyph->strokes.size(), 2u);
    // The y axis is turned over, 684 to -684, and the fraction is cut off: 321.5 gives 321.
    EXPECT_EQ(glyph->strokes[0], (HersheyStroke{{284, -684}, {321, -646}}));
    EXPECT_EQ(glyph->strokes[1], (HersheyStroke{{10, 20}}));
    EXPECT_EQ(glyph->left, 0);
    EXPECT_EQ(glyph->right, 0);
}

TEST(MedianStrokes, RejectsWhatIsNotAMedianFile) {
    std::string deep(40, '[');
    const std::string cases[] = {
        "",
        "[]",
        R"({"strokes": []})",                             // no medians
        R"({"medians": []})",                             // no stroke
        R"({"medians": [[]]})",                           // a stroke without points
        R"({"medians": [[[1, 2, 3]]]})",                  // three coordinates
        R"({"medians": [[[1, "2"]]]})",                   // a string coordinate
        R"({"medians": [[[1, 1e9]]]})",                   // far outside the box
        R"({"medians": [[[1, nan]]]})",                   //
        R"({"medians": [[[1, 2]]], "medians": [[[3, 4]]]})", // twice
        R"({"medians": [[[1, 2]]]} trailing)",
        R"({"medians": [[[1, 2]]])",                      // cut short
        R"({"strokes": ["open)",                          //
        R"({"x": )" + deep + R"(, "medians": [[[1, 2]]]})", // nested past the bound
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(ParseMedianGlyph(text)) << text;
    }
}

TEST(MedianStrokes, BoundsTheStrokesAndPoints) {
    // withStrokes(1, 2) gives {"medians": [[[1,2],[1,2]]]}.
    auto withStrokes = [](int strokes, int points) {
        std::string text = R"({"medians": [)";
        for (int s = 0; s < strokes; ++s) {
            text += s > 0 ? ",[" : "[";
            for (int p = 0; p < points; ++p) {
                text += p > 0 ? ",[1,2]" : "[1,2]";
            }
            text += "]";
        }
        return text + "]}";
    };
    // Both limits are met at once, 64 * 512 = 32768 points; the two cases below pass one limit and
    // stay well under the other.
    EXPECT_TRUE(ParseMedianGlyph(withStrokes(64, 512)));
    EXPECT_FALSE(ParseMedianGlyph(withStrokes(65, 2)));
    EXPECT_FALSE(ParseMedianGlyph(withStrokes(1, 513)));
}

TEST(MedianStrokes, ReadsTheFileNamedByTheCharacter) {
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "medians";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before it is read.
    std::ofstream(folder / std::filesystem::path(u8"漢.json")) << R"({"medians": [[[0, 900]]]})";

    std::optional<HersheyGlyph> glyph = ReadMedianGlyph(folder, "漢");
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->strokes[0], (HersheyStroke{{0, -900}}));
    EXPECT_FALSE(ReadMedianGlyph(folder, "字"));
    EXPECT_FALSE(ReadMedianGlyph(folder / "missing", "漢"));
    // Past a mebibyte a file is no median file, whatever it holds.
    std::ofstream(folder / std::filesystem::path(u8"字.json"))
        << R"({"medians": [[[0, 900]]]})" << std::string(1 << 20, ' ');
    EXPECT_FALSE(ReadMedianGlyph(folder, "字"));
}

} // namespace
} // namespace qfx_generator
