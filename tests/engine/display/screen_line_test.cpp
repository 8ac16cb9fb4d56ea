/*
 * Tests how a ScreenLine becomes device output: as one pen line, as dash pixels, as a single
 * pixel, or gathered with others into polylines. Raster devices show the painted pixels, recording
 * devices the calls made. Tests that draw choose their device with UseDevice first, and settings
 * such as outputKind and screenColors are made before CreateDisplayPens. Buffered drawing runs in
 * the order BeginPolylineBuffer, SelectPolylinePen, AddLineToPolyline, EndPolylineBuffer, and the
 * result is read after that.
 */
#include "engine/display/screen_line.h"

#include "engine/display/display_pens.h"
#include "platform/raster_device.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/platform/raster_art.h"

#include <algorithm>
#include <vector>

using namespace display;
using namespace test_support;
using platform::DrawCallKind;

namespace {

const std::map<platform::Color, char> Legend = {
    {platform::White, '.'}, {platform::Black, '#'}, {Blue, 'b'}, {Red, 'r'}, {Magenta, 'm'}};

// Colour index that the display maps to black. Line() also uses its value 4 as the default width
// index.
constexpr int16_t BlackPen = 4;

class ScreenLineTest : public DisplayLayerTest {
protected:
    void SetUp() override {
        DisplayLayerTest::SetUp();
        // A window two pixels high puts y at device row 2 - y, which is why the raster devices
        // here have three rows.
        SetDrawingWindow(20, 2);
    }
};

ScreenLine Line(int x0, int y0, int x1, int y1, int16_t color = BlackPen, uint16_t dash = SolidDash,
                int16_t rop = 0, int16_t width = BlackPen) {
    // ScreenLine takes rop before dash, the reverse of the parameters above, so this order must
    // not follow the signature. The casts are needed because braces reject narrowing from int.
    return {static_cast<int16_t>(x0),
            static_cast<int16_t>(y0),
            static_cast<int16_t>(x1),
            static_cast<int16_t>(y1),
            color,
            rop,
            dash,
            width};
}

TEST_F(ScreenLineTest, DashMaskPaintsItsBitsFromTheFirstPixelEverySixteenPixels) {
    platform::RasterDevice device(20, 3);
    UseDevice(device);
    DrawScreenLine(Line(0, 1, 20, 1, BlackPen, 0x1111)); // device row 2 - 1 = 1
    // Bit 0 is the first pixel: 0x8003 has bits 0, 1 and 15, giving pixels 0, 1 and 15, then 16
    // and 17 as the mask starts again.
    DrawScreenLine(Line(0, 2, 20, 2, BlackPen, 0x8003));
    EXPECT_EQ(RasterArt(device, Legend), "##.............###..\n"
                                         "#...#...#...#...#...\n"
                                         "....................\n");
}

TEST_F(ScreenLineTest, SolidLineIsDrawnWithAPenAndThinModeDrawsDashedLinesSolid) {
    platform::RecordingDevice device;
    UseDevice(device);
    CreateDisplayPens();
    DrawScreenLine(Line(0, 1, 10, 1));
    EXPECT_EQ(device.CallsOf(DrawCallKind::LineTo).size(), 1u);
    EXPECT_EQ(device.CallsOf(DrawCallKind::LineTo)[0].pen.color, platform::Black);

    device.ClearCalls();
    Layer().penMode = PenModeThin;
    DrawScreenLine(Line(0, 1, 10, 1, BlackPen, 0x1111));
    ASSERT_EQ(device.CallsOf(DrawCallKind::LineTo).size(), 1u);
    EXPECT_EQ(device.CallsOf(DrawCallKind::LineTo)[0].points[0], (platform::DevicePoint{10, 1}));
}

TEST_F(ScreenLineTest, ZeroLengthLineSetsOnePixelDirectlyAndThroughTheBuffer) {
    platform::RasterDevice raster(4, 3);
    UseDevice(raster);
    DrawScreenLine(Line(2, 0, 2, 0)); // device row 2
    EXPECT_EQ(RasterArt(raster, Legend), "....\n"
                                         "....\n"
                                         "..#.\n");

    platform::RecordingDevice recording;
    UseDevice(recording);
    BeginPolylineBuffer();
    SelectPolylinePen(Line(2, 0, 2, 0));
    AddLineToPolyline(Line(2, 0, 2, 0));
    EndPolylineBuffer();
    const std::vector<platform::DrawCall> polylines = recording.CallsOf(DrawCallKind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    // A polyline does not paint its last point, so the buffered line is stretched from (2,2) to
    // (3,2) to cover just one pixel.
    EXPECT_EQ(polylines[0].points, (std::vector<platform::DevicePoint>{{2, 2}, {3, 2}}));
}

TEST_F(ScreenLineTest, ExclusiveOrFeedbackDrawnTwiceRestoresTheScreen) {
    platform::RasterDevice device(20, 3);
    // A red pixel in the path of the lines shows that the old content comes back, not just the
    // white background.
    device.SetPixel(5, 1, Red);
    const std::vector<uint32_t> before(device.Pixels().begin(), device.Pixels().end());
    UseDevice(device);
    CreateDisplayPens();
    Layer().penMode = PenModeXor;
    // Of these lines the first alone covers device pixel (4,1): the slanted one is at y 0.42 there
    // and falls in row 2.
    const ScreenLine lines[] = {
        Line(0, 1, 19, 1, 2, SolidDash, 1),
        Line(0, 0, 19, 2, 0, SolidDash, 1),
        Line(3, 2, 15, 2, 1, 0x3333, 1),
        Line(7, 0, 7, 0, 2, SolidDash, 1),
    };
    for (const ScreenLine& line : lines) {
        DrawScreenLine(line);
    }
    // Feedback colour 2 over the white background shows as itself.
    EXPECT_EQ(device.Pixel(4, 1), Magenta);
    for (const ScreenLine& line : lines) {
        DrawScreenLine(line);
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), device.Pixels().begin()));

    // The same pairs must also cancel when both passes share one buffer and pen changes fall
    // between the lines.
    BeginPolylineBuffer();
    for (int pass = 0; pass < 2; ++pass) {
        for (const ScreenLine& line : lines) {
            SelectPolylinePen(line);
            AddLineToPolyline(line);
        }
    }
    EndPolylineBuffer();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), device.Pixels().begin()));
}

TEST_F(ScreenLineTest, LongChainIsSplitIntoPolylinesOfAtMostOneThousandPoints) {
    platform::RecordingDevice device;
    UseDevice(device);
    SetDrawingWindow(2000, 100);
    BeginPolylineBuffer();
    for (int i = 0; i < 1499; ++i) { // 1500 points
        const ScreenLine line = Line(i, i % 2, i + 1, (i + 1) % 2);
        SelectPolylinePen(line);
        AddLineToPolyline(line);
    }
    EndPolylineBuffer();
    const std::vector<platform::DrawCall> polylines = device.CallsOf(DrawCallKind::Polyline);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].points.size(), 1000u);
    // The second polyline repeats the last point of the first to stay joined, so 1000 + 501 is one
    // more than the chain's 1500 points.
    EXPECT_EQ(polylines[1].points.size(), 501u);
    EXPECT_EQ(polylines[1].points.front(), polylines[0].points.back());
    EXPECT_EQ(polylines[1].points.back(), (platform::DevicePoint{1499, 99}));
    EXPECT_EQ(device.CallsOf(DrawCallKind::SelectPen).size(), 1u); // chosen once for the chain
}

TEST_F(ScreenLineTest, RasterOperationChangeFlushesTheBufferAndBreaksTheChain) {
    platform::RecordingDevice device;
    UseDevice(device);
    BeginPolylineBuffer();
    // The lines meet at (5,0) and share colour, dash and width, so the rop is the one thing that
    // can separate them.
    const ScreenLine copy = Line(0, 0, 5, 0);
    const ScreenLine merge = Line(5, 0, 9, 0, BlackPen, SolidDash, 3);
    SelectPolylinePen(copy);
    AddLineToPolyline(copy);
    SelectPolylinePen(merge);
    AddLineToPolyline(merge);
    EndPolylineBuffer();
    const std::vector<platform::DrawCall> polylines = device.CallsOf(DrawCallKind::Polyline);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].rop, platform::RopCopyPen);
    EXPECT_EQ(polylines[1].rop, platform::RopMergePen);
}

// Pens are black for this output, but dash pixels and single pixels still come out in white, even
// for colour index 2.
TEST_F(ScreenLineTest, MonochromeCopyOutputHasBlackPensButBackgroundColouredPixels) {
    platform::RecordingDevice device;
    UseDevice(device);
    Layer().outputKind = OutputCopyMonochrome;
    CreateDisplayPens();
    for (int i = 0; i < ColorIndexCount; ++i) {
        EXPECT_EQ(Layer().penColors[i], platform::Black);
        EXPECT_EQ(Layer().pens[WidthPenBase + i].color, platform::Black);
    }
    DrawScreenLine(Line(0, 1, 10, 1, 2));
    DrawScreenLine(Line(0, 1, 10, 1, 2, 0x00FF));
    DrawScreenLine(Line(3, 1, 3, 1, 2));
    const std::vector<platform::DrawCall> lines = device.CallsOf(DrawCallKind::LineTo);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().pen.color, platform::Black);
    EXPECT_EQ(lines.back().pen.color, platform::White); // a dash pixel
    EXPECT_EQ(device.CallsOf(DrawCallKind::SetPixel).back().color, platform::White);
}

TEST_F(ScreenLineTest, LineWidthDisplayExchangesTheFactorsOfPensOneAndFour) {
    platform::RecordingDevice device;
    UseDevice(device);
    SetDrawingWindow(300, 200);
    CreateDisplayPens();
    DisplayLayer& layer = Layer();
    layer.lineWidthDisplay = 1;
    layer.lineWidthFactors = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; // one pixel per mm
    struct Case {
        int16_t width;
        int expectedPenWidth;
    };
    // Width index n takes factor n, except that 1 takes the fourth and 4 the first. Index 0 has no
    // factor: it gives a one-pixel pen in the background colour.
    const Case cases[] = {{1, 4}, {4, 1}, {2, 2}, {12, 12}, {0, 1}};
    for (const Case& c : cases) {
        device.ClearCalls();
        DrawScreenLine(Line(0, 1, 10, 1, 2, SolidDash, 0, c.width));
        const std::vector<platform::DrawCall> lines = device.CallsOf(DrawCallKind::LineTo);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen.width, c.expectedPenWidth) << "width index " << c.width;
        EXPECT_EQ(lines[0].pen.color, c.width == 0 ? platform::White : Red)
            << "width index " << c.width;
    }
}

TEST_F(ScreenLineTest, ExclusiveOrPensShowTheFirstThreeFeedbackColoursOverTheBackground) {
    Layer().screenColors[0] = platform::Rgb(10, 20, 30);
    CreateDisplayPens();
    const DisplayLayer& layer = Layer();
    for (int i = 0; i < 3; ++i) {
        // The pen stores feedback XOR background, so drawing over the background gives the
        // feedback colour: for a background channel of 10 and a feedback channel of 255 the pen
        // would hold 245, and 245 ^ 10 is 255. The fourth pen holds its colour unchanged.
        EXPECT_EQ(layer.xorPens[i].color ^ layer.penColors[0], layer.feedbackColors[i]);
    }
    EXPECT_EQ(layer.xorPens[3].color, layer.feedbackColors[3]);
}

TEST_F(ScreenLineTest, RopLineUsesDeviceCoordinatesAndTheDisplayPen) {
    platform::RasterDevice device(6, 3);
    UseDevice(device);
    // Here y counts down from the top device row without the 2 - y mapping, and the end pixel at x
    // 5 is left blank.
    DrawRopLine(Line(0, 0, 5, 0, 2));
    DrawRopLine(Line(0, 2, 6, 2, BlackPen, 0x5555));
    EXPECT_EQ(RasterArt(device, Legend), "rrrrr.\n"
                                         "......\n"
                                         "#.#.#.\n");
}

} // namespace
