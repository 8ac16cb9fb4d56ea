/*
 * Picks one element and lets ChainPick follow the elements connected to it, with the answers to
 * its questions scripted. A pick marks the originals as deleted and appends copies that run in the
 * direction of travel, so the tests note the record count before the pick and read the copies from
 * there on. The first answer is for the direction: 1 accepts it, -1 reverses it and 0 cancels.
 * With confirmation on, one more answer follows for each candidate: 1 takes it, -1 passes it over,
 * -2 ends the chain and 0 cancels it all.
 */
#include "engine/commands/chain_pick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/input/command_frame.h"
#include "engine/model/editing_steps.h"
#include "tests/engine/display/renderer_test_fixture.h"
#include "tests/support/command_harness.h"

namespace commands {
namespace {

using test_support::Arc;
using test_support::Line;

// One element from its start to its end. The order of the two points matters, since it shows the
// direction a copy runs in.
struct Segment {
    double x1, y1, x2, y2;
};

// The paper of 300 x 200 mm in a window of 300 x 200 pixels: the search square reaches 4 mm to
// each side of the free end.
class ChainPickTest : public test_support::RendererFixture {
protected:
    int Pick(int32_t picked, bool confirm = false, double tolerance = 0.001) {
        return ChainPick(m_frame, List(), {picked, tolerance, confirm});
    }
    // The live copies the pick appended, in order, as the segments they run along.
    std::vector<Segment> Copies(int32_t from) const {
        std::vector<Segment> copies;
        for (int32_t n = from; n < List().recordCount; ++n) {
            model::ElementRecord record;
            model::ReadElement(List(), n, record);
            // Deleted records are skipped, so a chain that was taken back yields no copies even if
            // its records are still in the list.
            if (!model::IsStepMarker(record) && (record.state & model::StateDeletedBit) == 0) {
                // EndsOf gives start and end for arcs as well as lines, so mixed chains compare as
                // plain segments.
                const ElementEnds ends = EndsOf(record);
                copies.push_back({ends.xs, ends.ys, ends.xe, ends.ye});
            }
        }
        return copies;
    }
    uint16_t StateOf(int32_t n) const {
        model::ElementRecord record;
        model::ReadElement(List(), n, record);
        return record.state;
    }
    static void ExpectSegments(const std::vector<Segment>& actual,
                               const std::vector<Segment>& expected) {
        // Stops here when the sizes differ, since the loop indexes both vectors by the expected
        // size.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9);
            EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9);
            EXPECT_NEAR(actual[i].x2, expected[i].x2, 1e-9);
            EXPECT_NEAR(actual[i].y2, expected[i].y2, 1e-9);
        }
    }
    // Three lines forming a U, the middle one drawn against the travel.
    int32_t AddU(double x = 100) {
        const int32_t first = Add(Line(x, 100, x + 10, 100));
        Add(Line(x + 10, 100, x + 10, 110));
        Add(Line(x, 110, x + 10, 110));
        return first;
    }

    model::testing::FakeView m_drawingView{&m_document};
    // The windows refer to the view above, and the frame below refers to the windows and dialogs.
    // Members are built in the order declared, so this order has to stay.
    test_support::HarnessHost m_windows{m_drawingView};
    test_support::ScriptedCommandDialogs m_dialogs;
    input::CommandFrame m_frame{m_windows, m_dialogs, {}};
};

TEST_F(ChainPickTest, FollowsTheChainInOrderAndOrientsEveryCopy) {
    const int32_t first = AddU();
    // Index of the first record the pick will append; everything before it is an original.
    const int32_t entry = List().recordCount;
    m_dialogs.confirmAnswers = {1};
    EXPECT_EQ(Pick(first), ChainComplete);
    // The top line is stored from x = 100 to 110, but the travel reaches it at 110, so its copy
    // runs back to 100.
    ExpectSegments(Copies(entry),
                   {{100, 100, 110, 100}, {110, 100, 110, 110}, {110, 110, 100, 110}});
    for (int32_t n = first; n < entry; ++n) {
        EXPECT_EQ(StateOf(n), model::StateDeletedInStep) << n;
    }
    EXPECT_EQ(State().selectionMarks.count, 0);
    EXPECT_EQ(m_windows.panes.prompt, ProcessingPrompt);
}

TEST_F(ChainPickTest, ReverseFollowsTheChainFromTheOtherEnd) {
    const int32_t first = AddU();
    const int32_t entry = List().recordCount;
    m_dialogs.confirmAnswers = {-1, 1};
    EXPECT_EQ(Pick(first), ChainComplete);
    // Reversed, the free end is (100, 100), which no other line touches, so the chain is the
    // picked line alone.
    ExpectSegments(Copies(entry), {{110, 100, 100, 100}});
    // Reversing twice asks about the stored direction again.
    const int32_t second = List().recordCount;
    Add(Line(200, 100, 210, 100));
    Add(Line(210, 100, 210, 110));
    m_dialogs.confirmAnswers = {-1, -1, 1};
    EXPECT_EQ(Pick(second), ChainComplete);
    // Two lines were added from index second, so the copies start at second + 2.
    ExpectSegments(Copies(second + 2), {{200, 100, 210, 100}, {210, 100, 210, 110}});
}

TEST_F(ChainPickTest, CancelledDirectionLeavesTheListAsItWas) {
    const int32_t first = AddU();
    const int32_t entry = List().recordCount;
    // Reverses first and cancels then, so a direction already turned round must leave no trace in
    // the stored lines.
    m_dialogs.confirmAnswers = {-1, 0};
    EXPECT_EQ(Pick(first), ChainDirectionCancelled);
    EXPECT_EQ(List().recordCount, entry);
    ExpectSegments(Copies(first),
                   {{100, 100, 110, 100}, {110, 100, 110, 110}, {100, 110, 110, 110}});
    EXPECT_EQ(State().selectionMarks.count, 0);
}

TEST_F(ChainPickTest, CircularArcsAreOrientedAndEllipticArcsStopTheChain) {
    const int32_t first = Add(Line(100, 100, 110, 100));
    // Drawn counter-clockwise from (120, 100) to (110, 100): taken reversed.
    Add(Arc(115, 100, 5, 0, 180));
    // Centre 125 and half axis 5 put its start at (120, 100), exactly where the arc's copy ends.
    // It connects by position, so its unequal axes alone keep it out of the chain.
    model::ElementRecord ellipse = Arc(125, 100, 5, 180, 90);
    ellipse.arc.ra = 5;
    ellipse.arc.rb = 3;
    Add(ellipse);
    const int32_t entry = List().recordCount;
    m_dialogs.confirmAnswers = {1};
    EXPECT_EQ(Pick(first), ChainComplete);
    const std::vector<Segment> copies = Copies(entry);
    ExpectSegments(copies, {{100, 100, 110, 100}, {110, 100, 120, 100}});
    model::ElementRecord arc;
    model::ReadElement(List(), entry + 1, arc);
    // A reversed arc keeps its shape and swaps its ends, which turns the sweep from 180 to -180.
    EXPECT_DOUBLE_EQ(arc.arc.sweep, -180);
    EXPECT_EQ(StateOf(entry - 1), model::StateLive);
}

TEST_F(ChainPickTest, EndsConnectOnlyWithinTheTolerance) {
    struct Case {
        double gap;
        double tolerance;
        size_t copies;
    };
    // A tolerance wider than the search square: the window search alone finds the elements.
    for (const Case& c : {Case{0.0005, 0.001, 2}, Case{0.002, 0.001, 1}, Case{2, 10, 2}}) {
        SCOPED_TRACE(c.gap);
        const int32_t first = List().recordCount;
        Add(Line(100, 100, 110, 100));
        Add(Line(110 + c.gap, 100, 110, 120));
        const int32_t entry = List().recordCount;
        m_dialogs.confirmAnswers = {1};
        EXPECT_EQ(Pick(first, false, c.tolerance), ChainComplete);
        EXPECT_EQ(Copies(entry).size(), c.copies);
        // The next case draws at the same place. Closing this step and undoing it keeps these
        // lines from being found there.
        model::CommitStep(List());
        model::UndoStep(List());
    }
}

TEST_F(ChainPickTest, ElementsOnLockedLayersOrWithHiddenPensAreNotTaken) {
    model::LayerDisplayTable& table = State().document.layerDisplay;
    const int32_t first = Add(Line(100, 100, 110, 100));
    Add(Line(110, 100, 110, 110, 3));
    // The last argument of the line above is pen 3, whose flag is at index 2.
    table.penFlags[2] &= static_cast<uint8_t>(~model::PenShown);
    m_dialogs.confirmAnswers = {1};
    EXPECT_EQ(Pick(first), ChainComplete);
    EXPECT_EQ(StateOf(first + 1), model::StateLive);
    // Shows the pen again, so that the second half depends on the layer flag alone.
    table.penFlags[2] |= model::PenShown;

    model::CommitStep(List());
    const int32_t second = Add(Line(200, 100, 210, 100));
    model::ElementRecord locked = Line(210, 100, 210, 110);
    locked.layer = 5;
    Add(locked);
    // Shown but without the editable flag, which is what locks a layer.
    table.layerFlags[5] = model::LayerShown;
    m_dialogs.confirmAnswers = {1};
    EXPECT_EQ(Pick(second), ChainComplete);
    EXPECT_EQ(StateOf(second + 1), model::StateLive);
}

TEST_F(ChainPickTest, ConfirmationAnswersEndPassOverOrRevert) {
    struct Case {
        std::deque<int> answers;
        int result;
        size_t copies;
    };
    // Copies include the picked element. In the first case 1 accepts the direction, 1 takes the
    // second line and -1 passes over the third, which makes 2 copies. Cancelling at the third line
    // drops the two already taken.
    const Case cases[] = {
        {{1, 1, -1}, ChainComplete, 2}, // the last candidate passed over
        {{1, 1, 1}, ChainComplete, 3},  // every element confirmed
        {{1, -2}, ChainEndedByUser, 1}, // end of input keeps what was taken
        {{1, 1, 0}, ChainCancelled, 0}, // cancel reverts everything taken
    };
    double x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(x);
        const int32_t first = AddU(x);
        // Each U is 10 wide and the next starts 50 further on. The 40 between them is far more
        // than the search reaches, so chains from earlier cases are not picked up.
        x += 50;
        const int32_t entry = List().recordCount;
        m_dialogs.confirmAnswers = c.answers;
        EXPECT_EQ(Pick(first, true), c.result);
        EXPECT_EQ(Copies(entry).size(), c.copies);
        // No answer is left over, so the pick asked at least as many questions as were scripted.
        EXPECT_TRUE(m_dialogs.confirmAnswers.empty());
        const uint16_t picked = StateOf(first);
        // After a cancel the picked original is live again; after the other endings its copy has
        // replaced it.
        EXPECT_EQ(picked, c.copies == 0 ? model::StateAdded : model::StateDeletedInStep);
        model::CommitStep(List());
    }
}

// The chain is followed under the wait cursor, from the first element taken until the result is
// returned: the marks are cleared and a cancelled chain taken back before it comes down. Each
// question waits for the user with it down, and every way out leaves it as it was found; a pick
// cancelled at the direction question never shows it.
TEST_F(ChainPickTest, TheChainIsFollowedUnderTheWaitCursorAndEveryQuestionWaitsWithoutIt) {
    struct Case {
        const char* name;
        std::deque<int> answers; // the direction question's first
        bool confirm;
        int result;
    };
    const Case cases[] = {
        {"taken automatically", {1}, false, ChainComplete},
        {"every element confirmed", {1, 1, 1}, true, ChainComplete},
        {"the last candidate passed over", {1, 1, -1}, true, ChainComplete},
        {"ended by the user", {1, -2}, true, ChainEndedByUser},
        {"cancelled and reverted", {1, 1, 0}, true, ChainCancelled},
        {"direction cancelled", {0}, true, ChainDirectionCancelled},
    };
    // Lets the scripted dialogs look at the views' wait cursor when a question comes up and note
    // how deep it is nested.
    m_dialogs.views = &m_views;
    double x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t first = AddU(x);
        x += 50;
        // Cleared after the elements are added, so the calls counted below come from the pick.
        m_views.m_calls.clear();
        m_dialogs.waitDepthsAtQuestions.clear();
        m_dialogs.confirmAnswers = c.answers;
        EXPECT_EQ(Pick(first, c.confirm), c.result);
        // One zero for each answer: the wait cursor was down at every question, and the number of
        // questions matched the script.
        EXPECT_EQ(m_dialogs.waitDepthsAtQuestions, std::vector<int>(c.answers.size(), 0));
        EXPECT_TRUE(m_views.WaitCursorDown());
        if (c.result == ChainDirectionCancelled) {
            EXPECT_EQ(m_views.Count("wait"), 0);
        } else {
            EXPECT_GT(m_views.Count("wait"), 0);
            EXPECT_EQ(m_views.m_calls.back().what, "restore");
        }
        model::CommitStep(List());
    }
}

TEST_F(ChainPickTest, ClosedChainEndsAtThePickedElement) {
    const int32_t first = Add(Line(100, 100, 110, 100));
    Add(Line(110, 100, 110, 110));
    Add(Line(110, 110, 100, 110));
    // Ends where the picked line starts. That line is already taken, so the chain has to stop with
    // four copies instead of going round again.
    Add(Line(100, 110, 100, 100));
    const int32_t entry = List().recordCount;
    m_dialogs.confirmAnswers = {1};
    EXPECT_EQ(Pick(first), ChainComplete);
    EXPECT_EQ(Copies(entry).size(), 4u);
}

} // namespace
} // namespace commands
