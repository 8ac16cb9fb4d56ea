/*
 * Checks ViewerDrawElementRange, which walks a range of element records and either draws those
 * added in the current step or, with a search mode set, returns the index of a record it finds.
 * The fixture's recording device keeps the draw calls, and the tests compare these with expected
 * device points. Switches in the viewer state and the request are set before a walk and choose how
 * it draws or searches.
 */
#include "viewer/path_renderer.h"

#include <gtest/gtest.h>

#include "tests/viewer/viewer_render_fixture.h"

namespace viewer {
namespace {

using platform::DevicePoint;
using platform::DrawCallKind;
using test_support::Arc;
using test_support::Auxiliary;
using test_support::Line;
using testing::ViewerRenderFixture;

class ViewerDrawElementRangeTest : public ViewerRenderFixture {
protected:
    int32_t AddNew(model::ElementRecord record) {
        record.state = model::StateAdded;
        return Add(record);
    }
    // Earlier calls are cleared first, so what the device holds afterwards comes from this walk
    // over the whole list.
    int32_t DrawNew() {
        m_device.ClearCalls();
        return ViewerDrawElementRange(List(), 0, List().recordCount - 1, m_request);
    }
};

TEST_F(ViewerDrawElementRangeTest, DrawsOnlyTheRecordsOfTheCurrentStepOnThePlane) {
    // This record is not marked StateAdded and must be left out.
    Add(Line(10, 10, 50, 10));
    AddNew(Line(10, 20, 50, 20));
    Look(1, -1, 1); // the plane, whatever the projection
    EXPECT_EQ(DrawNew(), -1);
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{10, 20}, {50, 20}}));
}

TEST_F(ViewerDrawElementRangeTest, FastDraw2DrawsCirclesAndArcsWithTheDevice) {
    AddNew(Arc(100, 100, 20, 0, 360));
    AddNew(Arc(100, 100, 20, 0, 90));
    // The same quarter as the arc before, stored from its other end with a negative sweep.
    AddNew(Arc(100, 100, 20, 90, -90));
    ViewerState().fastDraw2 = true;
    DrawNew();
    const auto ellipses = m_device.CallsOf(DrawCallKind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].rect, (platform::DeviceRect{80, 80, 120, 120}));
    const auto arcs = m_device.CallsOf(DrawCallKind::Arc);
    ASSERT_EQ(arcs.size(), 2u);
    // Counter-clockwise on the device from (120, 100) up to (100, 80), whichever way the arc
    // was stored.
    for (const platform::DrawCall& arc : arcs) {
        EXPECT_EQ(arc.points, (std::vector<DevicePoint>{{120, 100}, {100, 80}}));
    }
    EXPECT_EQ(ellipses[0].pen.color, test_support::Red);
    EXPECT_EQ(ellipses[0].brush.style, platform::BrushStyle::Null);

    // Without the switch the same records come out as polylines.
    ViewerState().fastDraw2 = false;
    DrawNew();
    EXPECT_TRUE(m_device.CallsOf(DrawCallKind::Ellipse).empty());
    EXPECT_TRUE(m_device.CallsOf(DrawCallKind::Arc).empty());
    EXPECT_FALSE(Polylines().empty());
}

TEST_F(ViewerDrawElementRangeTest, TinyArcsAreOneSegmentAndPointsACross) {
    AddNew(Arc(100, 100, 0.3, 0, 90));
    AddNew(Auxiliary(50, 50, 50, 50));
    State().document.pointMarkSize = 2;
    ViewerState().fastDraw2 = true;
    DrawNew();
    EXPECT_TRUE(m_device.CallsOf(DrawCallKind::Arc).empty());
    const auto lines = Polylines();
    // Both lines belong to the cross at (50, 50): x runs from 50 - 2 to 50 + 2 + 1, one past the
    // mark size at the far end.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<DevicePoint>{{48, 48}, {53, 53}}));
    EXPECT_EQ(lines[1], (std::vector<DevicePoint>{{48, 52}, {53, 47}}));
}

TEST_F(ViewerDrawElementRangeTest, SearchModesFindRecordsInsideOrReachingOut) {
    AddNew(Line(10, 10, 50, 10));
    const int32_t crossing = AddNew(Line(250, 10, 350, 10));
    m_request.searchMode = 1;
    EXPECT_EQ(DrawNew(), 0);
    EXPECT_TRUE(m_device.Calls().empty());
    m_request.searchMode = 2;
    EXPECT_EQ(DrawNew(), 0);
    // Backwards the walk meets the last record first, so the crossing line is the hit.
    m_request.flags = model::DrawRequestBackwards;
    m_request.searchMode = 1;
    EXPECT_EQ(DrawNew(), crossing);
}

} // namespace
} // namespace viewer
