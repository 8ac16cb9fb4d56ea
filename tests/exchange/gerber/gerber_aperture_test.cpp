/*
 * Checks the lines and arcs an aperture yields when it is flashed at a position, mostly by
 * comparing them with expected text. Aperture() builds the object from a shape, its values and a
 * unit scale, and FlashOutline turns the elements of one flash into strings. The last two tests
 * call NextFlashElement themselves: a call with coordinates starts a flash, and calls with
 * NextFlashPosition for both go on with it until nullptr. The aperture therefore carries the state
 * of the walk between calls, and the tests build a new one for each shape.
 */
#include "exchange/gerber/gerber_aperture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/exchange/gerber/gerber_test_support.h"

namespace exchange {
namespace {

using testing::FlashOutline;

// Values beyond the given list stay as the default constructor leaves them. The copy has no bound
// of its own, so a list must fit the aperture's values array.
CGerberAperture Aperture(int16_t shape, std::vector<double> values, double unitScale = 1.0) {
    CGerberAperture aperture;
    aperture.shape = shape;
    for (size_t i = 0; i < values.size(); ++i) {
        aperture.values[i] = values[i];
    }
    aperture.unitScale = unitScale;
    return aperture;
}

// The unit scale applies to the aperture's values but not to x and y, which are already in the
// units of the outline.
struct OutlineCase {
    const char* name;
    int16_t shape;
    std::vector<double> values;
    double unitScale;
    double x;
    double y;
    std::vector<std::string> outline;
};

const OutlineCase OutlineCases[] = {
    {"circle in an inch file",
     ApertureCircle,
     {0.05},
     25.4,
     10,
     20,
     {"arc (10,20) r=0.635 start=0 sweep=360"}},
    {"circle with a round hole",
     ApertureCircle,
     {1, 0.4},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=0 sweep=360", "arc (0,0) r=0.2 start=0 sweep=360"}},
    {"circle with a square hole",
     ApertureCircle,
     {1, 0.4, 0.2},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=0 sweep=360", "line (-0.2,-0.1)-(0.2,-0.1)",
      "line (0.2,-0.1)-(0.2,0.1)", "line (0.2,0.1)-(-0.2,0.1)", "line (-0.2,0.1)-(-0.2,-0.1)"}},
    {"rectangle, counter-clockwise from the lower left",
     ApertureRectangle,
     {0.06, 0.03},
     1,
     1,
     2,
     {"line (0.97,1.985)-(1.03,1.985)", "line (1.03,1.985)-(1.03,2.015)",
      "line (1.03,2.015)-(0.97,2.015)", "line (0.97,2.015)-(0.97,1.985)"}},
    {"rectangle without a height is a square",
     ApertureRectangle,
     {2, 0, 0.5},
     1,
     0,
     0,
     {"line (-1,-1)-(1,-1)", "line (1,-1)-(1,1)", "line (1,1)-(-1,1)", "line (-1,1)-(-1,-1)"}},
    {"wide obround",
     ApertureObround,
     {2, 1},
     1,
     0,
     0,
     {"line (-0.5,-0.5)-(0.5,-0.5)", "arc (0.5,0) r=0.5 start=270 sweep=180",
      "line (0.5,0.5)-(-0.5,0.5)", "arc (-0.5,0) r=0.5 start=90 sweep=180"}},
    {"tall obround",
     ApertureObround,
     {1, 2},
     1,
     0,
     0,
     {"arc (0,-0.5) r=0.5 start=180 sweep=180", "line (0.5,-0.5)-(0.5,0.5)",
      "arc (0,0.5) r=0.5 start=0 sweep=180", "line (-0.5,0.5)-(-0.5,-0.5)"}},
    {"square obround is a circle",
     ApertureObround,
     {1, 1},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=0 sweep=360"}},
    {"obround without a height is a circle",
     ApertureObround,
     {1, 0, 0.5},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=0 sweep=360"}},
    {"square polygon",
     AperturePolygon,
     {2, 4, 0},
     1,
     0,
     0,
     {"line (1,0)-(0,1)", "line (0,1)-(-1,0)", "line (-1,0)-(0,-1)", "line (0,-1)-(1,0)"}},
    {"polygon of two vertices is a circle",
     AperturePolygon,
     {2, 2},
     1,
     0,
     0,
     {"arc (0,0) r=1 start=0 sweep=360"}},
    {"polygon of a million vertices is a circle",
     AperturePolygon,
     {2, 1e6},
     1,
     0,
     0,
     {"arc (0,0) r=1 start=0 sweep=360"}},
    {"thermal whose gap is not below its inner diameter",
     ApertureThermal,
     {1, 0.5, 0.6, 0},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=36.8699 sweep=16.2602", "arc (0,0) r=0.5 start=126.8699 sweep=16.2602",
      "arc (0,0) r=0.5 start=216.8699 sweep=16.2602",
      "arc (0,0) r=0.5 start=306.8699 sweep=16.2602"}},
    {"thermal without an inner diameter is a circle",
     ApertureThermal,
     {1, 0, 0.2},
     1,
     0,
     0,
     {"arc (0,0) r=0.5 start=0 sweep=360"}},
    {"size 0 is a point", ApertureRectangle, {0, 1}, 1, 3, 4, {"line (3,4)-(3,4)"}},
    {"negative size has no outline", ApertureCircle, {-1}, 1, 0, 0, {}},
    {"unknown shape has no outline", 5, {1}, 1, 0, 0, {}},
};

// Comparing whole vectors also pins the number and order of the elements, so a shape that starts
// at another corner fails here even if it looks the same when drawn.
TEST(GerberAperture, FlashOutlines) {
    for (const OutlineCase& c : OutlineCases) {
        SCOPED_TRACE(c.name);
        CGerberAperture aperture = Aperture(c.shape, c.values, c.unitScale);
        EXPECT_EQ(FlashOutline(aperture, c.x, c.y), c.outline);
    }
}

// The vertices lie on a circle of radius 1 around (5,5). The second is at 60 degrees, (5 + 0.5, 5
// + 0.866), and the last line must end exactly where the first began.
TEST(GerberAperture, HexagonStartsOnThePositiveXAxisAndCloses) {
    CGerberAperture hexagon = Aperture(AperturePolygon, {2, 6, 0});
    std::vector<std::string> outline = FlashOutline(hexagon, 5, 5);
    ASSERT_EQ(outline.size(), 6u);
    EXPECT_EQ(outline.front(), "line (6,5)-(5.5,5.866)");
    EXPECT_EQ(outline.back(), "line (5.5,4.134)-(6,5)");
}

// Each quarter is a closed contour of outer arc, side, inner arc and side, which makes 4 * 4 = 16
// elements.
TEST(GerberAperture, ThermalQuartersCloseOverTheirGaps) {
    CGerberAperture thermal = Aperture(ApertureThermal, {1, 0.6, 0.1, 0});
    std::vector<std::string> outline = FlashOutline(thermal, 0, 0);
    ASSERT_EQ(outline.size(), 16u);
    // The sides of each gap run parallel at half the gap's width from the quadrant's axis.
    EXPECT_EQ(outline[0], "arc (0,0) r=0.5 start=5.7392 sweep=78.5217");
    // At 0.05 from the axis the outer circle is met at sqrt(0.5² - 0.05²) = 0.4975 and the inner
    // one at sqrt(0.3² - 0.05²) = 0.2958.
    EXPECT_EQ(outline[1], "line (0.05,0.4975)-(0.05,0.2958)");
    // The inner arc runs backwards so that the contour stays connected: it starts at 90 -
    // asin(0.05 / 0.3) = 80.4059 degrees and its sweep is negative.
    EXPECT_EQ(outline[2], "arc (0,0) r=0.3 start=80.4059 sweep=-70.8119");
    EXPECT_EQ(outline[3], "line (0.2958,0.05)-(0.4975,0.05)");
}

// Two rings give two circles each, and the cross hair two rectangles of four lines: 4 + 8 = 12.
// The radius falls by 0.5 at every circle, first for the ring's thickness and then for the gap.
TEST(GerberAperture, MoireRingsShrinkAndCrossHairFollows) {
    CGerberAperture moire = Aperture(ApertureMoire, {5, 0.5, 0.5, 2, 0.1, 6, 0});
    std::vector<std::string> outline = FlashOutline(moire, 0, 0);
    ASSERT_EQ(outline.size(), 12u);
    EXPECT_EQ(outline[0], "arc (0,0) r=2.5 start=0 sweep=360");
    EXPECT_EQ(outline[1], "arc (0,0) r=2 start=0 sweep=360");
    EXPECT_EQ(outline[2], "arc (0,0) r=1.5 start=0 sweep=360");
    EXPECT_EQ(outline[3], "arc (0,0) r=1 start=0 sweep=360");
    EXPECT_EQ(outline[4], "line (-3,-0.05)-(3,-0.05)");
    EXPECT_EQ(outline[8], "line (0.05,-3)-(0.05,3)");

    // With thickness and gap 0 the radius never shrinks, so only MaxMoireRepeats ends the rings,
    // however large the requested count is.
    CGerberAperture endless = Aperture(ApertureMoire, {5, 0, 0, 1e9});
    EXPECT_EQ(FlashOutline(endless, 0, 0).size(), 2u * MaxMoireRepeats);
}

TEST(GerberAperture, TheNextPositionContinuesTheFlashBeingWalked) {
    CGerberAperture square = Aperture(ApertureRectangle, {1, 1});
    // No flash has been started yet, so there is nothing to continue.
    EXPECT_EQ(square.NextFlashElement(NextFlashPosition, NextFlashPosition), nullptr);
    ASSERT_NE(square.NextFlashElement(0, 0), nullptr);
    int more = 0;
    while (square.NextFlashElement(NextFlashPosition, NextFlashPosition) != nullptr) {
        ++more;
    }
    // The starting call already delivered the first of the square's four lines.
    EXPECT_EQ(more, 3);
    EXPECT_EQ(square.NextFlashElement(NextFlashPosition, NextFlashPosition), nullptr);
}

TEST(GerberAperture, OutlineRecordsAreNewSolidElements) {
    CGerberAperture circle = Aperture(ApertureCircle, {2});
    // The flash is at 0, so the centre at 1 can come only from this offset.
    circle.offsetX = 1;
    const model::ElementRecord* arc = circle.NextFlashElement(0, 0);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->type, model::ElementType::Arc);
    EXPECT_EQ(arc->arc.cx, 1);
    EXPECT_EQ(arc->arc.ra, arc->arc.rb);
    EXPECT_EQ(arc->arc.rotation, 0);
    EXPECT_EQ(arc->lineType, 0);
    EXPECT_EQ(arc->pen, 1);
    EXPECT_EQ(arc->layer, 0);
    EXPECT_EQ(arc->cutOrder, -1);
    EXPECT_EQ(arc->arc.depth, HUGE_VAL);
}

} // namespace
} // namespace exchange
