/*
 * Deletes elements by clicking two corners of a window and then looks at the remaining elements
 * and the tool path. The fixture binds the command into its tables, Start puts it at step 1, the
 * first click leads to step 2, and a valid second click deletes and returns to step 1. Elements
 * put in with Draw form an ordered path with connecting lines, while those put in with Append stay
 * outside that order. Undo is checked against lists copied before the deletion.
 */
#include "cam/delete_command.h"

#include <gtest/gtest.h>

#include "engine/commands/window_selection.h"
#include "tests/cam/parameter_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using test_support::LineRecord;
using test_support::PromptPanes;

class DeleteCommandTest : public ParameterCommandFixture {
protected:
    void SetUp() override {
        ParameterCommandFixture::SetUp();
        // The base set-up runs first and the command is bound afterwards. The same fake windows
        // object serves both of the roles the command asks for.
        BindDeleteCommand(m_tables, {m_windows, m_windows});
    }

    // One window from (x1, y1) to (x2, y2) on a running delete; the step after it.
    int DeleteWindow(double x1, double y1, double x2, double y2) {
        Click(x1, y1);
        return Click(x2, y2);
    }
};

TEST_F(DeleteCommandTest, WindowStepsPromptAndIgnoreDegenerateWindows) {
    EXPECT_EQ(Start(DeleteCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{1067, 5000, 22006}));
    EXPECT_EQ(m_windows.selectionModes.back(), commands::WindowSelectionOnly);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(Click(5, 5), 2);
    EXPECT_EQ(m_windows.panes.prompt, 22007);
    // The rubber window is up only while the second corner is awaited, and stepping back takes it
    // down.
    EXPECT_EQ(RubberBand(), commands::RubberWindow);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    EXPECT_EQ(RubberBand(), 0);
    Click(5, 5);
    // A refused corner keeps the first one at (5, 5), so the later click at (50, 50) completes the
    // window without starting again.
    EXPECT_EQ(Click(5, 50), 2); // no width
    EXPECT_EQ(Click(50, 5), 2); // no height
    EXPECT_EQ(Click(50, 50), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    End();
}

TEST_F(DeleteCommandTest, AWindowCrossingALineDeletesAllOfItAndUndoBringsItBack) {
    Append(LineRecord(0, 0, 100, 100, {.layer = 3}));
    Append(LineRecord(200, 0, 210, 0, {.layer = 3}));
    const std::vector<ElementRecord> before = Live();
    Start(DeleteCommandId);
    // The window crosses the middle of the diagonal and contains neither end, so touching is
    // enough and the line is removed whole rather than trimmed.
    EXPECT_EQ(DeleteWindow(40, 45, 60, 55), 1);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0].line.x1, 200);
    Undo();
    ASSERT_EQ(Live().size(), 2u);
    EXPECT_EQ(Live()[0].line.x2, 100);
}

TEST_F(DeleteCommandTest, AWindowTouchingNothingLeavesNoStep) {
    Append(LineRecord(0, 0, 10, 0, {.layer = 3}));
    // The raw record count is compared, not the live elements, so that a record added for an empty
    // step would be noticed.
    const int32_t records = List().recordCount;
    Start(DeleteCommandId);
    DeleteWindow(100, 100, 120, 120);
    EXPECT_EQ(List().recordCount, records);
}

TEST_F(DeleteCommandTest, AuxiliaryElementsStay) {
    ElementRecord aux = LineRecord(0, 0, 10, 10, {.pen = 13, .layer = 3});
    aux.type = model::ElementType::Auxiliary;
    Append(aux);
    Start(DeleteCommandId);
    // The window encloses the element completely, so it stays because of its type and not because
    // the window missed it.
    DeleteWindow(-1, -1, 11, 11);
    ASSERT_EQ(Live().size(), 1u);
}

TEST_F(DeleteCommandTest, ACutOutOfTheMiddleOfThePathIsBridgedAndUndoRestoresTheOrder) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0), Cut(40, 0, 50, 0)});
    const std::vector<ElementRecord> before = Live();
    Start(DeleteCommandId);
    DeleteWindow(22, -2, 28, 2);
    // The two moves around the deleted cut, 10 to 20 and 30 to 40, give way to a single one from
    // 10 to 40 with pen 7.
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1}, {10, 0, 40, 0, 7}, {40, 0, 50, 0, 1}};
    EXPECT_EQ(Path(), expected);
    std::vector<int32_t> orders;
    for (const ElementRecord& r : Live()) {
        orders.push_back(r.cutOrder);
    }
    // The numbers are sorted because the list need not be in path order. What counts is that they
    // run from 0 without a gap.
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<int32_t>{0, 1, 2}));

    Undo();
    const std::vector<ElementRecord> undone = Live();
    ASSERT_EQ(undone.size(), before.size());
    // Elements are compared place by place, so undo has to restore their order in the list as well
    // as their values.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(undone[i].line.x1, before[i].line.x1) << i;
        EXPECT_EQ(undone[i].line.x2, before[i].line.x2) << i;
        EXPECT_EQ(undone[i].pen, before[i].pen) << i;
        EXPECT_EQ(undone[i].cutOrder, before[i].cutOrder) << i;
        EXPECT_EQ(undone[i].cutSequence, before[i].cutSequence) << i;
    }
}

// Machining elements without a cut-order number (-1) all share it: the path copy taken out must
// be the deleted element's own, or the other one would be dropped and the deleted one written back.
TEST_F(DeleteCommandTest, UnorderedMachiningElementsLeaveThePathByTheirOwnCopy) {
    Append(Cut(0, 0, 10, 0));
    Append(Cut(20, 0, 30, 0));
    // Confirms the precondition of the test: an appended cut has no order number of its own.
    ASSERT_EQ(Records()[0].cutOrder, -1);
    Start(DeleteCommandId);
    DeleteWindow(22, -2, 28, 2);
    const std::vector<ElementRecord> live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].line.x1, 0);
    EXPECT_EQ(live[0].line.x2, 10);
}

TEST_F(DeleteCommandTest, DeletingOnlyConnectingLinesPutsNewOnesInTheirPlace) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    const std::vector<PathEntry> before = Path();
    ASSERT_EQ(before.size(), 3u);
    int32_t connecting = -1;
    // The index is kept so that this very record can be looked up after the deletion.
    for (int32_t n = 0; n < List().recordCount; ++n) {
        if (Records()[static_cast<size_t>(n)].pen == 7) {
            connecting = n;
        }
    }
    ASSERT_GE(connecting, 0);
    Start(DeleteCommandId);
    DeleteWindow(14, -1, 16, 1);
    // The path looks the same as before, so only the deleted bit on the old record shows that a
    // new connecting line took its place.
    EXPECT_NE(Records()[static_cast<size_t>(connecting)].state & model::StateDeletedBit, 0);
    EXPECT_EQ(Path(), before);
}

} // namespace
} // namespace cam
