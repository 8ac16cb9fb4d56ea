/*
 * Checks three pieces of the drawing layer with plain numbers: the bitwise mix of pen and surface,
 * the points a line steps through, and a clip region cut by rectangles. The line tests share Walk,
 * which records points in visiting order, so a full walk can serve as the reference for a partial
 * one.
 */
#include "platform/draw_device.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace platform;

namespace {

TEST(DrawDevice, RasterOperationsCombinePenAndSurfaceBits) {
    // The two patterns pair up every pen and surface bit, so each expected value is a truth table:
    // RopMaskNotPen gives 0010 because only bit 1 has pen 0 and surface 1.
    const uint32_t pen = 0b1100;
    const uint32_t surface = 0b1010;
    struct Case {
        int rop;
        uint32_t expected; // low four bits
    };
    const Case cases[] = {
        {RopBlack, 0b0000},      {RopCopyPen, 0b1100},    {RopXorPen, 0b0110},
        {RopMaskNotPen, 0b0010}, {RopNotMaskPen, 0b0111}, {RopMergePen, 0b1110},
        {RopMaskPen, 0b1000},    {RopNop, 0b1010},        {RopNot, 0b0101},
        {RopWhite, 0b1111},      {RopNotXorPen, 0b1001},  {RopMergeNotPen, 0b1011},
    };
    for (const Case& c : cases) {
        // Inverting operations also set the 28 high bits, hence the mask.
        EXPECT_EQ(ApplyRop(c.rop, pen, surface) & 0xF, c.expected) << "rop " << c.rop;
    }
    // Codes just outside the valid range leave the surface as it was.
    EXPECT_EQ(ApplyRop(0, pen, surface), surface);
    EXPECT_EQ(ApplyRop(17, pen, surface), surface);
}

std::vector<DevicePoint> Walk(int x0, int y0, int x1, int y1) {
    std::vector<DevicePoint> points;
    LineDda(x0, y0, x1, y1, [&](int x, int y) { points.push_back({x, y}); });
    return points;
}

TEST(DrawDevice, LineDdaVisitsTheStartAndLeavesOutTheEnd) {
    EXPECT_EQ(Walk(2, 3, 6, 3), (std::vector<DevicePoint>{{2, 3}, {3, 3}, {4, 3}, {5, 3}}));
    EXPECT_EQ(Walk(0, 0, 0, -3), (std::vector<DevicePoint>{{0, 0}, {0, -1}, {0, -2}}));
    // At x = 1 and x = 3 the exact y is 0.5 and 1.5; both ties go to the smaller y here.
    EXPECT_EQ(Walk(0, 0, 4, 2), (std::vector<DevicePoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(Walk(5, 5, 5, 5).empty());
}

TEST(DrawDevice, LineStepsWalkedFromTheMiddleMatchTheWholeWalk) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-300, 300);
    for (int trial = 0; trial < 500; ++trial) {
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int x1 = coordinate(random), y1 = coordinate(random);
        const std::vector<DevicePoint> whole = Walk(x0, y0, x1, y1);
        const LineSteps line(x0, y0, x1, y1);
        // Must hold before the slice below, since a larger count could put begin() + first past
        // the end.
        ASSERT_EQ(static_cast<long long>(whole.size()), line.Count());
        const long long first = line.Count() / 3;
        std::vector<DevicePoint> part;
        LineDdaSteps(line, first, line.Count(), [&](int x, int y) { part.push_back({x, y}); });
        ASSERT_EQ(part, std::vector<DevicePoint>(whole.begin() + first, whole.end()))
            << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST(DrawDevice, ClipRegionExcludesAndIntersectsRectangles) {
    ClipRegion region({0, 0, 10, 10});
    region.Exclude({0, 0, 3, 10});
    region.Exclude({0, 8, 10, 10});
    EXPECT_FALSE(region.Contains(2, 5));
    EXPECT_TRUE(region.Contains(3, 5));
    EXPECT_FALSE(region.Contains(5, 8));
    EXPECT_TRUE(region.Contains(9, 7));
    region.Exclude({4, 4, 6, 6}); // a hole in the middle
    EXPECT_FALSE(region.Contains(5, 5));
    EXPECT_TRUE(region.Contains(6, 5));
    // Column 6 lies outside the hole, so this rectangle still meets the region.
    EXPECT_TRUE(region.Touches({4, 4, 7, 7}));
    EXPECT_FALSE(region.Touches({4, 4, 6, 6}));
    // Right and bottom edges are exclusive: columns 5 and 6 remain, 7 does not.
    region.Intersect({5, 0, 7, 10});
    EXPECT_FALSE(region.Contains(4, 2));
    EXPECT_TRUE(region.Contains(6, 2));
    EXPECT_FALSE(region.Contains(7, 2));
}

} // namespace
