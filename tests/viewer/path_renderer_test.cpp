/*
 * Tests the path drawing in three stages: projecting points for a view, stepping along arcs, and
 * drawing whole lists. The first tests call the pure functions and compare numbers. The fixture
 * tests add records, clear the device's calls, draw, and then look at the polylines and pixels the
 * device recorded. What they mostly guard is the chain: each vertex is joined to the one before
 * it, so a record that is hidden, skipped or of another kind must still leave the right starting
 * point for the next.
 */
#include "viewer/path_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/display/display_layer.h"
#include "tests/viewer/viewer_render_fixture.h"
#include "viewer/render_frame.h"

namespace viewer {
namespace {

using platform::DevicePoint;
using platform::DrawCallKind;
using testing::ViewerRenderFixture;

// From above the plane shows X and Y, and from below Y is turned over. The side views show height
// upwards, with the horizontal axis reversed for an eye on the far side: from (0, 1, 0) X = 2 is
// drawn at -2.
TEST(ProjectPoint, AxisEyePointsGiveThePlainViews) {
    struct Case {
        double ex, ey, ez;
        double u, v;
    };
    // The point (2, 3, 5).
    const Case cases[] = {
        {0, 0, 1, 2, 3},  {0, 0, -1, 2, -3}, {0, -1, 0, 2, 5},
        {0, 1, 0, -2, 5}, {1, 0, 0, 3, 5},   {-1, 0, 0, -3, 5},
    };
    for (const Case& c : cases) {
        const ViewDirection d = MakeViewDirection(c.ex, c.ey, c.ez, 0, 0, 0);
        EXPECT_EQ(ProjectPoint(d, 2, 3, 5), (PlanePoint{c.u, c.v}))
            << c.ex << "," << c.ey << "," << c.ez;
    }
}

// The expected values are worked out here from the eye's azimuth and elevation, so the test
// doesn't lean on the fields of ViewDirection.
TEST(ProjectPoint, ObliqueEyePointsFollowTheFormulaAndStandUpright) {
    const double eyes[][3] = {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}};
    for (const auto& e : eyes) {
        const ViewDirection d = MakeViewDirection(e[0], e[1], e[2], 0, 0, 0);
        const double h = std::sqrt(e[0] * e[0] + e[1] * e[1]);
        const double ca = e[0] / h;
        const double sa = e[1] / h;
        const double se = e[2] / std::sqrt(h * h + e[2] * e[2]);
        // The cosine is negative for the eyes at x = -1. This sign makes s * ca equal to 1 /
        // sqrt(2) for all four eyes; without it those two views would be upside down.
        const double s = e[0] == 1 && e[2] == 1 ? 1 : -1;
        const double x = 2, y = 3, z = 5;
        const double dx = x - e[0], dy = y - e[1], dz = z - e[2];
        const PlanePoint p = ProjectPoint(d, x, y, z);
        EXPECT_DOUBLE_EQ(p.u, ca * dy - sa * dx);
        EXPECT_DOUBLE_EQ(p.v, s * ca * dz - se * (ca * dx + sa * dy));
        // Raising a point moves it straight up the plane by dz / sqrt(2).
        const PlanePoint up = ProjectPoint(d, x, y, z + 1);
        EXPECT_DOUBLE_EQ(up.u, p.u);
        EXPECT_NEAR(up.v - p.v, 1 / std::sqrt(2.0), 1e-12);
    }
}

// Eye and target differ only in height, so the horizontal distance is 0 and dividing by it would
// give NaN. Both azimuth parts are 0 instead, and the elevation sine is 5 / 5 = 1.
TEST(ViewDirection, EyeAboveTheTargetHasNoAzimuth) {
    const ViewDirection d = MakeViewDirection(0, 0, 7, 0, 0, 2);
    EXPECT_EQ(d.cosAzimuth, 0);
    EXPECT_EQ(d.sinAzimuth, 0);
    EXPECT_EQ(d.sinElevation, 1);
}

// The eye (2, 1, 1) belongs to none of the plain or oblique views above it and gets no letters at
// all.
TEST(AxisLabels, EachProjectionNamesTheAxesItShows) {
    struct Case {
        double ex, ey, ez;
        const char* letters;
    };
    const Case cases[] = {{0, 0, 1, "XY"},    {0, 0, -1, "XY"}, {0, -1, 0, "XZ"},
                          {0, 1, 0, "XZ"},    {1, 0, 0, "YZ"},  {-1, 0, 0, "YZ"},
                          {1, -1, 1, "XYZ"},  {1, 1, 1, "XYZ"}, {-1, 1, 1, "XYZ"},
                          {-1, -1, 1, "XYZ"}, {2, 1, 1, ""}};
    for (const Case& c : cases) {
        std::string letters;
        for (const AxisLabel& label : AxisLabelsFor(MakeViewDirection(c.ex, c.ey, c.ez, 0, 0, 0))) {
            letters += label.letter;
        }
        EXPECT_EQ(letters, c.letters) << c.ex << "," << c.ey << "," << c.ez;
    }
    // Front right: "Z" at the projection of (0, 0, -10), half a letter left and a letter down.
    const ViewDirection d = MakeViewDirection(1, -1, 1, 0, 0, 0);
    const PlanePoint z = ProjectPoint(d, 0, 0, -10);
    const AxisLabel label = AxisLabelsFor(d).back();
    EXPECT_DOUBLE_EQ(label.at.u, z.u - 1.25);
    EXPECT_DOUBLE_EQ(label.at.v, z.v - 5);
}

TEST(StepArcAngles, SmallRadiusIsSampledAsFiveUnits) {
    std::vector<double> angles;
    // With a radius of 5 the step is acos(4 / 5), about 36.87 degrees. Ten angles from 0 reach
    // 331.8, and the end at 360 is left out because the flag is false.
    StepArcAngles(0.1, 0, 360, false, [&](double a) { angles.push_back(a); });
    const double step = std::acos(4.0 / 5.0) * 180 / M_PI;
    ASSERT_EQ(angles.size(), 10u);
    EXPECT_NEAR(angles[1], step, 1e-9);
    EXPECT_NEAR(step, 36.87, 0.01);
    std::vector<double> backwards;
    // A negative sweep steps downwards: 90, 53.13, 16.26. The flag adds the exact end angle 0 as
    // the fourth, so the last step may be shorter than the others.
    StepArcAngles(0.1, 90, -90, true, [&](double a) { backwards.push_back(a); });
    EXPECT_EQ(backwards.size(), 4u);
    EXPECT_EQ(backwards.back(), 0);
}

class ViewerDrawElementsTest : public ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        // Looking straight down makes plane coordinates equal to X and Y, so expected points can
        // be read off the vertices and heights don't matter.
        Look(0, 0, 1);
    }
};

// The three vertices must arrive as one call with three points, not as two segments. A normal draw
// returns -1, as no record was searched for.
TEST_F(ViewerDrawElementsTest, JoinsVerticesIntoOnePolyline) {
    AddVertex(10, 10, 0);
    AddVertex(50, 10, 0);
    AddVertex(50, 40, -1);
    m_device.ClearCalls();
    EXPECT_EQ(DrawAll(), -1);
    const auto lines = Polylines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (std::vector<DevicePoint>{{10, 10}, {50, 10}, {50, 40}}));
}

// Redrawing a single vertex needs the position of the record before it, so the draw looks back one
// record. A longer range does not look back: from index 1 on, the first vertex only sets the
// starting point.
TEST_F(ViewerDrawElementsTest, FirstEqualsLastDrawsOnlyTheSegmentIntoThatVertex) {
    AddVertex(10, 10, 0);
    AddVertex(50, 10, 0);
    const int32_t last = AddVertex(50, 40, 0);
    m_device.ClearCalls();
    Draw(last, last);
    const auto lines = Polylines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (std::vector<DevicePoint>{{50, 10}, {50, 40}}));
    // A call that starts in the middle draws nothing into its first vertex.
    m_device.ClearCalls();
    Draw(1, last);
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{{50, 10}, {50, 40}}));
}

TEST_F(ViewerDrawElementsTest, RapidMovesAreDashedInTheirColourAndCanBeHidden) {
    AddVertex(10, 10, 0);
    AddVertex(42, 10, 0, RapidMoveLineType);
    AddVertex(42, 30, 0);
    m_device.ClearCalls();
    DrawAll();
    std::vector<DevicePoint> rapid;
    for (const platform::DrawCall& call : Pixels()) {
        if (call.color == testing::RapidColor) {
            rapid.push_back(call.points[0]);
        }
    }
    // 0x2222: every fourth pixel from the second.
    ASSERT_EQ(rapid.size(), 8u);
    // Pixels are in device coordinates, where Y runs down: drawing Y 10 is row 190. Polylines
    // gives its points in drawing coordinates. The move is 32 pixels long, and one in four makes
    // the 8 counted above.
    EXPECT_EQ(rapid[0], (DevicePoint{11, 190}));
    EXPECT_EQ(rapid[1], (DevicePoint{15, 190}));
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{{42, 10}, {42, 30}}));

    ViewerState().rapidMovesHidden = 1;
    m_device.ClearCalls();
    DrawAll();
    for (const platform::DrawCall& call : Pixels()) {
        EXPECT_NE(call.color, testing::RapidColor);
    }
    // The next feed move still starts where the rapid move ended.
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{{42, 10}, {42, 30}}));
}

// Line type 2 is neither feed nor rapid, so no line may start at (10, 10), yet its end point is
// where the next feed move begins.
TEST_F(ViewerDrawElementsTest, OtherLineTypesDrawNothingButPassTheVertexOn) {
    AddVertex(10, 10, 0);
    AddVertex(30, 10, 0, 2);
    AddVertex(30, 20, 0);
    m_device.ClearCalls();
    DrawAll();
    const auto lines = Polylines();
    for (const auto& line : lines) {
        EXPECT_NE(line.front(), (DevicePoint{10, 10}));
    }
    EXPECT_EQ(lines.back(), (std::vector<DevicePoint>{{30, 10}, {30, 20}}));
}

TEST_F(ViewerDrawElementsTest, StepMarkersAndFlatRecordsDoNotBreakOrJoinTheChain) {
    AddVertex(10, 10, 0);
    Add(MakeFlatLine(100, 100, 120, 100, -3, 2, 5));
    AddVertex(30, 10, 0);
    m_device.ClearCalls();
    DrawAll();
    const auto lines = Polylines();
    ASSERT_GE(lines.size(), 2u);
    // The flat line is sent as soon as it is met, while the chain is collected and sent at its
    // end, which is why the flat line comes second to last.
    EXPECT_EQ(lines[lines.size() - 2], (std::vector<DevicePoint>{{100, 100}, {120, 100}}));
    // The chain runs from the vertex before the flat line, not from its end.
    EXPECT_EQ(lines.back(), (std::vector<DevicePoint>{{10, 10}, {30, 10}}));
}

// Seen from the front, the vertical direction is height, so the line appears at 20 even though its
// Y is 0.
TEST_F(ViewerDrawElementsTest, FlatRecordsSitAtTheirHeight) {
    Look(0, -1, 0);
    Add(MakeFlatLine(10, 0, 40, 0, 20, 2, 5));
    m_device.ClearCalls();
    DrawAll();
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{{10, 20}, {40, 20}}));
}

// The arc runs from (60, 50) to (50, 60). It begins where the vertex left off, so vertex, arc and
// next vertex form one polyline, and the point before the last must be the arc's end.
TEST_F(ViewerDrawElementsTest, PathArcsContinueTheChainFromTheirEnd) {
    AddVertex(60, 50, 0);
    Add(MakePathArc(50, 50, 10, 0, 90, 0, 2));
    AddVertex(50, 80, 0);
    m_device.ClearCalls();
    DrawAll();
    const auto lines = Polylines();
    ASSERT_FALSE(lines.empty());
    const std::vector<DevicePoint>& chain = lines.back();
    EXPECT_EQ(chain.front(), (DevicePoint{60, 50}));
    EXPECT_EQ(chain[chain.size() - 2], (DevicePoint{50, 60}));
    EXPECT_EQ(chain.back(), (DevicePoint{50, 80}));
}

// Rapid moves are hidden here to show that line type 1 on such an arc isn't taken for a rapid
// move. The list grows with each round, so every draw is limited to the two records just added.
TEST_F(ViewerDrawElementsTest, ArcsOfADrawingShowWithTheirPenWhateverTheirLineType) {
    for (uint8_t lineType : {0, 1, 3}) {
        model::ElementRecord arc = test_support::Arc(100, 100, 20, 0, 180);
        arc.lineType = lineType;
        const int32_t first = Add(arc);
        AddVertex(10, 10, 0);
        ViewerState().rapidMovesHidden = 1;
        m_device.ClearCalls();
        Draw(first, first + 1);
        int pieces = 0;
        for (const auto& line : Polylines()) {
            // The upper half circle lies at Y 100 and above, well away from the vertex at (10,
            // 10), so this counts only pieces of the arc. Dashed line types come out as pixels and
            // are added below.
            pieces += line.front().y >= 100;
        }
        pieces += static_cast<int>(Pixels().size());
        EXPECT_GT(pieces, 0) << int(lineType);
        // The arc does not start a chain: the vertex after it draws nothing.
        for (const auto& line : Polylines()) {
            EXPECT_NE(line.back(), (DevicePoint{10, 10}));
        }
    }
}

// The axis is 32 pixels long, and six of every eight gives 24. The same records drawn for a copy
// must leave no pixel in the axis colour.
TEST_F(ViewerDrawElementsTest, AxisLinesAreDashedInTheAxisColourOnTheScreenOnly) {
    Add(MakeAxisPoint(0, 0, 0, AxisStartLineType));
    Add(MakeAxisPoint(32, 0, 0, AxisEndLineType));
    m_device.ClearCalls();
    DrawAll();
    int axisPixels = 0;
    for (const platform::DrawCall& call : Pixels()) {
        axisPixels += call.color == testing::AxisLineColor;
    }
    EXPECT_EQ(axisPixels, 24); // 0x3F3F: six of every eight pixels
    display::Layer().outputKind = display::OutputCopyColor;
    m_device.ClearCalls();
    DrawAll();
    for (const platform::DrawCall& call : Pixels()) {
        EXPECT_NE(call.color, testing::AxisLineColor);
    }
}

// In search mode nothing is drawn and the index of the record found is returned, or -1. Mode 1
// passes over index 0, which has no segment, and takes 1. The segment into the far vertex starts
// at X 20 and leaves the window before X 500: mode 1 accepts it because part of it is inside,
// while mode 2 does not.
TEST_F(ViewerDrawElementsTest, SearchModesFindTheFirstRecordInsideOrOutside) {
    AddVertex(10, 10, 0);
    AddVertex(20, 10, 0);
    const int32_t far = AddVertex(500, 10, 0);
    m_device.ClearCalls();
    m_request.searchMode = 1;
    EXPECT_EQ(DrawAll(), 1);
    EXPECT_TRUE(m_device.Calls().empty());
    EXPECT_EQ(Draw(far, far), far);
    m_request.searchMode = 2;
    // The first vertex has no segment: nothing reaches outside, so mode 2 takes it.
    EXPECT_EQ(DrawAll(), 0);
    EXPECT_EQ(Draw(far, far), -1);
}

// Both corners are the same point, so no scale can be worked out from the window's size. The draw
// must end before it reaches the device.
TEST_F(ViewerDrawElementsTest, AWindowOfSizeZeroDrawsNothing) {
    AddVertex(10, 10, 0);
    AddVertex(20, 10, 0);
    Show(5, 5, 5, 5, 300, 200);
    m_device.ClearCalls();
    EXPECT_EQ(DrawAll(), -1);
    EXPECT_TRUE(m_device.Calls().empty());
}

// The NaN is written into a stored record through a read and a replace. The skipped vertex must
// not become a starting point, so the chain joins (10, 10) directly to (20, 30).
TEST_F(ViewerDrawElementsTest, RecordsWithoutFiniteValuesAreSkipped) {
    AddVertex(10, 10, 0);
    AddVertex(20, 10, 0);
    model::ElementRecord record;
    model::ReadElement(List(), 1, record);
    record.line.x2 = NAN;
    model::ReplaceElement(List(), 1, record);
    AddVertex(20, 30, 0);
    m_device.ClearCalls();
    DrawAll();
    EXPECT_EQ(Polylines().back(), (std::vector<DevicePoint>{{10, 10}, {20, 30}}));
}

} // namespace
} // namespace viewer
