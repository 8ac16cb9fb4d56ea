/*
 * Checks the fit of a view to the tool path, the state each view keeps for itself, the installing
 * of the viewer's drawing, and the screen line primitives. The fit tests add records, activate a
 * fake view with a direction and scale, and read the paper window from the shared state. Because
 * that state is global, switching views means saving and loading a context. The line tests draw on
 * a small raster device instead and count the pixels that are no longer white.
 */
#include "viewer/viewer_view_state.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/display/display_layer.h"
#include "engine/display/view_painting.h"
#include "platform/raster_device.h"
#include "tests/platform/raster_art.h"
#include "tests/viewer/viewer_render_fixture.h"
#include "viewer/viewer_screen_lines.h"

namespace viewer {
namespace {

using testing::FakeViewerHost;
using testing::FakeViewerView;
using testing::ViewerRenderFixture;

// Two views share one document, so whatever differs between them must come from the context swap.
class ViewerFitTest : public ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        model::InstallDocumentContextSwap(&m_swap);
        m_host.m_active = &m_first;
        ViewerInitViewWindow(m_first);
        ViewerInitViewWindow(m_second);
    }
    void TearDown() override {
        // The swap is a member of this fixture and is taken out before it is destroyed.
        model::InstallDocumentContextSwap(nullptr);
        ViewerRenderFixture::TearDown();
    }

    // Fits the view with the projection and scale, as its first activation does. The records
    // added since go into the document first, as the end of every command puts them.
    void Activate(FakeViewerView& view, double ex, double ey, double ez, double scale) {
        model::SaveStateToDocument(&m_document);
        m_host.m_active = &view;
        m_host.m_scale = scale;
        ViewerSetViewDirection(ex, ey, ez, 0, 0, 0, nullptr, m_host);
    }
    // Returns a copy, so a test can keep the window of one fit while the next fit replaces it.
    model::WindowLimits Paper() const { return State().document.paperLimits; }

    ViewerContextSwap m_swap;
    FakeViewerHost m_host;
    FakeViewerView m_first{&m_document};
    FakeViewerView m_second{&m_document};
};

TEST_F(ViewerFitTest, FitsASquareAroundTheProjectedPathAndEndsTheStep) {
    AddVertex(10, 10, 0);
    AddVertex(50, 30, 5);
    Activate(m_first, 0, 0, 1, 1);
    const model::WindowLimits paper = Paper();
    // Seen from above the path spans 40 by 20 and z plays no part. The larger side grows by a
    // tenth to 44 and is laid round the centre (30, 20): 30 - 22 = 8 to 52, and 20 - 22 = -2 to
    // 42.
    EXPECT_DOUBLE_EQ(paper.x0, 8);
    EXPECT_DOUBLE_EQ(paper.y0, -2);
    EXPECT_DOUBLE_EQ(paper.x1, 52);
    EXPECT_DOUBLE_EQ(paper.y1, 42);
    EXPECT_DOUBLE_EQ(State().view.worldWindow.width, 44);
    EXPECT_EQ(State().document.logicalExtentX, 30000);
    EXPECT_EQ(State().document.logicalExtentY, 30000);
    EXPECT_EQ(m_host.m_confirms, 1);
    EXPECT_EQ(m_host.m_repaints, 1);
    model::ElementRecord record;
    model::ReadElement(List(), 1, record);
    EXPECT_EQ(record.state, model::StateLive);
    EXPECT_EQ(m_first.m_part.direction, ViewerState().direction);
}

TEST_F(ViewerFitTest, AxisPointsStayOutOfTheFitWhileRapidMovesAreHidden) {
    Add(MakeAxisPoint(-100, 0, 0, AxisStartLineType));
    Add(MakeAxisPoint(100, 0, 0, AxisEndLineType));
    AddVertex(0, 0, 0);
    AddVertex(10, 10, 0);
    ViewerState().rapidMovesHidden = 1;
    Activate(m_first, 0, 0, 1, 1);
    // Only the vertices count, 10 wide plus a tenth. With the axis points from -100 to 100 the
    // width is 200 plus a tenth, 220.
    EXPECT_DOUBLE_EQ(Paper().width, 11);
    ViewerState().rapidMovesHidden = 0;
    Activate(m_first, 0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(Paper().width, 220);
}

TEST_F(ViewerFitTest, NothingChangesWithoutARecordOrAnActiveView) {
    const model::WindowLimits before = Paper();
    Activate(m_first, 0, 0, 1, 1);
    EXPECT_EQ(Paper().width, before.width);
    AddVertex(10, 10, 0);
    m_host.m_active = nullptr;
    // Called directly, since Activate would set an active view again. The count of 0 below also
    // covers the first activation, which had no record to fit.
    ViewerFitViewToPaths(m_host);
    EXPECT_EQ(m_host.m_repaints, 0);
}

TEST_F(ViewerFitTest, APathOnOnePointDrawsNothing) {
    AddVertex(10, 10, 3);
    AddVertex(10, 10, 3);
    Activate(m_first, 0, 0, 1, 1);
    // Both points coincide, so the span is 0 and a tenth of it adds nothing.
    EXPECT_EQ(Paper().width, 0);
    display::ViewTransform view = display::ViewTransformOf(State());
    // The layer keeps only the address, so the transform has to live until the drawing is done.
    display::Layer().view = &view;
    m_device.ClearCalls();
    EXPECT_EQ(DrawAll(), -1);
    EXPECT_TRUE(m_device.Calls().empty());
}

TEST_F(ViewerFitTest, EachViewKeepsThePaperAndHeaderOfItsOwnFit) {
    AddVertex(0, 0, 0);
    AddVertex(100, 20, -10);
    Activate(m_first, 0, 0, 1, 2);
    const model::WindowLimits top = Paper();
    Activate(m_second, 0, -1, 0, 5);
    const model::WindowLimits front = Paper();
    // The checks below tell the views apart by this value, so equal windows would prove nothing.
    ASSERT_NE(top.y1, front.y1);

    // Neither view was saved by the test before this load, so what comes back was stored when the
    // view was fitted.
    model::LoadDocumentContext(&m_first);
    EXPECT_EQ(Paper().y1, top.y1);
    EXPECT_EQ(State().document.header.scaleNumerator, 2);
    EXPECT_EQ(ViewerState().direction.eyeZ, 1);
    EXPECT_EQ(State().view.worldWindow.y1, top.y1);
    // The view being left is saved before the other is loaded, because loading overwrites the
    // shared state.
    model::SaveDocumentContext(&m_first);
    model::LoadDocumentContext(&m_second);
    EXPECT_EQ(Paper().y1, front.y1);
    EXPECT_EQ(State().document.header.scaleNumerator, 5);
    EXPECT_EQ(ViewerState().direction.eyeY, -1);
}

TEST_F(ViewerFitTest, InstalledDrawingSwapsTheViewersPartAndDrawsWithItsLoops) {
    // Takes out the fixture's swap, so that the one set by InstallViewerDrawing does the work.
    model::InstallDocumentContextSwap(nullptr);
    InstallViewerDrawing();
    AddVertex(10, 10, 0);
    AddVertex(50, 30, 0);
    Activate(m_first, 0, 0, 1, 3);
    model::SaveDocumentContext(&m_first);
    // Spoilt on purpose: the 3 expected below can then come only from the load.
    State().document.header.scaleNumerator = 0;
    model::LoadDocumentContext(&m_first);
    EXPECT_EQ(State().document.header.scaleNumerator, 3);
    // Fatal, because the drawer is called further down.
    ASSERT_TRUE(display::ViewElementDrawer());
    ASSERT_TRUE(display::ViewIncrementalDrawer());
    m_device.ClearCalls();
    Look(0, 0, 1);
    EXPECT_EQ(display::ViewElementDrawer()(List(), 1, 1, m_request), -1);
    EXPECT_EQ(Polylines().back(), (std::vector<platform::DevicePoint>{{10, 10}, {50, 30}}));
    UninstallViewerDrawing();
    EXPECT_FALSE(display::ViewElementDrawer());
}

// The screen primitives on a raster device in the colours of the fixture.
class ViewerScreenLineTest : public ViewerRenderFixture {
protected:
    void SetUp() override {
        ViewerRenderFixture::SetUp();
        Show(0, 0, 40, 20, 40, 20);
        display::PrepareDisplayLayer(State(), m_view);
        display::Layer().currentDrawDC = &m_raster;
    }
    std::string Art() const {
        return test_support::RasterArt(m_raster, {{platform::White, '.'}}, {0, 0, 40, 20});
    }
    // Counts the pixels that are not white: all characters of the picture less the dots and the
    // line ends.
    int Marked() const {
        const std::string art = Art();
        return static_cast<int>(art.size()) -
               static_cast<int>(std::count(art.begin(), art.end(), '.')) -
               static_cast<int>(std::count(art.begin(), art.end(), '\n'));
    }
    display::ScreenLine Segment(int x0, int y0, int x1, int y1, uint16_t dash) const {
        display::ScreenLine line;
        line.x0 = static_cast<int16_t>(x0);
        line.y0 = static_cast<int16_t>(y0);
        line.x1 = static_cast<int16_t>(x1);
        line.y1 = static_cast<int16_t>(y1);
        line.color = 1;
        line.width = 1;
        line.rop = 1;
        line.dash = dash;
        return line;
    }

    platform::RasterDevice m_raster{40, 20};
};

TEST_F(ViewerScreenLineTest, ZeroLengthSegmentsAreNotWidened) {
    display::BeginPolylineBuffer();
    display::SelectPolylinePen(Segment(10, 10, 10, 10, display::SolidDash));
    ViewerAddLineToPolyline(Segment(10, 10, 10, 10, display::SolidDash));
    // The zero-length segment adds no second point to the buffer, and the flush still marks its
    // single pixel.
    ASSERT_EQ(display::Layer().polyline.points.size(), 1u);
    display::FlushPolylineBuffer();
    EXPECT_EQ(Marked(), 1);
    // Inside a run under exclusive-or, a zero-length move neither doubles nor breaks it.
    display::Layer().penMode = display::PenModeXor;
    display::SelectPolylinePen(Segment(0, 0, 0, 0, display::SolidDash));
    m_raster.Fill(platform::White);
    ViewerAddLineToPolyline(Segment(2, 2, 12, 2, display::SolidDash));
    ViewerAddLineToPolyline(Segment(12, 2, 12, 2, display::SolidDash));
    ViewerAddLineToPolyline(Segment(12, 2, 12, 8, display::SolidDash));
    display::EndPolylineBuffer();
    // Ten steps across and six down, each leg without its end point. A corner drawn twice under
    // exclusive-or would turn white again and lower the count.
    EXPECT_EQ(Marked(), 16);
}

TEST_F(ViewerScreenLineTest, DashedExclusiveOrLinesStayWhenDrawnTwiceSolidOnesGo) {
    display::Layer().penMode = display::PenModeXor;
    struct Case {
        uint16_t dash;
        bool stays;
    };
    // Each dash is tried both ways, as a direct line and through the polyline buffer.
    for (const Case& c : {Case{0x3F3F, true}, Case{display::SolidDash, false}}) {
        m_raster.Fill(platform::White);
        for (int i = 0; i < 2; ++i) {
            // The second solid pass turns the pixels back to white, while the dashed line still
            // leaves marks.
            ViewerDrawRopLine(Segment(2, 5, 30, 5, c.dash));
        }
        EXPECT_EQ(Marked() > 0, c.stays) << std::hex << c.dash << "\n" << Art();
        m_raster.Fill(platform::White);
        display::BeginPolylineBuffer();
        for (int i = 0; i < 2; ++i) {
            display::SelectPolylinePen(Segment(2, 5, 30, 5, c.dash));
            ViewerAddLineToPolyline(Segment(2, 5, 30, 5, c.dash));
            // Flushed in each round, so that the two passes reach the device as separate runs.
            display::FlushPolylineBuffer();
        }
        display::EndPolylineBuffer();
        EXPECT_EQ(Marked() > 0, c.stays) << std::hex << c.dash << "\n" << Art();
    }
}

} // namespace
} // namespace viewer
