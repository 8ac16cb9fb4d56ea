/*
 * Drives the continuous, single and angle line commands through a harness that plays clicks, step
 * backs and dialog answers. Each of those calls returns the step the command then waits in, which
 * is how the tests follow its course. The lines made are read back from the drawing, along with
 * prompts and rubber bands. Dialog answers have to be queued before the call that opens the
 * dialog.
 */
#include "engine/commands/line_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/command_harness.h"

namespace commands {
namespace {

using namespace input;

using test_support::PromptPanes;

struct Segment {
    double x1, y1, x2, y2;
};

class LineCommandTest : public test_support::CommandHarness {
protected:
    // The lines the user drew: live lines without the connecting lines of the machining path.
    std::vector<model::ElementRecord> Lines() const {
        std::vector<model::ElementRecord> lines;
        for (const model::ElementRecord& record : Live()) {
            // Lines that do not touch can get connecting lines between them in the machining path.
            // Leaving those out keeps the indexes in the tests equal to the order in which the
            // user drew.
            if (record.type == model::ElementType::Line && !cam::IsConnectingPen(record.pen)) {
                lines.push_back(record);
            }
        }
        return lines;
    }

    // Compares in drawing order and exactly, since clicked coordinates should arrive unchanged.
    // The size is asserted first because the loop indexes expected by the position in lines.
    void ExpectLines(const std::vector<Segment>& expected) const {
        const std::vector<model::ElementRecord> lines = Lines();
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].line.x1, expected[i].x1) << i;
            EXPECT_EQ(lines[i].line.y1, expected[i].y1) << i;
            EXPECT_EQ(lines[i].line.x2, expected[i].x2) << i;
            EXPECT_EQ(lines[i].line.y2, expected[i].y2) << i;
        }
    }

    // A pitch above 0 is required so that a later check for pitch 0 really tells a solid line from
    // the current type.
    void UseDashedLineType() {
        model::SetCurrentLineType(State(), 2);
        ASSERT_GT(State().currentPitch, 0);
    }
};

TEST_F(LineCommandTest, ContinuousLineChainsItsSegmentsEachAnUndoStep) {
    EXPECT_EQ(Start(ContinuousLineCommandId), 1);
    EXPECT_EQ(m_windows.panes,
              (PromptPanes{DrawModeText, ContinuousLineCommandId, StartPointPrompt}));
    ASSERT_EQ(m_windows.selectionModes.size(), 1u);
    EXPECT_EQ(m_windows.selectionModes[0], input::NoSelectionModes);

    // Step 2 waits for an end point. The command stays there from now on, because each end point
    // is also the start of the next segment.
    EXPECT_EQ(Click(0, 0), 2);
    EXPECT_EQ(RubberBand(), RubberLine);
    EXPECT_EQ(m_windows.panes.prompt, EndPointPrompt);
    EXPECT_EQ(Click(10, 0), 2);
    EXPECT_EQ(Anchor().x, 10) << "the end point anchors the next segment";
    EXPECT_EQ(Click(10, 10), 2);
    EXPECT_EQ(Finish(0, 10), 2) << "指定終了 adds a segment to the last mouse position";
    ExpectLines({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}});
    for (const model::ElementRecord& line : Lines()) {
        // Only the last segment ends at x = 0. It is still the open step and therefore merely
        // added, while the two before it have been committed as live.
        EXPECT_EQ(line.state, line.line.x2 == 0 ? model::StateAdded : model::StateLive);
    }
    // The segments continue the machining path in cut order, without connecting lines.
    EXPECT_EQ(Live().size(), 3u);
    EXPECT_EQ(Lines()[2].cutOrder, 2);

    Undo();
    ExpectLines({{0, 0, 10, 0}, {10, 0, 10, 10}});
}

TEST_F(LineCommandTest, ContinuousLineStepBackKeepsTheLinesAndAsksForAStart) {
    Start(ContinuousLineCommandId);
    EXPECT_EQ(StepBack(), 1) << "a step back at the start point stays there";
    Click(0, 0);
    Click(5, 5);
    // Breaks the chain: the click at 20, 20 below is a new start and draws no segment from 5, 5.
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);
    ExpectLines({{0, 0, 5, 5}});
    EXPECT_EQ(Click(20, 20), 2);
    EXPECT_EQ(Click(30, 20), 2);
    ExpectLines({{0, 0, 5, 5}, {20, 20, 30, 20}});
    // The raw record count would also show a connecting line or a deleted record, which Lines()
    // leaves out.
    const int records = List().recordCount;
    End();
    EXPECT_EQ(List().recordCount, records) << "the end call adds nothing";
}

TEST_F(LineCommandTest, SingleLineMakesOneLinePerTwoPoints) {
    EXPECT_EQ(Start(SingleLineCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{DrawModeText, SingleLineCommandId, StartPointPrompt}));
    EXPECT_EQ(Click(1, 1), 2);
    EXPECT_EQ(RubberBand(), RubberLine);
    EXPECT_EQ(Click(4, 5), 1) << "past the end point the step wraps to a new start";
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(m_windows.panes.prompt, StartPointPrompt);
    EXPECT_EQ(Click(7, 7), 2);
    // The start at 7, 7 is dropped, so the second line begins at 8, 8. Finish then supplies the
    // end point just as a click would.
    EXPECT_EQ(StepBack(), 1) << "a step back at the end point makes no line";
    EXPECT_EQ(Click(8, 8), 2);
    EXPECT_EQ(Finish(9, 8), 1);
    ExpectLines({{1, 1, 4, 5}, {8, 8, 9, 8}});

    Undo();
    ExpectLines({{1, 1, 4, 5}});
}

TEST_F(LineCommandTest, ContinuousAndSingleLinesAreSolidTheAngleLineTakesTheLineType) {
    UseDashedLineType();
    const double pitch = State().currentPitch;
    Start(ContinuousLineCommandId);
    Click(0, 0);
    Click(10, 0);
    Start(SingleLineCommandId);
    Click(0, 50);
    Click(10, 50);
    // An angle of 0 makes the line horizontal, so the click at 10, 100 lies on it.
    m_dialogs.angleAnswers = {0.0};
    Start(AngleLineCommandId);
    Click(0, 100);
    Click(10, 100);
    const std::vector<model::ElementRecord> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The lines come back in the order the commands ran: continuous, single, then the angle line
    // at index 2.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].lineType, 0) << i;
        EXPECT_EQ(lines[i].line.pitch, 0) << i;
    }
    EXPECT_EQ(lines[2].lineType, 2);
    EXPECT_EQ(lines[2].line.pitch, pitch);
}

TEST_F(LineCommandTest, AngleLineAsksTheAngleThenDrawsFromEachStartPoint) {
    m_dialogs.angleAnswers = {30.0};
    // Step 1, the angle dialog, is already answered within Start, so the command comes back
    // waiting for a start point in step 2.
    EXPECT_EQ(Start(AngleLineCommandId), 2);
    EXPECT_EQ(m_dialogs.anglesOffered, std::vector<double>{0.0});
    EXPECT_EQ(State().document.gridAngle, 30);
    EXPECT_EQ(m_windows.panes, (PromptPanes{DrawModeText, AngleLineCommandId, StartPointPrompt}));
    EXPECT_EQ(m_windows.pressedButtons.back(), AngleLineCommandId);

    EXPECT_EQ(Click(2, 3), 3);
    EXPECT_EQ(RubberBand(), RubberAngleLine);
    EXPECT_EQ(State().rotatedGridOrigin.x, 2) << "the cursor is held on the line through the start";
    EXPECT_EQ(State().rotatedGridOrigin.y, 3);
    // At 30 degrees a move of sqrt(3) in x raises y by 1, so this point lies exactly on the line
    // through 2, 3.
    EXPECT_EQ(Click(2 + std::sqrt(3.0), 4), 2) << "the next click is a start with the same angle";
    EXPECT_EQ(RubberBand(), NoRubberBand);
    EXPECT_EQ(Click(20, 0), 3);
    EXPECT_EQ(StepBack(), 2);
    EXPECT_EQ(Lines().size(), 1u);
}

// The limits themselves are accepted: 360 and -360 are asked once, while 360.5 and -360.001 bring
// the dialog up again.
TEST_F(LineCommandTest, AngleLineAcceptsAnglesUpToAFullTurnEitherWay) {
    const struct {
        double answer;
        size_t asked;
    } cases[] = {{360, 1}, {-360, 1}, {360.5, 2}, {-360.001, 2}, {45, 1}};
    for (const auto& c : cases) {
        m_dialogs.anglesOffered.clear();
        // The 12 is consumed only when the first answer is refused, and then becomes the grid
        // angle. With an accepted answer it stays unused until the next case replaces the queue.
        m_dialogs.angleAnswers = {c.answer, 12.0};
        EXPECT_EQ(Start(AngleLineCommandId), 2) << c.answer;
        EXPECT_EQ(m_dialogs.anglesOffered.size(), c.asked) << c.answer;
        EXPECT_EQ(State().document.gridAngle, c.asked == 1 ? c.answer : 12.0) << c.answer;
        if (c.asked == 2) {
            EXPECT_EQ(m_dialogs.anglesOffered[1], c.answer) << "the dialog keeps what was typed";
        }
    }
}

TEST_F(LineCommandTest, AngleLineStepBackAtTheStartAsksAgainAndCancelEndsTheCommand) {
    m_dialogs.angleAnswers = {15.0, 25.0};
    Start(AngleLineCommandId);
    EXPECT_EQ(StepBack(), 2) << "the angle asked again and confirmed";
    EXPECT_EQ(m_dialogs.anglesOffered, (std::vector<double>{0.0, 15.0}));
    EXPECT_EQ(State().document.gridAngle, 25);

    // Both queued answers are used up, and the dialog counts as cancelled when it finds none.
    StepBack();
    EXPECT_EQ(m_windows.refreshes, 1) << "cancelling the dialog ends the command in every view";
    EXPECT_EQ(Running().commandId, 0);
    EXPECT_EQ(m_windows.panes, PromptPanes{});
    EXPECT_TRUE(Lines().empty());
}

TEST_F(LineCommandTest, AngleLineStartedInAnotherViewWaitsForItsFirstCall) {
    // Step 0 means that the command is set up, with panes and selection modes in place, but has
    // not asked for its angle yet.
    EXPECT_EQ(StartInOtherView(AngleLineCommandId), 0);
    EXPECT_TRUE(m_dialogs.anglesOffered.empty());
    EXPECT_EQ(m_windows.panes, (PromptPanes{DrawModeText, AngleLineCommandId, DialogInputPrompt}));
    ASSERT_EQ(m_windows.selectionModes.size(), 1u);
}

TEST_F(LineCommandTest, ARefusedLineIsLeftOutAndTheCommandGoesOn) {
    Start(SingleLineCommandId);
    Click(0, 0);
    // The end point is not a number, so no line is made, yet the step wraps to 1 as after a
    // finished line. The next click is therefore a new start.
    EXPECT_EQ(Click(NAN, 1), 1);
    EXPECT_TRUE(Lines().empty());
    Click(0, 0);
    Click(1, 1);
    ExpectLines({{0, 0, 1, 1}});
}

} // namespace
} // namespace commands
