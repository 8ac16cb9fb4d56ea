/*
 * Runs the zoom commands step by step against the global drawing state, as clicks would. A test
 * sets the running command, places a click and calls the command; the returned number is the step
 * it now waits in. The fake host stands between the command and the user: it supplies the
 * magnifications typed in and records prompts, redraws and refreshes. The scale formula and the
 * number input are also tested alone.
 */
#include "engine/display/zoom_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/input/command_tables.h"
#include "engine/model/drawing_state.h"
#include "tests/engine/model/drawing_test_support.h"

namespace display {
namespace {

// Calls that no test looks at are empty. The counters start at 0 with each fixture, so the tests
// compare totals and not differences.
class FakeZoomHost : public ZoomHost {
public:
    void MessageBeep() override {}
    void InvalidateActiveView(bool) override { ++invalidated; }
    void HideCursorMarkInAllViews() override {}
    void ShowCursorMarkInAllViews() override {}
    void EraseCursorMarkInOtherViews() override {}
    void SaveActiveContext() override {}
    void UpdateScrollBars() override {}
    void SendPromptMessage(int message, long argument) override {
        // Later prompts overwrite earlier ones, so a test sees the last text number; 0 means that
        // none was sent.
        if (message == 1025) {
            promptText = argument;
        }
    }
    void SetCommandButtonsPressed(int, int, int) override {}
    void SnapCursorToGrid() override {}
    std::optional<double> AskMagnification(double current) override {
        // The offer is recorded before the answer is chosen, so even a cancelled question leaves
        // its value in the list.
        offered.push_back(current);
        // An empty queue stands for the user cancelling; it also keeps front() from being called
        // on an empty deque.
        if (answers.empty()) {
            return std::nullopt;
        }
        const std::optional<double> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void RefreshAllViews() override {
        ++refreshed;
        // Clears the running command as part of the refresh, which is what the cancelling test
        // sees as the end of the command.
        model::GlobalDrawingState().view.runningCommand.commandId = 0;
    }

    int invalidated = 0;
    int refreshed = 0;
    long promptText = 0;
    std::vector<double> offered;
    std::deque<std::optional<double>> answers;
};

class ZoomCommandsTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        SetPaperSize(420, 297);
    }

    // A sheet of the given size shown whole in a view of 840 by 594 pixels.
    void SetPaperSize(double width, double height) {
        model::DrawingState& state = State();
        // The six numbers are the two corners followed by width and height, so the size has to be
        // repeated to agree with the corners.
        state.document.paperLimits = {0, 0, width, height, width, height};
        state.view.worldWindow = state.document.paperLimits;
        state.view.zoomScale = 1;
        state.view.drawingWindow = {0, 0, 840, 594, 840, 594};
    }

    // Places the work point and the cursor together but runs nothing; the test calls the command
    // afterwards. A sub-state of -1 asks for a step back.
    void Click(double x, double y, int16_t subState = 0) {
        model::DrawingState& state = State();
        state.view.workPoint = {x, y};
        state.view.cursor.x = x;
        state.view.cursor.y = y;
        state.view.runningCommand.subState = subState;
    }

    static model::RunningCommand& Running() { return State().view.runningCommand; }

    FakeZoomHost m_host;
    // The same object goes into every call of a test, so a command can keep something from one
    // step or run for the next.
    ZoomCommandState m_zoom;
};

TEST(ZoomWindowScale, FitsTheRectangleByItsLongerSideAgainstThePaper) {
    struct Case {
        double x1, y1, x2, y2, paperWidth, paperHeight, scale;
    };
    // Where paper and rectangle lie the same way the sides divide directly: 297 / 99 = 3. Where
    // they differ a factor is applied: 297 / 60 = 4.95 times 1.4675 is about 7.264. The result is
    // then held between 1 and 10000, so 297 / 5000 = 0.06 becomes 1.
    const Case cases[] = {
        {5, 5, 5, 5, 297, 210, 10000},  // no size: the maximum
        {0, 0, 99, 49.5, 297, 210, 3},  // wide paper, wide rectangle: width against width
        {0, 0, 50, 50, 210, 297, 5.94}, // tall paper, square: height against height
        {0, 0, 60, 20, 210, 297, 297 / 60.0 * 1.4675},
        {0, 0, 10, 40, 297, 210, 297 / 40.0 * 0.6814310051107325},
        {0, 0, 5000, 5000, 297, 210, 1},     // larger than the paper: at least 1
        {0, 0, 0.001, 0.0, 297, 210, 10000}, // below the smallest size: at most 10000
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ZoomWindowScale(c.x1, c.y1, c.x2, c.y2, c.paperWidth, c.paperHeight), c.scale,
                    1e-9)
            << c.x2 << " x " << c.y2;
    }
}

TEST_F(ZoomCommandsTest, TwoCornersZoomToTheRectangleAndTheCommandGoesOn) {
    Running() = {ZoomWindowCommandId, 0, 0};
    EXPECT_EQ(ZoomWindowCommand(m_zoom, m_host), 1);
    EXPECT_EQ(m_host.promptText, 22006);

    Click(110, 110);
    EXPECT_EQ(ZoomWindowCommand(m_zoom, m_host), 2);
    EXPECT_EQ(State().view.cursor.feedbackMode, RectangleFeedback);
    EXPECT_EQ(m_host.promptText, 22007);

    Click(210, 160);
    EXPECT_EQ(ZoomWindowCommand(m_zoom, m_host), 1);
    EXPECT_EQ(State().view.cursor.feedbackMode, 0);
    // The corners span 100 by 50, so the scale is 420 / 100 = 4.2 and the centre is 160, 135.
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 4.2);
    const model::WindowLimits& window = State().view.worldWindow;
    EXPECT_DOUBLE_EQ(window.x0 + window.width / 2, 160);
    EXPECT_DOUBLE_EQ(window.y0 + window.height / 2, 135);
    EXPECT_EQ(m_host.invalidated, 1);
}

TEST_F(ZoomCommandsTest, TwoClicksOnOnePointZoomInAsFarAsPossible) {
    // Starts in step 1, which already waits for the first corner, so the opening call with its
    // prompt is left out.
    Running() = {ZoomWindowCommandId, 0, 1};
    Click(200, 100);
    ZoomWindowCommand(m_zoom, m_host);
    // The click has not moved, so the second corner equals the first and the rectangle has no
    // size.
    ZoomWindowCommand(m_zoom, m_host);
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 10000);
    const model::WindowLimits& window = State().view.worldWindow;
    EXPECT_NEAR(window.x0 + window.width / 2, 200, 1e-4);
}

TEST_F(ZoomCommandsTest, AStepBackReturnsToTheFirstCornerWithoutZooming) {
    Running() = {ZoomWindowCommandId, 0, 1};
    Click(10, 10);
    ZoomWindowCommand(m_zoom, m_host);
    // The coordinates do not matter here: with -1 the command goes back instead of taking 50, 50
    // as the second corner.
    Click(50, 50, -1);
    EXPECT_EQ(ZoomWindowCommand(m_zoom, m_host), 1);
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 1);
    EXPECT_EQ(State().view.cursor.feedbackMode, 0);
    EXPECT_EQ(m_host.promptText, 22006);
}

TEST_F(ZoomCommandsTest, MagnificationAsksUntilInRangeThenZoomsAboutEachClick) {
    // 0.5 is too small and 20000 too large, so both are refused and the third answer is taken;
    // hence three offers.
    m_host.answers = {0.5, 20000, 3};
    Running() = {MagnificationCommandId, 0, 0};
    EXPECT_EQ(MagnificationCommand(m_zoom, m_host), 2);
    EXPECT_EQ(m_host.offered.size(), 3u);
    EXPECT_EQ(m_host.promptText, 22070);

    // At zoom 3 the window is 140 by 99. Around both points it lies wholly on the paper, so it is
    // not pushed back and its centre is the click itself.
    for (const auto& [x, y] : {std::pair{100.0, 100.0}, std::pair{300.0, 200.0}}) {
        Click(x, y);
        EXPECT_EQ(MagnificationCommand(m_zoom, m_host), 2);
        EXPECT_DOUBLE_EQ(State().view.zoomScale, 3);
        const model::WindowLimits& window = State().view.worldWindow;
        EXPECT_DOUBLE_EQ(window.x0 + window.width / 2, x);
        EXPECT_DOUBLE_EQ(window.y0 + window.height / 2, y);
    }

    // The next run offers the value accepted last.
    m_host.answers = {};
    Running() = {MagnificationCommandId, 0, 0};
    // No answers are queued, so this run is cancelled, but the offer has been recorded by then.
    MagnificationCommand(m_zoom, m_host);
    EXPECT_EQ(m_host.offered.back(), 3);
}

TEST_F(ZoomCommandsTest, CancellingTheMagnificationEndsTheCommand) {
    Running() = {MagnificationCommandId, 0, 0};
    MagnificationCommand(m_zoom, m_host);
    EXPECT_EQ(m_host.refreshed, 1);
    EXPECT_EQ(Running().commandId, 0);
    // The command ended before it could ask for a click, so no prompt was sent.
    EXPECT_EQ(m_host.promptText, 0);
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 1);
}

TEST_F(ZoomCommandsTest, ZoomAboutCentreKeepsTheScaleBetweenOneAndTheMaximum) {
    State().view.workPoint = {7, 8};
    ZoomAboutCentre(16000, m_host);
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 10000);
    EXPECT_DOUBLE_EQ(State().view.workPoint.x, 7);
    // The argument is the new scale and not a factor: after 10000, 0.75 leads to 1 and not to
    // 7500.
    ZoomAboutCentre(0.75, m_host);
    EXPECT_DOUBLE_EQ(State().view.zoomScale, 1);
    EXPECT_DOUBLE_EQ(State().view.worldWindow.width, 420);
}

TEST_F(ZoomCommandsTest, BindingGivesTheTableRowsTheirRoutines) {
    input::CommandTables tables;
    BindZoomCommands(tables, m_zoom, m_host);
    EXPECT_TRUE(tables.HasRoutine(ZoomWindowCommandId));
    EXPECT_TRUE(tables.HasRoutine(MagnificationCommandId));
}

TEST(MagnificationInput, OffersTheLastValueAndReadsOnlyNumbers) {
    MagnificationInput input(2.5);
    EXPECT_EQ(input.Text(), "2.5");
    EXPECT_TRUE(input.SetText(" 40 "));
    EXPECT_EQ(input.Value(), 40);
    EXPECT_FALSE(input.SetText("4x"));
    // A failed text also drops the 40 read before, so an old number cannot be taken for the new
    // input.
    EXPECT_FALSE(input.Value().has_value());
    EXPECT_TRUE(MagnificationInput::InRange(1));
    // Both ends of the range are allowed.
    EXPECT_TRUE(MagnificationInput::InRange(10000));
    EXPECT_FALSE(MagnificationInput::InRange(0.5));
    EXPECT_FALSE(MagnificationInput::InRange(20000));
}

} // namespace
} // namespace display
