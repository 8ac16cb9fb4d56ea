/*
 * Checks the walk over the element list that either draws a range of elements or, when the request
 * carries a search mode, returns the index of the element it finds. A test adds elements, sets the
 * view and the display state, runs Draw or Search and then reads the calls recorded by the
 * fixture's device. View, layer, document and recorded calls are shared for the length of a test,
 * so a second pass clears the calls first. Drawing returns -1, the same value as a search without
 * a match. The last test needs no fixture and checks the clip tests directly.
 */
#include "engine/display/element_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/display/display_layer.h"
#include "engine/model/editing_steps.h"
#include "engine/model/integer_geometry.h"
#include "engine/model/window_clip.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using platform::DevicePoint;
using Points = std::vector<DevicePoint>;
using Lines = std::vector<Points>;
using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;

class ElementRendererTest : public test_support::RendererFixture {
protected:
    // The last index is inclusive, hence recordCount - 1. Only the pen mode differs from the
    // default request.
    int32_t Draw(uint8_t penMode = 0) {
        model::DrawRequest request = State().defaultDrawRequest;
        request.penMode = penMode;
        return DrawElementRange(List(), 0, List().recordCount - 1, request);
    }
    // The default last index of 1000 lies far beyond the short lists used here; the walk cuts it
    // to the list itself. With flags 3 instead of 1 the walk runs backwards and returns the
    // highest matching index.
    int32_t Search(uint8_t mode, int32_t first = 0, int32_t last = 1000, uint8_t flags = 1) {
        model::DrawRequest request = State().defaultDrawRequest;
        request.searchMode = mode;
        request.flags = flags;
        return DrawElementRange(List(), first, last, request);
    }
    // The segments of all polylines, one after the other.
    std::vector<std::pair<DevicePoint, DevicePoint>> Segments() const {
        std::vector<std::pair<DevicePoint, DevicePoint>> segments;
        for (const Points& line : Polylines()) {
            for (size_t i = 1; i < line.size(); ++i) {
                segments.emplace_back(line[i - 1], line[i]);
            }
        }
        return segments;
    }
};

TEST_F(ElementRendererTest, JoinedLinesOfOnePenBecomeOnePolyline) {
    Add(Line(10, 20, 50, 20));
    Add(Line(50, 20, 50, 60));
    Add(Line(100, 100, 120, 110));
    // The second line starts where the first ends and has the same pen, so it extends the running
    // polyline; the third starts elsewhere and opens a new one.
    EXPECT_EQ(Draw(), -1);
    EXPECT_EQ(Polylines(), (Lines{{{10, 20}, {50, 20}, {50, 60}}, {{100, 100}, {120, 110}}}));
    const auto calls = m_device.CallsOf(platform::DrawCallKind::Polyline);
    EXPECT_EQ(calls[0].pen.color, test_support::Red);
    EXPECT_EQ(calls[0].rop, platform::RopCopyPen);
}

TEST_F(ElementRendererTest, PensOneAndFourExchangeTheirColourSlots) {
    Add(Line(10, 20, 50, 20, 1));
    Add(Line(10, 40, 50, 40, 4));
    Draw();
    const auto calls = m_device.CallsOf(platform::DrawCallKind::Polyline);
    // Must stop the test on a wrong count, since both entries are indexed below.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].pen.color, platform::Black);    // colour 4
    EXPECT_EQ(calls[1].pen.color, test_support::Blue); // colour 1
}

TEST_F(ElementRendererTest, HighlightDrawsInTheFeedbackColourByExclusiveOr) {
    Add(Line(10, 20, 50, 20));
    Draw(model::PenModeHighlight);
    const auto calls = m_device.CallsOf(platform::DrawCallKind::Polyline);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rop, platform::RopXorPen);
    // The pen holds the colour combined with white, so that on white paper the exclusive or gives
    // white ^ (magenta ^ white) = magenta. Drawing it again brings the white back.
    EXPECT_EQ(calls[0].pen.color, test_support::Magenta ^ platform::White);
    EXPECT_EQ(Layer().penMode, PenModeXor);
}

TEST_F(ElementRendererTest, ZeroLengthLinesShowACrossOfThePointMarkSize) {
    Add(Line(100, 50, 100, 50));
    Draw();
    // Each stroke runs from 3 pixels before the point to 4 beyond it, 97 to 104 around 100,
    // because the last point of a polyline is not painted; the visible cross is symmetrical.
    EXPECT_EQ(Polylines(), (Lines{{{97, 47}, {104, 54}}, {{97, 53}, {104, 46}}}));

    m_device.ClearCalls();
    // A mark size this large leaves the cross out altogether; it is not cut down to a smaller one.
    State().document.pointMarkSize = 500;
    Draw();
    EXPECT_TRUE(Polylines().empty());

    // Under high zoom the cross is mapped from the doubles and is one pixel shorter.
    m_device.ClearCalls();
    State().document.pointMarkSize = 3;
    Show(99, 49, 101, 51, 200, 200);
    Draw();
    EXPECT_EQ(Polylines(), (Lines{{{97, 97}, {103, 103}}, {{97, 103}, {103, 97}}}));
}

TEST_F(ElementRendererTest, LinesBeyondTheIntegerRangeFollowTheDoubleMapping) {
    // Zoom 50 at 100 pixels per millimetre: the line's far end would be 20000 pixels out.
    Add(Line(2, 2.5, 200, 2.5));
    Show(1, 1, 7, 5, 600, 400);
    ASSERT_FALSE(UsesDirectMapping(m_view));
    Draw();
    // The near end maps to ((2 - 1) * 100, (2.5 - 1) * 100) = (100, 150). The far end would be at
    // x = 19900 and is clipped to the window's right edge at 600.
    EXPECT_EQ(Polylines(), (Lines{{{100, 150}, {600, 150}}}));
}

TEST_F(ElementRendererTest, ArcsBeyondTheIntegerRangeFollowTheDoubleMapping) {
    // Zoom 60 at 600 pixels per millimetre: the circle's centre lies 57600 pixels left of the
    // window, beyond what 16-bit screen lines hold.
    Add(Arc(150, 100, 100, 0, 360));
    Show(246, 97.5, 251, 102.5, 3000, 3000);
    ASSERT_FALSE(UsesDirectMapping(m_view));
    Draw();
    const Lines lines = Polylines();
    // Without this check the loops below would pass on an empty drawing.
    ASSERT_FALSE(lines.empty());
    for (const Points& line : lines) {
        for (const DevicePoint& point : line) {
            // On the circle: x = 2400 at the centre's height, bending left above and below.
            EXPECT_GE(point.x - 2400, -20) << point.x << "," << point.y;
            // The window reaches 1500 pixels above and below the centre's height. Over that
            // distance a circle of 60000 pixels radius bends by 1500 * 1500 / (2 * 60000), about
            // 19 pixels, which the lower bound of -20 covers; the upper bound leaves one pixel for
            // rounding.
            EXPECT_LE(point.x - 2400, 1) << point.x << "," << point.y;
            EXPECT_GE(point.y, 0);
            EXPECT_LE(point.y, 3000);
        }
    }
}

TEST_F(ElementRendererTest, LargeCircleTakesTheSmallestStepAndClosesAtItsStart) {
    // 100 pixels per millimetre: a radius of 6000 pixels, whose quarter-pixel chords would be
    // shorter than 1.5 degrees.
    Add(Arc(70, 70, 60, 0, 360));
    Show(0, 0, 300, 200, 30000, 20000);
    Draw();
    const Lines lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    // 360 / 1.5 = 240 steps, and the start point makes 241.
    ASSERT_EQ(lines[0].size(), 241u);
    EXPECT_EQ(lines[0].front(), (DevicePoint{13000, 7000}));
    // The end must fall on the very pixel of the start, or the circle would show a gap.
    EXPECT_EQ(lines[0].back(), lines[0].front());
    // The second point lies 1.5 degrees on.
    EXPECT_EQ(lines[0][1].x,
              static_cast<int>(7000 + 6000 * std::cos(1.5 * std::numbers::pi / 180)));
}

// Arcs are stepped by their own pixel radius, so that no chord leaves the curve by more than a
// quarter of a pixel; an arc smaller than a pixel is that pixel.
TEST_F(ElementRendererTest, SmallArcsAreSteppedByTheirOwnRadius) {
    Add(Arc(150, 100, 3, 0, 360));
    Draw();
    Lines lines = Polylines();
    // A chord over the angle a leaves a circle of radius r by r * (1 - cos(a / 2)). For r = 4 and
    // a quarter of a pixel that gives a = 2 * acos(0.9375) = 40.73 degrees, and 360 / 40.73 is
    // 8.8, so eight whole steps fit.
    ASSERT_EQ(lines.size(), 1u);
    // Steps of 40.73 degrees (those of a radius of 4 pixels): eight points after the start, then
    // the end.
    EXPECT_EQ(lines[0].size(), 10u);
    EXPECT_EQ(lines[0].front(), (DevicePoint{153, 100}));
    EXPECT_EQ(lines[0].back(), (DevicePoint{153, 100}));

    m_device.ClearCalls();
    Add(Arc(120.7, 80.2, 0.4, 30, 200));
    Draw();
    lines = Polylines();
    // The first arc is still in the list and is drawn again, so the small one is the second
    // polyline.
    ASSERT_EQ(lines.size(), 2u);
    // The centre (120.7, 80.2) is truncated to (120, 80). The second point one pixel on is needed
    // because the end of a polyline stays unpainted; a single repeated point would show nothing.
    EXPECT_EQ(lines[1], (Points{{120, 80}, {121, 80}}));
}

TEST_F(ElementRendererTest, ArcSegmentsRunFromStartToEndInEitherDirection) {
    Add(Arc(100, 100, 40, 0, 80));
    // The same shape 100 mm to the right, run the other way: it starts at 80 degrees and a
    // negative sweep leads it back to 0.
    Add(Arc(200, 100, 40, 80, -80));
    Draw();
    const Lines lines = Polylines();
    ASSERT_EQ(lines.size(), 2u);
    // Steps of 12.65 degrees: six points between start and end, each in the pixel its point of
    // the circle falls in.
    ASSERT_EQ(lines[0].size(), 8u);
    EXPECT_EQ(lines[0].front(), (DevicePoint{140, 100}));
    // The end at 80 degrees is (100 + 40 * cos 80, 100 + 40 * sin 80) = (106.9, 139.4), truncated
    // to (106, 139).
    EXPECT_EQ(lines[0].back(), (DevicePoint{106, 139}));
    for (const DevicePoint& point : lines[0]) {
        // Truncation moves each coordinate by less than a pixel, so a point can be off the circle
        // by at most the diagonal of one pixel.
        EXPECT_NEAR(std::hypot(point.x - 100.0, point.y - 100.0), 40, std::sqrt(2.0))
            << point.x << "," << point.y;
    }
    EXPECT_EQ(lines[1].front(), (DevicePoint{206, 139}));
    EXPECT_EQ(lines[1].back(), (DevicePoint{240, 100}));
    EXPECT_EQ(lines[1].size(), 8u);
}

TEST_F(ElementRendererTest, WorldPathArcsUnderHighZoomMatchTheirRecord) {
    Add(Arc(100, 100, 1, 0, 90));
    Show(99.5, 99.5, 101.5, 101.5, 200, 200);
    Draw();
    const Lines lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    // At 100 pixels a millimetre the centre (100, 100) maps to (50, 50) and the radius of 1 mm to
    // 100 pixels, so the arc runs from (150, 50) to (50, 150).
    EXPECT_EQ(lines[0].front(), (DevicePoint{150, 50}));
    EXPECT_EQ(lines[0].back(), (DevicePoint{50, 150}));
    for (const DevicePoint& point : lines[0]) {
        const double dx = point.x - 50.0;
        const double dy = point.y - 50.0;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 100, 1.5);
    }
}

TEST_F(ElementRendererTest, AuxiliaryElementsAreDottedAndLeftOutWhereTheyMustNotShow) {
    Add(Auxiliary(10, 10, 26, 10));
    Draw();
    // The dash mask 0x2222 paints every fourth pixel from the second.
    const auto pixels = m_device.CallsOf(platform::DrawCallKind::LineTo);
    // The line is 16 pixels long, and one pixel in four makes four.
    ASSERT_EQ(pixels.size(), 4u);
    // Recorded calls count y downwards from the top, while Polylines() gives it upwards: the line
    // at y = 10 appears here at 190.
    EXPECT_EQ(pixels[0].points[0], (DevicePoint{12, 190}));

    struct Case {
        const char* what;
        int16_t outputKind;
        int16_t hideInPreview;
        uint8_t lineType;
    };
    // Each entry switches on exactly one reason for hiding, so a failure names the reason that no
    // longer works.
    const Case hidden[] = {{"copy output", OutputCopyColor, 0, 0},
                           {"layer preview", OutputScreen, 1, 0},
                           {"hidden by the toggle", OutputScreen, 0, 1}};
    for (const Case& c : hidden) {
        model::ElementRecord aux = Auxiliary(10, 10, 26, 10);
        aux.lineType = c.lineType;
        // The list is emptied first, so that the visible element of the start or of an earlier
        // case is neither drawn nor found.
        model::FreeBitmapElementsFrom(List(), 0);
        Add(aux);
        Layer().outputKind = c.outputKind;
        HideAuxiliaryInPreview() = c.hideInPreview;
        m_device.ClearCalls();
        Draw();
        EXPECT_TRUE(m_device.CallsOf(platform::DrawCallKind::LineTo).empty()) << c.what;
        // What is hidden must not be picked either, so the search has to skip the same elements as
        // the drawing.
        EXPECT_EQ(Search(SearchTouching), -1) << c.what;
        // Both settings go back to their visible values, or the next case could pass because of
        // the previous one's reason.
        Layer().outputKind = OutputScreen;
        HideAuxiliaryInPreview() = 0;
    }
}

TEST_F(ElementRendererTest, FiltersLeaveOutDeletedHiddenAndOtherLayerElements) {
    model::ElementRecord deleted = Line(10, 10, 20, 10);
    deleted.state = model::StateDeleted;
    Add(deleted);
    model::ElementRecord otherLayer = Line(10, 20, 20, 20);
    otherLayer.layer = 3;
    Add(otherLayer);
    Add(Line(10, 30, 20, 30, 5));
    Add(Line(10, 40, 20, 40, 6));
    model::LayerDisplayTable& table = State().document.layerDisplay;
    // Layer 3 keeps its editable flag only, which is not enough for it to be drawn or found.
    table.layerFlags[3] = model::LayerEditable;
    table.penFlags[5 - 1] = 0;
    Draw();
    EXPECT_EQ(Polylines(), (Lines{{{10, 40}, {20, 40}}}));
    // Indices count the elements left out too, so the only visible line is 3.
    EXPECT_EQ(Search(SearchTouching), 3);
}

TEST_F(ElementRendererTest, StepBoundariesSetTheFlagAndOtherMarkersDoNot) {
    Add(Line(10, 10, 20, 10));
    model::AppendStepMarker(model::StepMarkerKind::UndoneReference, 0);
    model::AppendStepMarker(model::StepMarkerKind::Reference, 0);
    State().document.stepBoundaryPassed = 0;
    Draw();
    // Walking over the two reference markers must leave the flag at 0.
    EXPECT_EQ(State().document.stepBoundaryPassed, 0);
    model::AppendStepMarker(model::StepMarkerKind::UndoneBoundary, 0);
    // Starting at 1 skips the line and leaves only markers, so nothing is found. The boundary
    // still sets the flag, which shows that a searching walk does so as well as a drawing one.
    EXPECT_EQ(Search(SearchTouching, 1), -1);
    EXPECT_EQ(State().document.stepBoundaryPassed, 1);
    // The incremental walk leaves the flag alone.
    State().document.stepBoundaryPassed = 0;
    DrawElementRangeIncremental(List(), 0, List().recordCount - 1, State().defaultDrawRequest);
    EXPECT_EQ(State().document.stepBoundaryPassed, 0);
}

TEST_F(ElementRendererTest, RangesOutsideTheListAndEmptyWindowsDrawNothing) {
    Add(Line(10, 10, 20, 10));
    model::DrawRequest request = State().defaultDrawRequest;
    EXPECT_EQ(DrawElementRange(List(), 1, 0, request), -1);
    request.flags |= model::DrawRequestBackwards;
    // Walking backwards does not turn the bounds round: a first index above the last is an empty
    // range in both directions.
    EXPECT_EQ(DrawElementRange(List(), 1, 0, request), -1);
    EXPECT_TRUE(Polylines().empty());
    request.flags = 0;
    request.searchMode = SearchTouching;
    // A last index beyond the list is cut to its end, and the search still finds element 0.
    EXPECT_EQ(DrawElementRange(List(), 0, 500, request), 0);

    m_view.pixelWidth = 0;
    // With a window of no width the walk gives up, although the same search has just found this
    // element.
    EXPECT_EQ(DrawElementRange(List(), 0, 0, request), -1);
}

TEST_F(ElementRendererTest, WithoutAnElementListNothingRunsOrChanges) {
    Add(Line(10, 10, 20, 10));
    State().document.elementListReady = false;
    // A pen mode other than the one requested is set beforehand, so that the check below notices
    // if the walk applies the highlight mode before it sees that there is no list.
    Layer().penMode = PenModeThin;
    model::DrawRequest request = State().defaultDrawRequest;
    request.penMode = model::PenModeHighlight;
    EXPECT_EQ(DrawElementRange(List(), 0, 0, request), -1);
    EXPECT_EQ(DrawElementRangeIncremental(List(), 0, 0, request), -1);
    EXPECT_EQ(FindElementInWindow(0, 0, SearchTouching), -1);
    EXPECT_EQ(Layer().penMode, PenModeThin);
    EXPECT_TRUE(m_device.Calls().empty());
    // Restored for whatever runs on the document after the test body.
    State().document.elementListReady = true;
}

TEST_F(ElementRendererTest, SearchModesFindTouchingOrWhollyInsideElements) {
    Add(Line(40, 40, 60, 60));   // crosses the window's left edge
    Add(Line(70, 70, 100, 100)); // outside
    Add(Line(55, 52, 58, 58));   // inside
    Add(Arc(60, 55, 3, 0, 360)); // crosses the right edge
    Add(Arc(55, 55, 1, 0, 360)); // inside
    Show(50, 50, 62, 62, 120, 120);
    struct Case {
        uint8_t mode;
        int32_t first;
        uint8_t flags;
        int32_t expected;
    };
    const Case cases[] = {
        {SearchTouching, 0, 1, 0}, {SearchTouching, 1, 1, 2},
        {SearchTouching, 3, 1, 3}, {SearchInside, 0, 1, 2},
        {SearchInside, 3, 1, 4},   {SearchTouching, 0, 3, 4},
        {SearchInside, 0, 3, 4},   {4, 0, 1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Search(c.mode, c.first, 4, c.flags), c.expected)
            << "mode " << int{c.mode} << " from " << c.first << " flags " << int{c.flags};
    }
    // Searching goes through the same walk as drawing but must leave no mark on the device.
    EXPECT_TRUE(m_device.Calls().empty());
}

TEST_F(ElementRendererTest, FindElementInWindowSearchesThePickingLayers) {
    model::ElementRecord notEditable = Line(10, 10, 20, 10);
    notEditable.layer = model::SubLayer;
    Add(notEditable);
    Add(Line(10, 30, 20, 30));
    Show(0, 0, 30, 40, 300, 400);
    EXPECT_EQ(FindElementInWindow(0, 1, SearchTouching), 1);
    // The range holds only the line on the other layer. It lies in the window, so the layer alone
    // keeps it from being found.
    EXPECT_EQ(FindElementInWindow(0, 0, SearchTouching), -1);
}

TEST_F(ElementRendererTest, CutOrderLabelSearchHitsTheLabelUnderTheCursor) {
    model::ElementRecord line = Line(100, 100, 140, 100);
    line.cutOrder = 3;
    line.cutSequence = 4;
    // Switched on only while the record is appended, so that the cut order and sequence set above
    // reach the list, and off again for later additions.
    model::ActiveElementListContext().SetKeepCutOrderOnAppend(true);
    Add(line);
    model::ActiveElementListContext().SetKeepCutOrderOnAppend(false);
    Layer().detailDisplay = 1;
    // The label belongs near the middle of the line, (120, 100). The cursor first lies a pixel or
    // two from there and then 30 pixels above, where the search must miss.
    State().view.cursor.x = 121;
    State().view.cursor.y = 102;
    EXPECT_EQ(Search(SearchCutOrderLabel), 0);
    State().view.cursor.y = 130;
    EXPECT_EQ(Search(SearchCutOrderLabel), -1);
    // The incremental walk never searches labels.
    State().view.cursor.y = 102;
    model::DrawRequest request = State().defaultDrawRequest;
    request.searchMode = SearchCutOrderLabel;
    EXPECT_EQ(DrawElementRangeIncremental(List(), 0, 0, request), -1);
}

TEST_F(ElementRendererTest, CutOrderMarksFollowSolidLinesAndArcs) {
    model::ActiveElementListContext().SetKeepCutOrderOnAppend(true);
    model::ElementRecord line = Line(100, 100, 140, 100);
    line.cutOrder = 0;
    line.cutSequence = 1;
    Add(line);
    model::ElementRecord arc = Arc(200, 100, 30, 0, 180);
    arc.cutOrder = 1;
    arc.cutSequence = 2;
    Add(arc);
    model::ActiveElementListContext().SetKeepCutOrderOnAppend(false);
    Layer().detailDisplay = 1;
    Draw();
    // Each element gets its number box.
    EXPECT_EQ(m_device.CallsOf(platform::DrawCallKind::Rectangle).size(), 2u);
    m_device.ClearCalls();
    // The end arrows take the place of the number boxes: no rectangle may remain. Solid lines and
    // arcs are drawn as polylines, so the LineTo calls checked below stand for the arrows.
    State().document.endArrowDisplay = 1;
    Draw();
    EXPECT_TRUE(m_device.CallsOf(platform::DrawCallKind::Rectangle).empty());
    EXPECT_FALSE(m_device.CallsOf(platform::DrawCallKind::LineTo).empty());
}

TEST_F(ElementRendererTest, IncrementalWalkDrawsOnlyTheCurrentStepsAdditions) {
    Add(Line(10, 10, 20, 10));
    model::ElementRecord added = Line(10, 30, 20, 30);
    // Add puts the first line in as earlier content, whereas model::AddElement enters this one as
    // an addition of the current step; the incremental walk draws only the latter.
    model::AddElement(added);
    model::DrawRequest request = State().defaultDrawRequest;
    request.penMode = 4;
    EXPECT_EQ(DrawElementRangeIncremental(List(), 0, 1, request), -1);
    EXPECT_EQ(Polylines(), (Lines{{{10, 30}, {20, 30}}}));
    // Pen mode 4 is taken as normal drawing.
    EXPECT_EQ(Layer().penMode, PenModeNormal);

    m_device.ClearCalls();
    // The range now ends before the added line and holds only the earlier one, so no polyline
    // appears.
    EXPECT_EQ(DrawElementRangeIncremental(List(), 0, 0, request), -1);
    EXPECT_TRUE(m_device.CallsOf(platform::DrawCallKind::Polyline).empty());
}

TEST_F(ElementRendererTest, DashedLinesStartTheirPatternAtTheirOwnStart) {
    // A dash period of 40 pixels (24 dash, 16 gap) over a line that starts 80 pixels left of
    // the window; the pattern is balanced over the whole line, not the part in the window.
    model::ElementRecord dashed = Line(10, 100, 100, 100);
    dashed.lineType = 1;
    dashed.line.pitch = 20;
    Add(dashed);
    Show(50, 50, 150, 150, 200, 200);
    Draw();
    // At 2 pixels a millimetre the line runs from -80 to 100, 180 pixels. Five dashes of 24 and
    // four gaps of 16 would take 184, so the 4 pixels too many are shared by the outer dashes,
    // which shrink to 22 each. The first dash is passed on although it lies wholly left of the
    // window.
    EXPECT_EQ(Polylines(), (Lines{{{-80, 100}, {-58, 100}},
                                  {{-42, 100}, {-18, 100}},
                                  {{-2, 100}, {22, 100}},
                                  {{38, 100}, {62, 100}},
                                  {{78, 100}, {100, 100}}}));
}

TEST(ClipTests, RectanglesAgainstWindowsGiveInsideCrossingOrOutside) {
    const model::Window16 window{0, 0, 10, 10};
    // The results are 0 for inside, 1 for crossing and 2 for outside. A rectangle equal to the
    // window counts as inside, so the edges belong to it.
    EXPECT_EQ(ClipTestScreenRect({0, 0, 10, 10}, window), 0);
    EXPECT_EQ(ClipTestScreenRect({-1, 2, 3, 4}, window), 1);
    EXPECT_EQ(ClipTestScreenRect({11, 2, 13, 4}, window), 2);
    EXPECT_EQ(ClipTestScreenRect({2, -5, 4, -1}, window), 2);
    model::ElementRecord bitmap = test_support::Bitmap(0, 0, 10, 10, 0);
    // The extents are compared in millimetres as doubles: in the last case a gap of half a
    // millimetre, from 10 to 10.5, is already outside.
    EXPECT_EQ(ClipTestElementExtents(bitmap, {0, 0, 10, 10}), 0);
    EXPECT_EQ(ClipTestElementExtents(bitmap, {5, 5, 20, 20}), 1);
    EXPECT_EQ(ClipTestElementExtents(bitmap, {10.5, 0, 20, 20}), 2);
}

} // namespace
} // namespace display
