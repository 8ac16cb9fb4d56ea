/*
 * Checks the arrowhead drawn at the end of a line or arc, and the pens used for plain segments, by
 * reading back the calls a RecordingDevice collected. DrawEndArrow is given a screen segment
 * together with the element record, while DrawEndArrowPrecise works in drawing coordinates and
 * clips each barb against a fractional window. For the arrows, a device row is 200 minus the
 * truncated y.
 */
#include "engine/display/end_arrows.h"

#include "engine/display/display_pens.h"
#include "engine/model/element_record.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/window_clip.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/support/element_records.h"

#include <vector>

using namespace display;
using namespace test_support;
using platform::DrawCallKind;

namespace {

// One pixel per drawing unit and one drawing unit per paper millimetre: barbs 5 pixels long.
class EndArrowTest : public DisplayLayerTest {
protected:
    void SetUp() override {
        DisplayLayerTest::SetUp();
        UseDevice(m_device);
        CreateDisplayPens();
    }
    platform::RecordingDevice m_device;
};

model::ElementRecord LineElement(double x1, double y1, double x2, double y2) {
    return test_support::LineRecord(x1, y1, x2, y2, {.pen = 2, .depth = 0});
}

ScreenLine Segment(int x0, int y0, int x1, int y1) {
    return {static_cast<int16_t>(x0),
            static_cast<int16_t>(y0),
            static_cast<int16_t>(x1),
            static_cast<int16_t>(y1),
            2,
            0,
            SolidDash,
            2};
}

constexpr model::Window16 WholeWindow{0, 0, 299, 199};

TEST_F(EndArrowTest, BarbsPointBackFromTheEndAtOneHundredSixtyFiveDegrees) {
    // The position set here lets the closing MoveTo 7,7 prove that the arrow puts the current
    // position back. Clearing the log afterwards keeps this first move out of the expected text.
    m_device.MoveTo(7, 7);
    m_device.ClearCalls();
    DrawEndArrow(Segment(0, 10, 20, 10), LineElement(0, 10, 20, 10), WholeWindow, 0);
    // Tips at (20 - 4.83, 10 -+ 1.29) truncated, y flipped to rows of a 200-pixel window.
    EXPECT_EQ(m_device.Describe(), "SetRop2 13\n"
                                   "SelectPen solid/1/ff00ff\n"
                                   "MoveTo 15,192\n"
                                   "LineTo 20,190 pen=solid/1/ff00ff rop=13\n"
                                   "LineTo 15,189 pen=solid/1/ff00ff rop=13\n"
                                   "MoveTo 7,7\n"
                                   "SelectPen solid/1/000000\n"
                                   "SetRop2 13\n");
}

TEST_F(EndArrowTest, ErasingModesDrawTheBarbsWithTheBackgroundPen) {
    // The same arrow as in the test above, but in mode 2: the pen now comes from entry 0 of the
    // layer's thin pens instead of the ff00ff pen of mode 0.
    DrawEndArrow(Segment(0, 10, 20, 10), LineElement(0, 10, 20, 10), WholeWindow, 2);
    const std::vector<platform::DrawCall> lines = m_device.CallsOf(DrawCallKind::LineTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pen, Layer().pens[ThinPenBase + 0]);
}

TEST_F(EndArrowTest, ArcArrowFollowsTheDirectionAtTheArcEnd) {
    model::ElementRecord arc;
    arc.type = model::ElementType::Arc;
    arc.pen = 2;
    arc.arc.ra = 10;
    arc.arc.rb = 10;
    arc.arc.start = 0;
    arc.arc.sweep = 90; // ends at the top, travelling left
    // The record is given no centre, so the tip at (100, 100) comes from the segment's end. Barbs
    // turned 165 degrees away from a leftward direction lie to the right of the tip: 100 + 4.83
    // truncates to 104.
    DrawEndArrow(Segment(110, 100, 100, 100), arc, WholeWindow, 1);
    const std::vector<platform::DrawCall> moves = m_device.CallsOf(DrawCallKind::MoveTo);
    const std::vector<platform::DrawCall> lines = m_device.CallsOf(DrawCallKind::LineTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(moves[0].points[0].x, 104);
    EXPECT_EQ(lines[0].points[0], (platform::DevicePoint{100, 100}));
    EXPECT_EQ(lines[1].points[0].x, 104);
}

TEST_F(EndArrowTest, DegenerateDirectionDrawsNothing) {
    DrawEndArrow(Segment(5, 5, 5, 5), LineElement(5, 5, 5, 5), WholeWindow, 0);
    // A zero-length line has no direction to turn the barbs from. The empty log means that not
    // even the pen or raster mode was changed, and also that SetUp records no calls.
    EXPECT_TRUE(m_device.Calls().empty());
}

TEST_F(EndArrowTest, PreciseArrowDropsABarbWhollyOutsideAndClipsTheOther) {
    // The lower edge at 10.5 lies between the shaft at y = 10 and the upper tip at 11.29, so the
    // barb that goes down to 8.71 is outside over its whole length.
    const model::WindowRect clip{0, 10.5, 300, 200};
    DrawEndArrowPrecise(LineElement(0, 10, 20, 10), LineElement(0, 10, 20, 10), clip, 0);
    const std::vector<platform::DrawCall> moves = m_device.CallsOf(DrawCallKind::MoveTo);
    const std::vector<platform::DrawCall> lines = m_device.CallsOf(DrawCallKind::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(moves[0].points[0], (platform::DevicePoint{15, 189}));
    // The upper barb crosses the edge at 0.5 / 1.29 = 0.39 of its length from the arrow's end: x =
    // 20 - 0.39 * 4.83 = 18.1 gives 18, and y = 10.5 truncates to 10, which is row 190.
    EXPECT_EQ(lines[0].points[0], (platform::DevicePoint{18, 190}));
}

TEST_F(EndArrowTest, PenSegmentsFollowTheDisplaySwitches) {
    DisplayLayer& layer = Layer();
    layer.lineWidthFactors[1] = 3; // width index 2: three pixels, pens 1 and 4 not exchanged
    struct Case {
        int16_t lineWidthDisplay;
        int16_t detailDisplay;
        int16_t highlight;
        int16_t width;
        platform::Pen pen;
    };
    // No other expected pen is green or 9 wide, so finding this one in a call proves that the
    // selected pen was left alone.
    const platform::Pen devicePen{platform::PenStyle::Solid, 9, Green};
    // With lineWidthDisplay on, the width index looks up a factor: 2 gives three pixels, while 13
    // lies past the twelve factors and keeps the device's pen. With it off, detailDisplay gives
    // pen width 0 for index 2 and keeps the device's pen for index 0. With both off, index 13 no
    // longer matters: the thin pen of the segment's colour is used, or magenta when highlighted.
    const Case cases[] = {
        {1, 0, 0, 2, {platform::PenStyle::Solid, 3, Red}},
        {1, 1, 1, 2, {platform::PenStyle::Solid, 3, Magenta}},
        {1, 0, 0, 13, devicePen},
        {0, 1, 0, 2, {platform::PenStyle::Solid, 0, Red}},
        {0, 1, 1, 0, devicePen},
        {0, 0, 0, 13, layer.pens[ThinPenBase + 2]},
        {0, 0, 1, 13, {platform::PenStyle::Solid, 1, Magenta}},
    };
    for (const Case& c : cases) {
        layer.lineWidthDisplay = c.lineWidthDisplay;
        layer.detailDisplay = c.detailDisplay;
        m_device.SelectPen(devicePen);
        m_device.ClearCalls();
        ScreenLine line = Segment(0, 0, 5, 5);
        line.width = c.width;
        // A null first segment is accepted and leaves one line to draw, that of the second
        // segment.
        DrawPenSegments(nullptr, &line, c.highlight);
        const std::vector<platform::DrawCall> lines = m_device.CallsOf(DrawCallKind::LineTo);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].pen, c.pen)
            << c.lineWidthDisplay << c.detailDisplay << c.highlight << " width " << c.width;
        EXPECT_EQ(lines[0].points[0], (platform::DevicePoint{0, 0})); // from b's end to its start
    }
}

} // namespace
