/*
 * Checks the display hooks the selection code calls once the renderer is installed behind them:
 * window search, mark highlighting and highlight style. SetUp installs them with settings the
 * fixture owns, then aims the layer's view at a distant 10 x 10 mm window, so a result taken from
 * that view instead of the drawing state's comes out wrong.
 */
#include "engine/display/renderer_selection_display.h"

#include <gtest/gtest.h>

#include "engine/model/selection_marks.h"
#include "engine/settings/shell_settings.h"
#include "tests/engine/display/renderer_test_fixture.h"

namespace display {
namespace {

using test_support::Line;

class RendererSelectionDisplayTest : public test_support::RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        InstallRendererSelectionDisplay(m_condition);
        // The layer shows another view than the drawing state's: the walks must not use it.
        Show(200, 150, 210, 160, 10, 10);
    }
    void TearDown() override {
        // The installed display reads m_condition, which goes away with the fixture, so it is
        // taken out first.
        model::InstallSelectionDisplay(nullptr);
        RendererFixture::TearDown();
    }

    settings::ConditionSettings m_condition;
};

TEST_F(RendererSelectionDisplayTest, SearchesTheDrawingStatesNarrowedWindow) {
    Add(Line(10, 10, 20, 10));
    Add(Line(50, 50, 60, 60));
    model::SelectionDisplay& display = model::ActiveSelectionDisplay();
    State().view.worldWindow = {45, 45, 65, 65, 20, 20};
    EXPECT_EQ(display.FindElementInWindow(0, 1, model::WindowSearch::Touching), 1);
    // This window cuts the diagonal at (55, 55). That is enough for Touching, but one end lies
    // outside, so Inside finds nothing.
    State().view.worldWindow = {55, 55, 65, 65, 10, 10};
    EXPECT_EQ(display.FindElementInWindow(0, 1, model::WindowSearch::Touching), 1);
    EXPECT_EQ(display.FindElementInWindow(0, 1, model::WindowSearch::Inside), -1);
    // The layer's own view is back afterwards.
    EXPECT_EQ(Layer().view, &m_view);
}

TEST_F(RendererSelectionDisplayTest, MarksAreHighlightedOnTheCurrentDevice) {
    Add(Line(10, 10, 20, 10));
    model::UpdateSelectionMarksInView(0, model::MarksAdd);
    const auto calls = m_device.CallsOf(platform::DrawCallKind::Polyline);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rop, platform::RopCopyPen); // erased in the background colour
    EXPECT_EQ(calls[0].pen.color, platform::White);
    EXPECT_EQ(calls[1].rop, platform::RopXorPen);
    // Height 200 minus y 10 gives device row 190, as the drawing state's view maps it; the layer's
    // window starts at x 200.
    EXPECT_EQ(calls[1].points, (std::vector<platform::DevicePoint>{{10, 190}, {20, 190}}));
    model::UpdateSelectionMarksInView(0, model::MarksClear);
}

TEST_F(RendererSelectionDisplayTest, HighlightStyleFollowsTheSettingAndTheLayer) {
    model::SelectionDisplay& display = model::ActiveSelectionDisplay();
    EXPECT_FALSE(display.HighlightInOwnColours());
    // Changed after installation, so the display has to read the live settings and not a copy
    // taken in SetUp.
    m_condition.dispMode = 1;
    EXPECT_TRUE(display.HighlightInOwnColours());
    display.SetLineWidthDisplay(true);
    EXPECT_EQ(Layer().lineWidthDisplay, 1);
    EXPECT_TRUE(display.LineWidthDisplay());
    display.SetLineWidthDisplay(false);
    EXPECT_FALSE(display.LineWidthDisplay());
}

} // namespace
} // namespace display
