/*
 * Runs the offset command for a single element from the pick to the finished copies. A click picks
 * the element, a dialog asks for interval and count, and a side question follows unless both sides
 * were chosen. The tests queue these answers before the click and then look at the live elements
 * added after the original. The interval and count outlive a command, so the fixture clears them
 * around each test.
 */
#include "engine/commands/offset_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/command_frame.h"
#include "tests/engine/display/fake_object_snap_host.h"
#include "tests/support/command_harness.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::ArcRecord;
using test_support::LineRecord;

// Answers to the side question: Yes takes the side shown, NextCandidate moves on to the other one,
// and Cancel goes back to the dialog with the values.
constexpr int Yes = 1;
constexpr int NextCandidate = -1;
constexpr int Cancel = 0;

class OffsetSingleElementTest : public test_support::CommandHarness {
protected:
    void SetUp() override {
        CommandHarness::SetUp();
        // The values are shared by all runs in the process; without the reset a test would be
        // offered what an earlier one typed.
        SingleElementOffsetValues() = {};
        // Binds the command to the fixture's own frame and fake snap host, so that picks and added
        // copies go through the objects declared below.
        ASSERT_TRUE(m_tables.Bind(OffsetCommandId, [this] {
            return OffsetSingleElementCommand({m_frame, m_snap});
        }));
    }
    void TearDown() override {
        SingleElementOffsetValues() = {};
        CommandHarness::TearDown();
    }
    // Commits the element as a step of its own, so that a later Undo removes the copies and leaves
    // the original.
    void Append(ElementRecord record) {
        record.state = model::StateAdded;
        model::AppendElement(List(), record);
        model::CommitStep(List());
    }
    // Queues one answer of the values dialog. A result of 0 asks for one side and leads to the
    // side question; 2 stands for both sides and skips it.
    void Answer(double interval, double count, int result = 0) {
        m_dialogs.bothSidesAnswers.push_back({result, {interval, count}});
    }
    // The live elements appended after the first n, in order.
    std::vector<ElementRecord> LiveFrom(size_t n) const {
        const std::vector<ElementRecord> live = Live();
        // The start is limited to the size, so a drawing with fewer than n live elements gives an
        // empty list instead of a range past its end.
        return {live.begin() + static_cast<std::ptrdiff_t>(std::min(n, live.size())), live.end()};
    }
    std::vector<double> LineYs(size_t from) const {
        std::vector<double> ys;
        for (const ElementRecord& r : LiveFrom(from)) {
            EXPECT_DOUBLE_EQ(r.line.y1, r.line.y2);
            ys.push_back(r.line.y1);
        }
        return ys;
    }
    std::vector<double> Radii(size_t from) const {
        std::vector<double> radii;
        for (const ElementRecord& r : LiveFrom(from)) {
            radii.push_back(r.arc.ra);
        }
        return radii;
    }

    test_support::FakeObjectSnapHost m_snap{&m_document};
    // Copies are added through cam::AddDrawnElement, which is what lets copies of machining
    // elements continue the cut order.
    input::CommandFrame m_frame{m_windows, m_dialogs, cam::AddDrawnElement};
};

TEST_F(OffsetSingleElementTest, LineCopiesGoToTheChosenSideAtEveryInterval) {
    struct Case {
        std::deque<int> answers;
        int result;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        {{Yes}, 0, {2, 4, 6}},                   // left of a line running to +x
        {{NextCandidate, Yes}, 0, {-2, -4, -6}}, // right
        {{}, 2, {2, 4, 6, -2, -4, -6}},          // both sides, without the side question
    };
    double y = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(y);
        Append(LineRecord(10, y, 20, y, {.pen = 3, .layer = 2}));
        const size_t before = Live().size();
        EXPECT_EQ(Start(OffsetCommandId), 1);
        EXPECT_EQ(m_windows.panes, (test_support::PromptPanes{OffsetGroupText, 5521, 22008}));
        EXPECT_EQ(m_windows.selectionModes.back(), (std::array<int16_t, 7>{0, 0, 0, 1, 1, 1, 0}));
        Answer(2, 3, c.result);
        m_dialogs.confirmAnswers = c.answers;
        EXPECT_EQ(Click(15, y), 1);
        // An empty queue proves that the side question came up as often as the case expects; an
        // answer left over would mean it was skipped.
        EXPECT_TRUE(m_dialogs.confirmAnswers.empty());
        std::vector<double> offsets;
        for (const ElementRecord& copy : LiveFrom(before)) {
            EXPECT_EQ(copy.pen, 3);
            EXPECT_DOUBLE_EQ(copy.line.x1, 10);
            EXPECT_DOUBLE_EQ(copy.line.x2, 20);
            EXPECT_DOUBLE_EQ(copy.line.y1, copy.line.y2);
            // Rounding to nine decimals removes the error of the subtraction, so that the offsets
            // can be compared exactly as a list.
            offsets.push_back(std::round((copy.line.y1 - y) * 1e9) / 1e9);
        }
        EXPECT_EQ(offsets, c.offsets);
        // One undo takes back the whole set of copies, up to six of them, because they form a
        // single step.
        Undo();
        EXPECT_EQ(Live().size(), before);
        y += 40;
    }
}

TEST_F(OffsetSingleElementTest, ArcCopiesGrowOrShrinkAndInnerCopiesStopBeforeRadiusZero) {
    struct Case {
        double radius;
        std::deque<int> answers;
        int result;
        std::vector<double> radii;
        size_t questions;
    };
    // With an interval of 2, radius 5 gives 3 and 1 inwards and would give -1 next, where it
    // stops. Radius 2 would already reach 0 with its first inner copy, so it has no inner side and
    // both the second candidate and the choice of both sides lead to 4, 6 and 8.
    const Case cases[] = {
        {5, {Yes}, 0, {7, 9, 11}, 1},               // outer
        {5, {NextCandidate, Yes}, 0, {3, 1}, 2},    // inner: a radius of -1 is not drawn
        {2, {NextCandidate, Yes}, 0, {4, 6, 8}, 2}, // no inner side: the outer one again
        {2, {}, 2, {4, 6, 8}, 0},                   // both sides make only the outer copies
    };
    double x = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(x);
        Append(ArcRecord(x, 100, c.radius, c.radius, 0, 180, 0, {.pen = 2, .layer = 2}));
        const size_t before = Live().size();
        Start(OffsetCommandId);
        Answer(2, 3, c.result);
        m_dialogs.confirmAnswers = c.answers;
        // The arc runs from 0 to 180 degrees, so its topmost point, one radius above the centre,
        // is sure to lie on it.
        Click(x, 100 + c.radius);
        EXPECT_TRUE(m_dialogs.confirmAnswers.empty());
        std::vector<double> radii;
        for (const ElementRecord& copy : LiveFrom(before)) {
            ASSERT_EQ(copy.type, ElementType::Arc);
            EXPECT_DOUBLE_EQ(copy.arc.cx, x);
            EXPECT_DOUBLE_EQ(copy.arc.ra, copy.arc.rb);
            radii.push_back(copy.arc.ra);
        }
        EXPECT_EQ(radii, c.radii);
        x += 60;
    }
}

// Every copy is made and drawn under the wait cursor, which the side question never sees and
// which is down again once the step ends: on one side, on both, and where the inner copies of an
// arc stop before a radius of 0. A step cancelled at the side question makes no copy and never
// shows it.
TEST_F(OffsetSingleElementTest, TheCopiesAreMadeUnderTheWaitCursor) {
    struct Case {
        const char* name;
        double radius; // 0 for a line
        std::deque<int> answers;
        int result;
        size_t copies;
    };
    const Case cases[] = {
        {"one side", 0, {Yes}, 0, 3},
        {"both sides", 0, {}, 2, 6},
        {"the inner copies stopped", 5, {NextCandidate, Yes}, 0, 2},
        {"the side question cancelled", 0, {Cancel}, 0, 0},
    };
    // Connects the dialogs with the views, so that the depth of the wait cursor is noted each time
    // a question is asked.
    m_dialogs.views = &m_views;
    double x = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool arc = c.radius > 0;
        Append(arc ? ArcRecord(x, 100, c.radius, c.radius, 0, 180, 0, {.pen = 2, .layer = 2})
                   : LineRecord(x - 5, 100, x + 5, 100, {.pen = 2, .layer = 2}));
        // A record index, not a number of live elements, because LiveIndexesFrom and the draw log
        // below work with indexes.
        const int32_t first = List().recordCount;
        Start(OffsetCommandId);
        Answer(2, 3, c.result);
        m_dialogs.confirmAnswers = c.answers;
        // Clears what Append and Start have logged, so that only the calls made by the click are
        // judged.
        m_views.m_calls.clear();
        m_dialogs.waitDepthsAtQuestions.clear();
        // For a line the radius is 0 and the click falls on the line itself at y = 100.
        Click(x, 100 + c.radius);
        // Expects one zero per queued answer, which checks both the number of questions and that
        // no wait cursor was up during them.
        EXPECT_EQ(m_dialogs.waitDepthsAtQuestions, std::vector<int>(c.answers.size(), 0));
        const std::vector<int32_t> copies = LiveIndexesFrom(first);
        EXPECT_EQ(copies.size(), c.copies);
        // The lowest depth over the draws of the copies is above 0 only if not a single one was
        // drawn without the wait cursor. With no copies it must not be.
        EXPECT_EQ(m_views.LowestWaitDepthAtDraws(copies) > 0, c.copies > 0);
        EXPECT_EQ(m_views.Count("wait") > 0, c.copies > 0);
        EXPECT_TRUE(m_views.WaitCursorDown());
        x += 60;
    }
}

TEST_F(OffsetSingleElementTest, ValuesAreAskedAgainUntilUsableAndKeptForTheNextPick) {
    Append(LineRecord(10, 50, 20, 50, {.pen = 1, .layer = 2}));
    const size_t before = Live().size();
    Start(OffsetCommandId);
    // An interval of 0, a count of -1 and a count of 20000 are each refused and the dialog
    // returns; the fourth pair is taken. Its last copy lies at 50 + 3 * 1.5 = 54.5.
    Answer(0, 3);
    Answer(2, -1);
    Answer(2, 20000);
    Answer(1.5, 2.5);
    m_dialogs.confirmAnswers = {Yes};
    Click(15, 50);
    EXPECT_EQ(m_dialogs.bothSidesOffered.size(), 4u);
    EXPECT_EQ(LiveFrom(before).size(), 3u); // a count of 2.5 makes three copies
    EXPECT_DOUBLE_EQ(LiveFrom(before).back().line.y1, 54.5);

    // Cancel at the side question shows the values again; cancel there ends the pick.
    Answer(3, 1);
    m_dialogs.confirmAnswers = {Cancel};
    Click(15, 50);
    // Four dialogs came from the first pick. The fifth offers the values kept from it, the sixth
    // those typed before the cancelled side question, and that one is cancelled because no answer
    // is queued.
    EXPECT_EQ(m_dialogs.bothSidesOffered.size(), 6u);
    EXPECT_EQ(m_dialogs.bothSidesOffered[4], (std::array<double, 2>{1.5, 2.5}));
    EXPECT_EQ(m_dialogs.bothSidesOffered[5], (std::array<double, 2>{3, 1}));
    EXPECT_EQ(LiveFrom(before).size(), 3u);
    EXPECT_EQ(State().selectionMarks.count, 0);
    EXPECT_EQ(m_windows.panes.prompt, 22008);
}

TEST_F(OffsetSingleElementTest, ConnectingElementsOfTheMachiningPathCannotBePicked) {
    Append(LineRecord(10, 50, 20, 50, {.pen = 6, .layer = 0}));
    Start(OffsetCommandId);
    Answer(2, 1);
    // The queued values stay unused: the pick is refused before the dialog opens, and the command
    // keeps waiting in step 1, just as for a click on an empty spot.
    EXPECT_EQ(Click(15, 50), 1);
    EXPECT_TRUE(m_dialogs.bothSidesOffered.empty());
    EXPECT_EQ(Click(100, 150), 1); // nothing there
    EXPECT_TRUE(m_dialogs.bothSidesOffered.empty());
}

TEST_F(OffsetSingleElementTest, CopiesOfAMachiningLineContinueTheCutOrder) {
    ElementRecord cut = LineRecord(10, 50, 20, 50);
    cut.state = model::StateAdded;
    // Used instead of Append because the original needs a place in the cut order for its copies to
    // follow.
    cam::AppendWithCutOrder(List(), cut);
    model::CommitStep(List());
    Start(OffsetCommandId);
    Answer(2, 2);
    m_dialogs.confirmAnswers = {Yes};
    Click(15, 50);
    std::vector<int32_t> orders;
    for (const ElementRecord& r : Live()) {
        // Leaves connecting elements with higher pens out, so that just the original and its two
        // copies are compared. Only rising order is required, not adjacent numbers.
        if (r.pen <= 4) {
            orders.push_back(r.cutOrder);
        }
    }
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_LT(orders[0], orders[1]);
    EXPECT_LT(orders[1], orders[2]);
}

} // namespace
} // namespace commands
