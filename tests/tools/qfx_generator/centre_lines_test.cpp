// The centre-line tracer on small drawn pictures: stroke-order numbers go whether apart from,
// touching or inside a stroke, while strokes and a short dot stay; crossings and junctions are
// traced as the strokes that run through them; and the shape judge tells a good trace from a
// poor one.

#include "tools/qfx_generator/centre_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tools/qfx_generator/glyph_judge.h"

namespace qfx_generator {
namespace {

// Pictures as large as the font grid, so a pixel is a grid unit in the judge.
constexpr int Size = 128;
constexpr int StrokeRadius = 6; // strokes about 12 pixels wide, as at the working size
constexpr int NumberRadius = 2; // numbers about 4 pixels wide

InkImage Blank() {
    return {Size, Size, std::vector<uint8_t>(Size * Size, 0)};
}

// A stroke with round ends from (x0, y0) to (x1, y1).
void Stroke(InkImage& image, double x0, double y0, double x1, double y1, double radius) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double dx = x1 - x0;
            const double dy = y1 - y0;
            const double length2 = dx * dx + dy * dy;
            const double t =
                length2 == 0 ? 0 : std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
            if (std::hypot(x - x0 - t * dx, y - y0 - t * dy) <= radius) {
                image.pixels[static_cast<size_t>(y * image.width + x)] = 1;
            }
        }
    }
}

// A figure "7" drawn with the thin pen of the numbers, its top left corner at (x, y).
void Seven(InkImage& image, int x, int y) {
    Stroke(image, x, y, x + 12, y, NumberRadius);
    Stroke(image, x + 12, y, x + 4, y + 18, NumberRadius);
}

size_t InkIn(const InkImage& image, int left, int top, int right, int bottom) {
    size_t count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += image.At(x, y) ? 1 : 0;
        }
    }
    return count;
}

TEST(RemoveStrokeNumbers, TakesNumbersApartTouchingAndInsideAndKeepsStrokesAndDots) {
    InkImage ink = Blank();
    Stroke(ink, 15, 30, 115, 30, StrokeRadius); // a long bar
    Stroke(ink, 64, 85, 66, 89, StrokeRadius);  // a dot stroke
    Seven(ink, 15, 95);                         // a number apart
    Stroke(ink, 52, 38, 52, 56, NumberRadius);  // a "1" standing against the bar from below
    Seven(ink, 90, 15);                         // a number running over the bar
    const InkImage strokes = RemoveStrokeNumbers(ink);

    EXPECT_EQ(InkIn(strokes, 10, 90, 35, 120), 0u) << "the number apart";
    EXPECT_EQ(InkIn(strokes, 40, 40, 65, 60), 0u) << "the number below the bar";
    EXPECT_EQ(InkIn(strokes, 85, 10, 110, 20), 0u) << "the number over the bar, above it";
    EXPECT_EQ(InkIn(strokes, 85, 38, 110, 40), 0u) << "the number over the bar, below it";
    // The bar and the dot keep their ink.
    InkImage bare = Blank();
    Stroke(bare, 15, 30, 115, 30, StrokeRadius);
    Stroke(bare, 64, 85, 66, 89, StrokeRadius);
    size_t kept = 0;
    for (size_t i = 0; i < bare.pixels.size(); ++i) {
        kept += bare.pixels[i] & strokes.pixels[i];
    }
    EXPECT_GE(kept, bare.InkCount() * 98 / 100);
    EXPECT_GT(InkIn(strokes, 55, 75, 80, 100), 100u) << "the dot";
}

std::string Shape(const HersheyStroke& stroke) {
    std::string text;
    for (const HersheyPoint& p : stroke) {
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return text;
}

// The stroke (in sub-pixels) runs within tolerance (pixels) of the straight line from (x0, y0)
// to (x1, y1), end to end, and within a pixel of it all the way.
void ExpectStraight(const HersheyStroke& stroke, double x0, double y0, double x1, double y1,
                    double tolerance) {
    ASSERT_GE(stroke.size(), 2u);
    auto pixels = [](const HersheyPoint& p) {
        return std::pair(static_cast<double>(p.x) / CentreLineSubdivision,
                         static_cast<double>(p.y) / CentreLineSubdivision);
    };
    const auto [fx, fy] = pixels(stroke.front());
    const auto [bx, by] = pixels(stroke.back());
    EXPECT_LE(std::hypot(fx - x0, fy - y0), tolerance) << Shape(stroke);
    EXPECT_LE(std::hypot(bx - x1, by - y1), tolerance) << Shape(stroke);
    const double length = std::hypot(x1 - x0, y1 - y0);
    for (const HersheyPoint& p : stroke) {
        const auto [x, y] = pixels(p);
        EXPECT_LE(std::abs((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)) / length, 1.0)
            << Shape(stroke);
    }
}

InkImage Drawn(const std::vector<std::array<double, 4>>& strokes) {
    InkImage ink = Blank();
    for (const auto& [x0, y0, x1, y1] : strokes) {
        Stroke(ink, x0, y0, x1, y1, StrokeRadius);
    }
    return ink;
}

const std::vector<std::array<double, 4>> Cross = {{15, 64, 113, 64}, {64, 15, 64, 113}};

TEST(TraceCentreLines, CrossingBarsAreTwoStraightStrokesThroughTheCrossing) {
    const CentreLines lines = TraceCentreLines(Drawn(Cross));
    ASSERT_EQ(lines.strokes.size(), 2u);
    ExpectStraight(lines.strokes[0], 64, 15, 64, 113, 3); // the upright, from its top
    ExpectStraight(lines.strokes[1], 15, 64, 113, 64, 3); // the bar, from its left end
    EXPECT_NEAR(lines.strokeWidth, 2 * StrokeRadius, 1.5);
}

TEST(TraceCentreLines, JunctionsCornersAndDotsKeepTheirStrokes) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 4>> strokes;
        size_t traced;
    };
    const Case cases[] = {
        {"T: the bar runs on, the stem ends at it", {{15, 25, 113, 25}, {64, 25, 64, 113}}, 2},
        {"L: one stroke round the corner", {{25, 15, 25, 105}, {25, 105, 113, 105}}, 1},
        {"a bar and a dot apart", {{15, 25, 113, 25}, {64, 80, 65, 82}}, 2},
        {"a slanting stroke", {{25, 25, 105, 95}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TraceCentreLines(Drawn(c.strokes)).strokes.size(), c.traced);
    }
}

TEST(JudgeGlyph, PassesAFaithfulTraceAndFailsAMissingOrStrayStroke) {
    const InkImage ink = Drawn(Cross);
    const CentreLines lines = TraceCentreLines(ink);
    // A pixel a grid unit, y upward on the grid; the traced lines are in sub-pixels.
    const GlyphPlacement placement{0, Size - 1.0, 1, 1};
    const GlyphPlacement linePlacement{0, Size - 1.0, 1.0 / CentreLineSubdivision,
                                       1.0 / CentreLineSubdivision};
    auto judge = [&](const std::vector<HersheyStroke>& strokes) {
        return JudgeGlyph(*PlaceSimplifiedGlyph(HersheyGlyph{0, 0, strokes}, linePlacement), ink,
                          lines.strokeWidth, placement);
    };
    EXPECT_TRUE(judge(lines.strokes).Passes());
    EXPECT_LT(judge({lines.strokes[0]}).covered, MinCoveredShare);
    std::vector<HersheyStroke> stray = lines.strokes;
    stray.push_back({{20, 20}, {160, 20}, {160, 160}});
    const GlyphJudgement extra = judge(stray);
    EXPECT_GE(extra.covered, MinCoveredShare);
    EXPECT_GT(extra.outside, MaxOutsideShare);
}

} // namespace
} // namespace qfx_generator
