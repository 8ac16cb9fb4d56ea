/*
 * Checks how a line type and a pitch become a dash pattern, and how that pattern is laid along
 * screen segments. PrepareLineTypeDashes must come first, since it fills the layer's dashes and
 * returns 0 for a dashed line or 1 for a solid one. Segments are then drawn between
 * BeginPolylineBuffer and EndPolylineBuffer on the layer's current device. Tests read the result
 * as recorded polylines or as a one-row picture, with '#' for black.
 */
#include "engine/display/line_types.h"

#include "engine/model/element_record.h"
#include "platform/raster_device.h"
#include "platform/recording_device.h"
#include "tests/engine/display/display_test_fixture.h"
#include "tests/platform/raster_art.h"

#include <vector>

using namespace display;
using namespace test_support;

namespace {

const std::map<platform::Color, char> Legend = {{platform::White, '.'}, {platform::Black, '#'}};

// The fixture's paper with a drawing window 200 pixels high gives one pixel of dash period per
// drawing unit of pitch.
class LineTypeTest : public DisplayLayerTest {
protected:
    void SetUp() override {
        DisplayLayerTest::SetUp();
        SetDrawingWindow(300, 200);
    }
};

model::ElementRecord Element(uint8_t lineType, double pitch,
                             model::ElementType type = model::ElementType::Line) {
    model::ElementRecord element;
    element.type = type;
    element.lineType = lineType;
    // Sets the pitch for lines and for arcs, so the requested value is in place for either type.
    element.line.pitch = pitch;
    element.arc.pitch = pitch;
    return element;
}

ScreenLine Horizontal(int x0, int x1) {
    // In a window 200 pixels high, y = 200 is device row 0, the one row the test image has.
    return {static_cast<int16_t>(x0), 200, static_cast<int16_t>(x1), 200, 4, 0, SolidDash, 4};
}

// Draws the segments of one element through the polyline buffer onto a one-row image.
std::string DashedRow(model::ElementRecord element, const std::vector<ScreenLine>& segments,
                      int width) {
    // The element comes in by value because preparing the dashes can rewrite its pitch. The
    // segment list must not be empty, since its first entry selects the pen.
    platform::RasterDevice device(width, 1);
    Layer().currentDrawDC = &device;
    EXPECT_EQ(PrepareLineTypeDashes(element), 0);
    BeginPolylineBuffer();
    SelectPolylinePen(segments.front());
    for (const ScreenLine& segment : segments) {
        DrawDashedScreenLine(segment);
    }
    EndPolylineBuffer();
    // The device is a local object, so the layer must not keep pointing to it after the return.
    Layer().currentDrawDC = nullptr;
    return test_support::RasterArt(device, Legend);
}

TEST_F(LineTypeTest, PatternBoundariesAreTheRunningSumsOfTheWeightsOverOnePitch) {
    struct Case {
        uint8_t lineType;
        std::vector<double> boundaries;
    };
    // Boundaries are distances from the start of the period, ending dashes and gaps in turn. Type
    // 1 at pitch 10 is a dash up to 6 and a gap up to 10. Type 7 has its first boundary at the
    // full pitch, so the later dashes and gaps have no length.
    const Case cases[] = {
        {1, {6, 10}},
        {2, {7, 8, 9, 10}},
        {3, {7.5, 8, 8.5, 9, 9.5, 10}},
        {4, {0.5, 10}},
        {7, {10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        model::ElementRecord element = Element(c.lineType, 10);
        ASSERT_EQ(PrepareLineTypeDashes(element), 0) << "line type " << int(c.lineType);
        const DashPattern& dashes = Layer().dashes;
        ASSERT_EQ(dashes.count, static_cast<int16_t>(c.boundaries.size()));
        for (size_t i = 0; i < c.boundaries.size(); ++i) {
            EXPECT_DOUBLE_EQ(dashes.boundaries[i], c.boundaries[i]) << int(c.lineType) << " " << i;
        }
        EXPECT_EQ(dashes.phase, 0);
    }
}

TEST_F(LineTypeTest, SolidForOtherTypesLineTypesAndPeriodsUnderOnePixel) {
    model::ElementRecord text = Element(1, 10, model::ElementType::Text);
    EXPECT_EQ(PrepareLineTypeDashes(text), 1);
    model::ElementRecord solid = Element(0, 10);
    EXPECT_EQ(PrepareLineTypeDashes(solid), 1);
    model::ElementRecord unknown = Element(8, 10);
    EXPECT_EQ(PrepareLineTypeDashes(unknown), 1);
    // The window height sets the scale: 200 pixels give 10 for this pitch, so 10 pixels give 10 *
    // 10 / 200 = 0.5.
    SetDrawingWindow(300, 10); // a pitch of 10 gives half a pixel
    model::ElementRecord fine = Element(1, 10);
    EXPECT_EQ(PrepareLineTypeDashes(fine), 1);
}

TEST_F(LineTypeTest, PitchUnderATenthOfAMillimetreBecomesOneOrFiveMillimetres) {
    Layer().unitFactor = 2; // two drawing units per paper millimetre
    struct Case {
        uint8_t lineType;
        double pitch;
    };
    // The limit of 0.1 mm is 0.2 units here, so 0.19 is replaced. Types 1, 4 and 5 get 1 mm, which
    // is 2 units; the others get 5 mm, which is 10. The new pitch is written back into the record.
    const Case cases[] = {{1, 2}, {4, 2}, {5, 2}, {2, 10}, {3, 10}, {6, 10}, {7, 10}};
    for (const Case& c : cases) {
        model::ElementRecord element = Element(c.lineType, 0.19);
        PrepareLineTypeDashes(element);
        EXPECT_EQ(element.line.pitch, c.pitch) << "line type " << int(c.lineType);
    }
    model::ElementRecord arc = Element(4, 0, model::ElementType::Arc);
    PrepareLineTypeDashes(arc);
    EXPECT_EQ(arc.arc.pitch, 2);
    // Exactly 0.1 mm is not under the limit, so the pitch stays.
    model::ElementRecord kept = Element(2, 0.2);
    PrepareLineTypeDashes(kept);
    EXPECT_EQ(kept.line.pitch, 0.2);
}

TEST_F(LineTypeTest, LineTypeSevenIsSolidSplitAtEveryPeriod) {
    platform::RecordingDevice device;
    Layer().currentDrawDC = &device;
    model::ElementRecord element = Element(7, 10);
    ASSERT_EQ(PrepareLineTypeDashes(element), 0);
    BeginPolylineBuffer();
    SelectPolylinePen(Horizontal(0, 25));
    DrawDashedScreenLine(Horizontal(0, 25));
    EndPolylineBuffer();
    // Balanced: 25 = 7.5 + 10 + 7.5.
    const std::vector<platform::DrawCall> polylines =
        device.CallsOf(platform::DrawCallKind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    // The splits at 7.5 and 17.5 are truncated to whole pixels, and the pieces join without a gap
    // in a single polyline.
    EXPECT_EQ(polylines[0].points,
              (std::vector<platform::DevicePoint>{{0, 0}, {7, 0}, {17, 0}, {25, 0}}));
}

TEST_F(LineTypeTest, BalancedSegmentsStartAndEndWithEqualDashes) {
    // Line type 1 with pitch 20: dash 12, gap 8.
    const model::ElementRecord element = Element(1, 20);
    struct Case {
        int length;
        std::string row;
    };
    // The columns after the dashes show that the end pixel is not painted. At length 12 the gap of
    // 8 leaves 4 pixels, 2 for each end. At length 50 two gaps and one full dash take 28, and the
    // remaining 22 give 11 at each end.
    const Case cases[] = {
        {7, "#######..\n"},       // shorter than dash and gap: drawn whole
        {12, "##........##..\n"}, // dash, full gap, dash of equal length
        {50, "###########........############........###########.\n"},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(c.row.size()) - 1;
        EXPECT_EQ(DashedRow(element, {Horizontal(0, c.length)}, width), c.row)
            << "length " << c.length;
    }
}

TEST_F(LineTypeTest, FollowingSegmentsContinueThePattern) {
    const model::ElementRecord element = Element(1, 20);
    // The second segment is not balanced anew. The first ends 11 pixels into a dash of 12, so
    // column 50 completes it, a gap of 8 follows, and one pixel of the next dash fits before 60.
    EXPECT_EQ(DashedRow(element, {Horizontal(0, 50), Horizontal(50, 60)}, 62),
              "###########........############........############........#..\n");
}

TEST_F(LineTypeTest, ZeroLengthSegmentIsOneDot) {
    const model::ElementRecord element = Element(1, 20);
    // A start equal to the end would paint nothing under the exclusive end rule, so this case
    // needs its own dot.
    EXPECT_EQ(DashedRow(element, {Horizontal(3, 3)}, 6), "...#..\n");
}

} // namespace
