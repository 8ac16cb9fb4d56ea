/*
 * Checks how path texts, filled outlines and box drawing arms become stroke words. The functions
 * under test return packed 16-bit words, which Steps decodes into points with a draw flag, so that
 * expectations can be written in grid coordinates with y upward. FillOutlines takes the words
 * DrawPath gives, so its test builds its input with that function.
 */
#include "tools/qfx_generator/non_kanji_glyphs.h"

#include <gtest/gtest.h>

#include "engine/model/stroke_font.h"

namespace qfx_generator {
namespace {

using model::StrokeWord;

std::vector<StrokeWord> Steps(const std::vector<uint16_t>& words) {
    std::vector<StrokeWord> steps;
    for (uint16_t word : words) {
        steps.push_back(model::DecodeStrokeWord(word));
    }
    return steps;
}

TEST(DrawPath, MovesDrawsAndCircles) {
    // The point (200, -5) is clamped to the grid and gives (127, 0).
    EXPECT_EQ(Steps(DrawPath("M 1 2 L 3 4 M 200 -5")),
              (std::vector<StrokeWord>{{1, 2, false, false}, {3, 4, true, false},
                                       {127, 0, false, false}}));
    std::vector<StrokeWord> circle = Steps(DrawPath("C 64 64 10"));
    // One move and 36 draws of 10 degrees, so word 9 lies at 90 degrees, above the centre at (64,
    // 64 + 10).
    ASSERT_EQ(circle.size(), 37u);
    EXPECT_EQ(circle.front(), (StrokeWord{74, 64, false, false}));
    EXPECT_EQ(circle[9], (StrokeWord{64, 74, true, false})); // counter-clockwise
    EXPECT_EQ(circle.back(), (StrokeWord{74, 64, true, false}));
    // The last two numbers are the start and end angles, not a sweep: 180 ends at (54, 64).
    std::vector<StrokeWord> arc = Steps(DrawPath("A 64 64 10 90 180"));
    EXPECT_EQ(arc.front(), (StrokeWord{64, 74, false, false}));
    EXPECT_EQ(arc.back(), (StrokeWord{54, 64, true, false}));
}

TEST(DrawPath, MalformedPathsGiveNothing) {
    for (const char* path : {"M 1", "X 1 2", "L 1 2 3", "C 1 2", "A 1 2 3 4", "M a b"}) {
        EXPECT_TRUE(DrawPath(path).empty()) << path;
    }
}

TEST(FillOutlines, HatchesClosedOutlinesOnly) {
    std::vector<uint16_t> square = DrawPath("M 10 10 L 40 10 L 40 40 L 10 40 L 10 10");
    std::vector<StrokeWord> filled = Steps(FillOutlines(square));
    // The five words of the outline stay in front; ten hatch lines follow, a move and a draw for
    // each.
    ASSERT_EQ(filled.size(), 5u + 2 * 10);
    for (size_t i = 5; i < filled.size(); i += 2) {
        EXPECT_EQ(filled[i].x, 10);
        EXPECT_FALSE(filled[i].draw);
        EXPECT_EQ(filled[i + 1].x, 40);
        EXPECT_TRUE(filled[i + 1].draw);
        EXPECT_EQ(filled[i].y, filled[i + 1].y);
    }
    std::vector<uint16_t> open = DrawPath("M 10 10 L 40 10 L 40 40 L 10 40");
    EXPECT_EQ(FillOutlines(open), open);
}

TEST(BoxDrawing, ArmsReachTheEdgesOfTheCell) {
    // The second digit is the arm to the right, the third the arm down, and 0 leaves an arm out.
    EXPECT_EQ(Steps(BoxDrawing("0110")),
              (std::vector<StrokeWord>{{64, 64, false, false}, {127, 64, true, false},
                                       {64, 64, false, false}, {64, 0, true, false}}));
    // A heavy arm is three lines, which start behind the centre so a heavy corner closes.
    std::vector<StrokeWord> heavy = Steps(BoxDrawing("0200"));
    ASSERT_EQ(heavy.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(heavy[i].x, 62);
        EXPECT_EQ(heavy[i + 1].x, 127);
        EXPECT_EQ(heavy[i].y, heavy[i + 1].y);
    }
    EXPECT_EQ(heavy[0].y, 62);
    EXPECT_EQ(heavy[4].y, 66);
}

} // namespace
} // namespace qfx_generator
