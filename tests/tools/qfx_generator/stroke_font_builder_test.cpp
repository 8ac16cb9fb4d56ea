/*
 * Checks how PlaceSimplifiedGlyph turns strokes of points into stroke words within the budget of
 * one glyph. Points on a straight run go, and small detail goes where the budget asks for it, but
 * strokes are not dropped to make room; a glyph that cannot fit gives no words. The Identity
 * placement lets the results be compared with the source points directly.
 */
#include "tools/qfx_generator/stroke_font_builder.h"

#include <gtest/gtest.h>

#include "engine/model/stroke_font.h"

namespace qfx_generator {
namespace {

constexpr GlyphPlacement Identity{0, 0, 1, -1}; // grid = source point, y upward

std::vector<model::StrokeWord> Steps(const std::vector<uint16_t>& words) {
    std::vector<model::StrokeWord> steps;
    for (uint16_t word : words) {
        steps.push_back(model::DecodeStrokeWord(word));
    }
    return steps;
}

TEST(PlaceSimplifiedGlyph, KeepsCornersAndDropsPointsOnAStraightRun) {
    HersheyGlyph glyph;
    glyph.strokes.push_back({{10, 10}, {20, 10}, {30, 10}, {40, 10}, {40, 50}});
    // Two equal points must stay a move and a draw to the same place: a move alone would leave no
    // mark.
    glyph.strokes.push_back({{60, 60}, {60, 60}}); // a dot
    std::optional<std::vector<uint16_t>> words = PlaceSimplifiedGlyph(glyph, Identity);
    ASSERT_TRUE(words);
    EXPECT_EQ(Steps(*words), (std::vector<model::StrokeWord>{{10, 10, false, false},
                                                             {40, 10, true, false},
                                                             {40, 50, true, false},
                                                             {60, 60, false, false},
                                                             {60, 60, true, false}}));
}

TEST(PlaceSimplifiedGlyph, SimplifiesJustEnoughToFitTheWordBudget) {
    // 24 strokes of 20 points, 480 words as they stand: waves of 1 unit in the even strokes, of 3
    // units in the odd ones.
    HersheyGlyph glyph;
    for (int s = 0; s < 24; ++s) {
        HersheyStroke stroke;
        for (int p = 0; p < 20; ++p) {
            // x runs from 5 to 119 and y from 3 to 121, so the waves stay inside the grid and keep
            // their full height.
            stroke.push_back({5 + p * 6, 3 + s * 5 + (p % 2) * (s % 2 == 0 ? 1 : 3)});
        }
        glyph.strokes.push_back(stroke);
    }
    std::optional<std::vector<uint16_t>> words = PlaceSimplifiedGlyph(glyph, Identity);
    ASSERT_TRUE(words);
    EXPECT_LE(words->size(), model::MaxStrokeGlyphWords);
    std::vector<model::StrokeWord> steps = Steps(*words);
    std::vector<size_t> moves;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].draw) {
            moves.push_back(i);
        }
    }
    ASSERT_EQ(moves.size(), 24u) << "no stroke is dropped";
    // The end of the list serves as one more start, which gives the last stroke its length.
    moves.push_back(steps.size());
    for (size_t s = 0; s < 24; ++s) {
        size_t length = moves[s + 1] - moves[s];
        if (s % 2 == 0) {
            EXPECT_EQ(length, 2u) << "the small waves go, stroke " << s;
        } else {
            EXPECT_GT(length, 5u) << "the large waves stay, stroke " << s;
        }
    }
}

TEST(PlaceSimplifiedGlyph, GivesUpOnMoreStrokesThanTheBudgetHolds) {
    HersheyGlyph glyph;
    for (int s = 0; s < 128; ++s) {
        // A stroke needs at least a move and a draw, so 128 strokes need 256 words and there is no
        // point left to drop.
        glyph.strokes.push_back({{s % 100, 0}, {s % 100, 10}});
    }
    EXPECT_FALSE(PlaceSimplifiedGlyph(glyph, Identity));
}

} // namespace
} // namespace qfx_generator
