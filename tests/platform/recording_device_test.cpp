/*
 * Checks the device that writes drawing calls down instead of painting them. Calls go in as on any
 * drawing device, and Describe gives them back as one line each, with the pen and raster operation
 * in effect at the time. The device also keeps a position and a clip region, so code that asks for
 * these gets real answers.
 */
#include "platform/recording_device.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(RecordingDevice, KeepsCallsInOrderWithThePenInEffect) {
    RecordingDevice device;
    const Pen red{PenStyle::Solid, 2, Rgb(255, 0, 0)};
    // Selecting returns what was in effect before, here the starting values, so a caller can put
    // them back later.
    EXPECT_EQ(device.SelectPen(red), Pen{});
    EXPECT_EQ(device.SetRop2(RopXorPen), RopCopyPen);
    EXPECT_EQ(device.MoveTo(1, 2), (DevicePoint{0, 0}));
    device.LineTo(3, 4);
    const DevicePoint points[] = {{0, 0}, {5, 5}};
    device.Polyline(points);
    device.SetPixel(7, 8, Rgb(0, 0, 255));
    // The record keeps the image's size, not its pixels.
    struct TwoByOne : ImageSource {
        int Width() const override { return 2; }
        int Height() const override { return 1; }
        Color Pixel(int, int) const override { return White; }
    };
    device.StretchImage({10, 20, 30, 25}, TwoByOne{});
    EXPECT_EQ(device.Describe(), "SelectPen solid/2/ff0000\n"
                                 "SetRop2 7\n"
                                 "MoveTo 1,2\n"
                                 "LineTo 3,4 pen=solid/2/ff0000 rop=7\n"
                                 "Polyline 0,0 5,5 pen=solid/2/ff0000 rop=7\n"
                                 "SetPixel 7,8 color=0000ff\n"
                                 "StretchImage 10,20,30,25 image=2x1\n");
    ASSERT_EQ(device.CallsOf(DrawCallKind::Polyline).size(), 1u);
    EXPECT_EQ(device.CallsOf(DrawCallKind::Polyline)[0].pen, red);
}

TEST(RecordingDevice, TracksTheClipRegionForVisibilityTests) {
    RecordingDevice device({0, 0, 100, 100});
    device.ExcludeClipRect({0, 0, 20, 100});
    EXPECT_FALSE(device.RectVisible({0, 0, 20, 20}));
    EXPECT_TRUE(device.RectVisible({10, 0, 30, 20}));
    device.ResetClip();
    EXPECT_TRUE(device.RectVisible({0, 0, 20, 20}));
}

TEST(RecordingDevice, KeepsEllipsesAndArcsWithTheirBoxAndRays) {
    RecordingDevice device;
    EXPECT_TRUE(device.Ellipse({1, 2, 11, 12}));
    EXPECT_TRUE(device.Arc({1, 2, 11, 12}, {11, 7}, {6, 2}));
    // The refused arc leaves no line in the description below.
    EXPECT_FALSE(device.Arc({0, 0, 1 << 28, 1}, {0, 0}, {1, 1}));
    // An ellipse is filled and so names its brush; an arc has no inside and names none.
    EXPECT_EQ(device.Describe(), "Ellipse 1,2,11,12 pen=solid/1/000000 rop=13 brush=null\n"
                                 "Arc 1,2,11,12 11,7 6,2 pen=solid/1/000000 rop=13\n");
}

} // namespace
