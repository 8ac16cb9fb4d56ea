#include "tests/support/picture_judge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/raster_device.h"

using namespace platform;
using test_support::CurveReference;
using test_support::JudgePicture;
using test_support::PictureVerdict;

namespace {

constexpr int Size = 64;

PictureVerdict Judge(const RasterDevice& device, const CurveReference& reference) {
    return JudgePicture(reference, [&](int x, int y) { return device.Pixel(x, y) == Black; });
}

RasterDevice ThinCanvas() {
    RasterDevice device(Size, Size);
    device.SelectPen({PenStyle::Solid, 1, Black});
    return device;
}

// Lines through pixel centres stepped by the raster device hold against their exact segments,
// whatever their direction; the end pixel a thin line leaves out is within one pixel.
TEST(PictureJudge, SteppedLinesHoldAgainstTheirExactSegments) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(2, Size - 3);
    for (int i = 0; i < 60; ++i) {
        const int x0 = coordinate(random);
        const int y0 = coordinate(random);
        const int x1 = coordinate(random);
        const int y1 = coordinate(random);
        RasterDevice device = ThinCanvas();
        device.MoveTo(x0, y0);
        device.LineTo(x1, y1);
        CurveReference reference(Size, Size);
        reference.AddSegment(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5);
        const PictureVerdict verdict = Judge(device, reference);
        EXPECT_TRUE(verdict.Holds()) << x0 << "," << y0 << " " << x1 << "," << y1 << "\n"
                                     << verdict.Describe();
    }
}

// A circle stepped as a polygon of short chords holds; the ellipse outline of the device too.
TEST(PictureJudge, CirclesOfChordsAndOutlinesHold) {
    for (const double radius : {0.4, 1.0, 2.5, 7.0, 25.0}) {
        SCOPED_TRACE(radius);
        RasterDevice device = ThinCanvas();
        std::vector<DevicePoint> points;
        for (int k = 0; k <= 48; ++k) {
            const double a = k * 2 * std::numbers::pi / 48;
            points.push_back({static_cast<int>(32 + radius * std::cos(a)),
                              static_cast<int>(32 + radius * std::sin(a))});
        }
        device.Polyline(points);
        CurveReference reference(Size, Size);
        reference.AddArc(32, 32, radius, radius, 0, 360);
        EXPECT_TRUE(Judge(device, reference).Holds()) << Judge(device, reference).Describe();
    }
    RasterDevice device = ThinCanvas();
    device.Ellipse({12, 20, 52, 44});
    CurveReference reference(Size, Size);
    reference.AddArc(32, 32, 20, 12, 0, 360);
    EXPECT_TRUE(Judge(device, reference).Holds()) << Judge(device, reference).Describe();
}

// A curve drawn two pixels off, cut short, or with a speck beside it fails, and the verdict
// names the pixels.
TEST(PictureJudge, MisplacedShortenedOrSpeckledCurvesFail) {
    CurveReference reference(Size, Size);
    reference.AddSegment(10.5, 20.5, 50.5, 30.5);

    RasterDevice shifted = ThinCanvas();
    shifted.MoveTo(10, 22);
    shifted.LineTo(50, 32);
    PictureVerdict verdict = Judge(shifted, reference);
    EXPECT_FALSE(verdict.stray.empty());
    EXPECT_FALSE(verdict.missed.empty());

    RasterDevice shortened = ThinCanvas();
    shortened.MoveTo(10, 20);
    shortened.LineTo(40, 28);
    verdict = Judge(shortened, reference);
    EXPECT_TRUE(verdict.stray.empty());
    ASSERT_FALSE(verdict.missed.empty());
    EXPECT_EQ(verdict.missed.front().x, 41); // 39 is the last pixel drawn
    EXPECT_NE(verdict.Describe().find("curve pixels away from the ink"), std::string::npos);

    RasterDevice speckled = ThinCanvas();
    speckled.MoveTo(10, 20);
    speckled.LineTo(51, 30);
    speckled.SetPixel(30, 28, Black);
    verdict = Judge(speckled, reference);
    EXPECT_TRUE(verdict.missed.empty());
    ASSERT_EQ(verdict.stray.size(), 1u);
    EXPECT_EQ(verdict.stray[0].x, 30);
    EXPECT_EQ(verdict.stray[0].y, 28);

    // Nothing drawn at all: every crossed pixel is missed.
    verdict = Judge(ThinCanvas(), reference);
    EXPECT_GE(verdict.missed.size(), 40u);
}

// Curves beyond the image are not asked for; ink at the image's edge may answer a curve just
// outside it.
TEST(PictureJudge, CurvesOutsideTheImageAskForNothing) {
    CurveReference reference(Size, Size);
    reference.AddSegment(-20, -5, 100, -5);
    reference.AddSegment(-0.5, 10, -0.5, 30);
    RasterDevice device = ThinCanvas();
    device.MoveTo(0, 10);
    device.LineTo(0, 31);
    EXPECT_TRUE(Judge(device, reference).Holds()) << Judge(device, reference).Describe();
}

} // namespace
