/*
 * Checks how glyph outlines become filled pixels: FlattenOutline turns contours into polygons
 * through a mapping function, and FillPolygonsNonZero paints them on a small white raster within a
 * clip rectangle. The results are compared by counting painted pixels, so the shapes have
 * whole-number corners and known areas.
 */
#include "engine/display/glyph_fill.h"

#include <gtest/gtest.h>

#include "platform/raster_device.h"
#include "tests/support/fake_font_engine.h"

namespace display {
namespace {

int PaintedPixels(const platform::RasterDevice& device) {
    int painted = 0;
    for (int y = 0; y < device.Height(); ++y) {
        for (int x = 0; x < device.Width(); ++x) {
            painted += device.Pixel(x, y) != platform::White ? 1 : 0;
        }
    }
    return painted;
}

// Identity mapping: outline coordinates are used directly as pixel coordinates.
FillPoint Same(const platform::OutlinePoint& p) {
    return {p.x, p.y};
}

// A square turned the other way round.
platform::OutlineContour Reversed(double x0, double y0, double x1, double y1) {
    // Goes up the x0 side first, against the direction of RectangleOutline. Three sides are
    // listed; the fourth, back to the start, is left to the closing of the contour.
    platform::OutlineContour contour;
    contour.start = {x0, y0};
    contour.curves.push_back({platform::OutlineCurveKind::Line, {{x0, y1}, {x1, y1}, {x1, y0}}});
    return contour;
}

TEST(GlyphFill, NonZeroWindingFillsOverlapsAndLeavesCounterWoundHoles) {
    const platform::DeviceRect all{0, 0, 20, 20};
    platform::GlyphOutline overlapping = test_support::RectangleOutline(2, 2, 12, 12);
    // The inner square runs the same way as the outer one, so its 16 pixels have winding 2 and
    // stay filled. An even-odd rule would leave 84 instead of 100.
    overlapping.push_back(test_support::RectangleOutline(4, 4, 8, 8)[0]);
    platform::RasterDevice filled(20, 20);
    FillPolygonsNonZero(filled, FlattenOutline(overlapping, Same), platform::Black, all);
    EXPECT_EQ(PaintedPixels(filled), 100);

    platform::GlyphOutline holed = test_support::RectangleOutline(2, 2, 12, 12);
    holed.push_back(Reversed(4, 4, 8, 8));
    platform::RasterDevice ring(20, 20);
    FillPolygonsNonZero(ring, FlattenOutline(holed, Same), platform::Black, all);
    EXPECT_EQ(PaintedPixels(ring), 100 - 16);
}

TEST(GlyphFill, CurvesAreFlattenedThroughTheirImpliedPoints) {
    platform::OutlineContour contour;
    contour.start = {0, 0};
    // Two control points: the curve passes through their midpoint (5, 10).
    contour.curves.push_back(
        {platform::OutlineCurveKind::QuadraticSpline, {{0, 10}, {10, 10}, {10, 0}}});
    std::vector<FillPolygon> polygons = FlattenOutline({contour}, Same);
    ASSERT_EQ(polygons.size(), 1u);
    bool throughMidpoint = false;
    for (const FillPoint& p : polygons[0]) {
        throughMidpoint = throughMidpoint || (p.x == 5 && p.y == 10);
        // The control points reach no higher than 10, and a quadratic curve stays within the hull
        // of its control points.
        EXPECT_LE(p.y, 10);
    }
    EXPECT_TRUE(throughMidpoint);
    // The polygon ends at the contour's last point and does not repeat the start.
    EXPECT_EQ(polygons[0].back().x, 10);
    EXPECT_EQ(polygons[0].back().y, 0);
}

TEST(GlyphFill, ClipLimitsTheRowsAndColumns) {
    platform::RasterDevice device(20, 20);
    FillPolygonsNonZero(device,
                        FlattenOutline(test_support::RectangleOutline(-50, -50, 50, 50), Same),
                        platform::Black, {5, 5, 10, 10});
    // The clip's right and bottom edges are exclusive: columns and rows 5 to 9 give 5 * 5 pixels.
    EXPECT_EQ(PaintedPixels(device), 25);
}

} // namespace
} // namespace display
