/*
 * Checks the pixels the raster device paints for lines, polygons, ellipses, arcs and images. A
 * test selects pen, brush, raster operation and clip, draws, and compares the surface with a text
 * picture or with a second device that draws the same shape another way. Exclusive-or serves as a
 * probe in several tests, because a pixel painted twice falls back to its old colour and leaves a
 * visible hole.
 */
#include "platform/raster_device.h"

#include "tests/platform/raster_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace platform;
using test_support::RasterArt;

namespace {

constexpr Color Red = Rgb(255, 0, 0);
constexpr Color Blue = Rgb(0, 0, 255);
// The surface starts white unless a colour is given, so dots are pixels nothing has touched. Cyan
// and yellow are here because they are red and blue inverted.
const std::map<Color, char> Legend = {
    {White, '.'},           {Black, '#'}, {Red, 'r'}, {Blue, 'b'}, {Rgb(0, 255, 255), 'c'},
    {Rgb(255, 255, 0), 'y'}};

Pen ThinPen(Color color) {
    return {PenStyle::Solid, 1, color};
}

TEST(RasterDevice, ThinLinesLeaveOutTheirEndPixel) {
    RasterDevice device(6, 3);
    device.SelectPen(ThinPen(Black));
    device.MoveTo(0, 1);
    device.LineTo(5, 1);
    // The first call left the position at 5,1, so this line starts and ends there and column 5
    // stays white.
    device.LineTo(5, 1); // zero length: nothing
    EXPECT_EQ(RasterArt(device, Legend), "......\n"
                                         "#####.\n"
                                         "......\n");
    // The position moves to the end point even though that pixel is not painted, which lets the
    // next line start with it.
    EXPECT_EQ(device.CurrentPosition(), (DevicePoint{5, 1}));
}

TEST(RasterDevice, ExclusiveOrPolylinePaintsJointsOnceAndTwiceRestoresTheImage) {
    RasterDevice device(6, 5);
    device.SetPixel(3, 3, Red);
    // A copy is needed, since the drawing below changes the device's own pixels.
    const std::vector<uint32_t> before(device.Pixels().begin(), device.Pixels().end());
    device.SetRop2(RopXorPen);
    device.SelectPen(ThinPen(Rgb(255, 255, 0)));
    // Each segment leaves its last pixel to the next one, and the closing segment stops before
    // 0,0, which the first has painted. A corner painted twice would turn white again.
    const DevicePoint points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    device.Polyline(points);
    // White XOR yellow is blue; the red pixel inside the square is left alone.
    EXPECT_EQ(RasterArt(device, Legend), "bbbbb.\n"
                                         "b...b.\n"
                                         "b...b.\n"
                                         "b..rb.\n"
                                         "bbbbb.\n");
    // Blue XOR yellow is white, so the second pass undoes the first.
    device.Polyline(points);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), device.Pixels().begin()));
}

TEST(RasterDevice, ThinLinesPaintExactlyTheLineDdaPixelsInsideAndAcrossTheClip) {
    // The fixed seed makes a failing trial repeat with the same lines.
    std::mt19937 random(3);
    // The range reaches 20 pixels past the 40 x 40 surface on every side, so many lines are cut. A
    // cut line must still paint the pixels of the whole line, not those of a new line starting at
    // the border.
    std::uniform_int_distribution<int> coordinate(-20, 60);
    for (int trial = 0; trial < 300; ++trial) {
        const int x0 = coordinate(random), y0 = coordinate(random);
        const int x1 = coordinate(random), y1 = coordinate(random);
        RasterDevice byPen(40, 40);
        byPen.SelectPen(ThinPen(Black));
        byPen.MoveTo(x0, y0);
        byPen.LineTo(x1, y1);
        RasterDevice byPixel(40, 40);
        // LineDda walks the line without clipping, and SetPixel drops the points that fall outside
        // the surface.
        LineDda(x0, y0, x1, y1, [&](int x, int y) { byPixel.SetPixel(x, y, Black); });
        ASSERT_TRUE(
            std::equal(byPen.Pixels().begin(), byPen.Pixels().end(), byPixel.Pixels().begin()))
            << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST(RasterDevice, TwoPointPolylineOnePixelApartPaintsOnePixel) {
    RasterDevice device(3, 1);
    device.SelectPen(ThinPen(Black));
    const DevicePoint points[] = {{1, 0}, {2, 0}};
    device.Polyline(points);
    EXPECT_EQ(RasterArt(device, Legend), ".#.\n");
}

TEST(RasterDevice, MaskNotPenNotMaskPenAndMergePenCombineWithTheSurface) {
    struct Case {
        int rop;
        Color expected;
    };
    // Pen red over a cyan surface.
    const Case cases[] = {
        {RopMaskNotPen, Rgb(0, 255, 255)},   // ~red & cyan
        {RopNotMaskPen, Rgb(255, 255, 255)}, // ~(red & cyan)
        {RopMergePen, Rgb(255, 255, 255)},   // red | cyan
        {RopMaskPen, Rgb(0, 0, 0)},          // red & cyan
        {RopXorPen, Rgb(255, 255, 255)},     {RopNot, Rgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        RasterDevice device(2, 1, Rgb(0, 255, 255));
        device.SelectPen(ThinPen(Red));
        device.SetRop2(c.rop);
        device.MoveTo(0, 0);
        // The line covers pixel 0 alone, so pixel 1 must keep the surface colour.
        device.LineTo(1, 0);
        EXPECT_EQ(device.Pixel(0, 0), c.expected) << "rop " << c.rop;
        EXPECT_EQ(device.Pixel(1, 0), Rgb(0, 255, 255));
    }
}

TEST(RasterDevice, SetPixelIgnoresTheRasterOperation) {
    RasterDevice device(1, 1);
    device.SetRop2(RopXorPen);
    device.SetPixel(0, 0, Red);
    // Under exclusive-or the second call would bring back white; the pixel stays red because the
    // colour is simply copied.
    device.SetPixel(0, 0, Red);
    EXPECT_EQ(device.Pixel(0, 0), Red);
}

TEST(RasterDevice, NothingIsPaintedOutsideTheClipRegion) {
    RasterDevice device(6, 4);
    device.ExcludeClipRect({0, 0, 2, 4});
    // Exclusions add up: columns 2 to 5 of rows 0 to 2 are left to paint on.
    device.ExcludeClipRect({0, 3, 6, 4});
    device.SelectPen(ThinPen(Black));
    device.SelectBrush({BrushStyle::Solid, Red});
    // The right edge at column 6 and the bottom edge at row 4 lie off the surface and the left
    // edge is clipped, so just the top edge shows in black.
    const DevicePoint points[] = {{0, 0}, {6, 0}, {6, 4}, {0, 4}};
    device.Polygon(points);
    device.SetPixel(0, 1, Black);
    EXPECT_EQ(RasterArt(device, Legend), "..####\n"
                                         "..rrrr\n"
                                         "..rrrr\n"
                                         "......\n");
    EXPECT_FALSE(device.RectVisible({0, 0, 2, 2}));
    // One visible pixel is enough: column 2 of this rectangle lies outside the excluded part.
    EXPECT_TRUE(device.RectVisible({1, 0, 3, 1}));
    device.ResetClip();
    device.SetPixel(0, 1, Black);
    EXPECT_EQ(device.Pixel(0, 1), Black);
}

TEST(RasterDevice, RectangleOutlinesWithThePenAndFillsInside) {
    RasterDevice device(6, 5);
    device.SelectPen(ThinPen(Black));
    device.SelectBrush({BrushStyle::Solid, Red});
    // The right and bottom bounds are exclusive, so the outline runs along column 4 and row 3.
    device.Rectangle({0, 0, 5, 4});
    EXPECT_EQ(RasterArt(device, Legend), "#####.\n"
                                         "#rrr#.\n"
                                         "#rrr#.\n"
                                         "#####.\n"
                                         "......\n");
}

TEST(RasterDevice, WidePensPaintABandOfTheirWidthOnce) {
    RasterDevice device(8, 7);
    device.SetRop2(RopXorPen);
    device.SelectPen({PenStyle::Solid, 3, Rgb(255, 255, 0)});
    // The band is centred on row 3 and reaches one pixel past both end points, covering columns 0
    // to 7. The segments overlap at their joints and one has no length, yet the band must be
    // painted as a single shape, or exclusive-or would leave holes.
    const DevicePoint points[] = {{1, 3}, {4, 3}, {4, 3}, {6, 3}};
    device.Polyline(points);
    EXPECT_EQ(RasterArt(device, Legend), "........\n"
                                         "........\n"
                                         "bbbbbbbb\n"
                                         "bbbbbbbb\n"
                                         "bbbbbbbb\n"
                                         "........\n"
                                         "........\n");
}

TEST(RasterDevice, FarAwayLinesAreClippedWithoutWalkingThem) {
    RasterDevice device(4, 4);
    device.SelectPen(ThinPen(Black));
    device.MoveTo(-100000000, 1);
    // Two hundred million pixels long, so the line has to be cut to the surface before it is
    // stepped through.
    device.LineTo(100000000, 1);
    EXPECT_EQ(RasterArt(device, Legend), "....\n"
                                         "####\n"
                                         "....\n"
                                         "....\n");
    device.MoveTo(0, 0);
    device.LineTo(1 << 30, 0); // beyond any screen: not drawn
    // The whole line is dropped, including the part that crosses the surface.
    EXPECT_EQ(device.Pixel(0, 0), White);
}

// A 2 x 2 picture: red, blue over black, white.
class Checker : public ImageSource {
public:
    int Width() const override { return 2; }
    int Height() const override { return 2; }
    Color Pixel(int x, int y) const override {
        // Rows come first, so black is the lower left pixel and blue the upper right.
        static constexpr Color colors[2][2] = {{Red, Blue}, {Black, White}};
        return colors[y][x];
    }
};

TEST(RasterDevice, StretchedImagesRepeatPixelsInsideTheClipAndIgnoreTheRasterOperation) {
    RasterDevice device(7, 5, Rgb(0, 255, 255));
    device.SetRop2(RopXorPen);
    device.ExcludeClipRect({0, 0, 1, 5});
    // A source pixel covers 3 columns by 2 rows. Column 0 is clipped, which leaves two columns of
    // red and black beside three of blue and white.
    device.StretchImage({0, 0, 6, 4}, Checker{});
    EXPECT_EQ(RasterArt(device, Legend), "crrbbbc\n"
                                         "crrbbbc\n"
                                         "c##...c\n"
                                         "c##...c\n"
                                         "ccccccc\n");
    // The lower right quarter of a huge picture covers the whole device.
    device.StretchImage({-1000000, -1000000, 1000000, 1000000}, Checker{});
    // The middle of the box is at 0,0. Device column 6 maps to source column 1000006 * 2 / 2000000
    // = 1, and the rows work the same way, so white is the pixel shown.
    EXPECT_EQ(device.Pixel(1, 0), White);
    EXPECT_EQ(device.Pixel(6, 4), White);
    device.StretchImage({3, 3, 3, 9}, Checker{}); // no width: nothing
    // Column 0 is still excluded and has kept its cyan through all three calls.
    EXPECT_EQ(device.Pixel(0, 0), Rgb(0, 255, 255));
}

TEST(RasterDevice, EllipseFillsInsideItsBoxAndOutlinesWithThePen) {
    RasterDevice device(9, 7);
    device.SelectPen(ThinPen(Black));
    device.SelectBrush({BrushStyle::Solid, Red});
    // As with rectangles, the right and bottom bounds are exclusive: the ellipse spans columns 1
    // to 7 and rows 1 to 5.
    ASSERT_TRUE(device.Ellipse({1, 1, 8, 6}));
    EXPECT_EQ(RasterArt(device, Legend), ".........\n"
                                         "..#####..\n"
                                         ".##rrr##.\n"
                                         ".#rrrrr#.\n"
                                         ".##rrr##.\n"
                                         "..#####..\n"
                                         ".........\n");
    // A box reaching past the coordinate limit is refused, and the caller learns of it from the
    // result.
    EXPECT_FALSE(device.Ellipse({0, 0, MaxEllipseCoordinate + 1, 4}));
}

TEST(RasterDevice, ArcRunsCounterClockwiseFromTheStartRayToTheEndRay) {
    RasterDevice device(9, 9);
    device.SelectPen(ThinPen(Black));
    // The upper half: from the ray to the right round to the ray to the left.
    ASSERT_TRUE(device.Arc({0, 0, 9, 9}, {8, 4}, {0, 4}));
    // The rays start at the centre, 4,4, and the points only give their direction. Row 4 shows
    // both ends, so an arc includes its end pixel, unlike a line.
    EXPECT_EQ(RasterArt(device, Legend), "..#####..\n"
                                         ".##...##.\n"
                                         "##.....##\n"
                                         "#.......#\n"
                                         "#.......#\n"
                                         ".........\n"
                                         ".........\n"
                                         ".........\n"
                                         ".........\n");
    // Equal rays give the whole outline, each pixel once even under exclusive-or.
    RasterDevice full(9, 9);
    full.SelectPen(ThinPen(Red));
    full.SetRop2(RopXorPen);
    full.Arc({0, 0, 9, 9}, {8, 4}, {8, 4});
    RasterDevice outline(9, 9);
    outline.SelectPen(ThinPen(Red));
    outline.Ellipse({0, 0, 9, 9});
    // The full arc turns white to cyan under exclusive-or, while the ellipse is plain red, so both
    // colours share one mark. A pixel painted twice would be white again and show as a dot.
    const std::map<Color, char> marks = {{White, '.'}, {Red, '#'}, {Rgb(0, 255, 255), '#'}};
    EXPECT_EQ(RasterArt(full, marks), RasterArt(outline, marks));
}

} // namespace
