/*
 * Paints a one-line drawing into a raster device and checks the wait cursor around it. The
 * installed drawer paints nothing; it notes how deep the wait cursor is nested at the moment the
 * elements would be drawn. That depth, the depth after the paint and the number of wait calls
 * together show that the paint undoes its own level and no other.
 */
#include "engine/display/view_painting.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/model/document_context.h"
#include "platform/raster_device.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

class ViewPaintingTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        // The base fixture has to be ready before an element is added to its document.
        RendererFixture::SetUp();
        Add(test_support::Line(10, 10, 100, 100));
        model::SaveDocumentContext(&m_drawingView);
        InstallViewElementDrawers(
            [this](model::ElementList&, int32_t, int32_t, const model::DrawRequest&) {
                m_depthsAtDraws.push_back(m_views.m_waitDepth);
                return 0;
            },
            {});
    }
    void TearDown() override {
        // The drawer captures this fixture, so it is removed before the fixture goes away.
        InstallViewElementDrawers({}, {});
        RendererFixture::TearDown();
    }

    model::testing::FakeView m_drawingView{&m_document};
    std::vector<int> m_depthsAtDraws;
};

// With the mouse pointer over the view, the paint draws the elements under the wait cursor and
// takes it down again before it returns; elsewhere it leaves the cursor alone. A paint inside
// another step's wait cursor leaves that one up.
TEST_F(ViewPaintingTest, ThePointerOverTheViewShowsTheWaitCursorWhileItPaints) {
    struct Case {
        const char* name;
        bool pointerOver;
        bool insideWait;
        int depthAtDraw;
    };
    const Case cases[] = {
        {"the pointer over the view", true, false, 1},
        {"the pointer elsewhere", false, false, 0},
        {"over the view inside a wait", true, true, 2},
        {"elsewhere inside a wait", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_views.m_calls.clear();
        m_depthsAtDraws.clear();
        // An optional lets the outer wait start for some cases only and end at a chosen point,
        // before the last two checks.
        std::optional<model::WaitCursorScope> outer;
        if (c.insideWait) {
            outer.emplace();
        }
        platform::RasterDevice device(300, 200);
        ViewPaintInput input;
        input.client.width = 300;
        input.client.height = 200;
        input.pointerOverView = c.pointerOver;
        PaintDrawingView(m_drawingView, device, input);
        // One entry is expected, so this also proves that a paint calls the drawer exactly once.
        EXPECT_EQ(m_depthsAtDraws, std::vector<int>{c.depthAtDraw});
        // Read while the outer scope is still open: 1 must remain if it was opened, otherwise 0.
        EXPECT_EQ(m_views.m_waitDepth, c.insideWait ? 1 : 0);
        outer.reset();
        EXPECT_EQ(m_views.Count("wait"), (c.pointerOver ? 1 : 0) + (c.insideWait ? 1 : 0));
        EXPECT_TRUE(m_views.WaitCursorDown());
    }
}

} // namespace
} // namespace display
