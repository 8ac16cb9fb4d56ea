/*
 * Exercises three commands from start to undo: changing one picked element, changing a batch
 * collected by windows, and editing the whole path in a list. A typical test draws committed cuts,
 * queues a scripted dialog answer, starts a command, clicks, and then compares the live records,
 * the machining path or the prompts. The answer has to be queued before the click, finish or start
 * that opens the dialog, because a dialog that finds no answer counts as cancelled. One test
 * bypasses the commands and drives the dialog on local records.
 */
#include "cam/parameter_change_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/element_param_dialog.h"
#include "engine/commands/parameter_list_model.h"
#include "engine/display/object_snap.h"
#include "tests/cam/parameter_command_fixture.h"
#include "tests/support/command_harness.h"
#include "tests/support/element_records.h"

namespace cam {
namespace {

using commands::CElementParamDialog;
using model::ElementRecord;
using test_support::ArcRecord;
using test_support::LineRecord;
using test_support::PromptPanes;

class ParameterCommandsTest : public ParameterCommandFixture {};

TEST_F(ParameterCommandsTest, OverlappingWindowsCollectEachMachiningElementOnce) {
    Draw({Cut(10, 10, 20, 10), Cut(30, 10, 40, 10)}); // 0, 1 the connecting line, 2
    // This line and the text below both lie inside the first window, yet neither may show up in
    // the marks: the line is on layer 1 and the text is no machining element.
    Append(LineRecord(12, 12, 18, 12, {.layer = 1}));
    model::TextTail text;
    text.x = 12;
    text.y = 11;
    text.width = 2;
    text.height = 2;
    text.string = "A";
    Append(test_support::TextRecord(text));

    EXPECT_EQ(Start(BatchParameterChangeCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{5499, 5101, WindowCornerPrompt}));
    EXPECT_EQ(m_windows.selectionModes.back(), (std::array<int16_t, 7>{1, 0, 0, 0, 0, 0, 0}));
    // The result is 2 while an opposite corner is awaited and 1 once a first corner can be given
    // again.
    EXPECT_EQ(Click(5, 5), 2);
    EXPECT_EQ(m_windows.panes.prompt, WindowOppositeCornerPrompt);
    EXPECT_EQ(RubberBand(), 2);
    EXPECT_EQ(Click(5, 30), 2); // a window without width waits for another corner
    // The window spans x 5 to 25, so the connecting line from x 20 to 30 is only partly inside and
    // is still collected.
    EXPECT_EQ(Click(25, 30), 1);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m_windows.panes.prompt, WindowCornerOrFinishPrompt);
    EXPECT_EQ(m_parameterDialogs.inputEndStep, 1);
    EXPECT_EQ(State().batchCollecting, 1);

    // This window spans x 15 to 45 and touches all three path elements. Elements 0 and 1 are
    // already marked, so only 2 is added.
    Click(15, 5);
    Click(45, 30);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{0, 1, 2}));
    // Stepping back drops what the last window added and keeps the marks of the window before it.
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(Marks(), (std::vector<int32_t>{0, 1}));
    // Two more steps back undo the first window as well, which brings back the opening prompt and
    // clears the collecting flag.
    StepBack();
    StepBack();
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(m_windows.panes.prompt, WindowCornerPrompt);
    EXPECT_EQ(m_parameterDialogs.inputEndStep, 0);
    EXPECT_EQ(State().batchCollecting, 0);
}

TEST_F(ParameterCommandsTest, WindowsStopCollectingAtThirtyThousandElements) {
    Draw({Cut(10, 10, 20, 10), Cut(30, 10, 40, 10)});
    model::SelectionMarkList& marks = State().selectionMarks;
    // Leaves one free slot, while the window below covers three path elements.
    marks.count = model::SelectionMarkCapacity - 1;
    for (int i = 0; i < marks.count; ++i) {
        // Numbers from 100000 up match no element of this small drawing, so none of the three can
        // be taken for a duplicate.
        marks.elements[static_cast<size_t>(i)] = 100000 + i;
    }
    Start(BatchParameterChangeCommandId);
    Click(5, 5);
    Click(45, 30);
    EXPECT_EQ(marks.count, model::SelectionMarkCapacity);
    // Element 0 takes the last slot; 1 and 2 no longer fit and are dropped without writing past
    // the list.
    EXPECT_EQ(marks.elements[static_cast<size_t>(marks.count - 1)], 0);
    // The invented numbers refer to no records, so the list is emptied by hand before the fixture
    // is torn down.
    marks.count = 0;
}

TEST_F(ParameterCommandsTest, ACancelledBatchDialogKeepsTheCollectionForTheNextFinish) {
    Draw({Cut(10, 10, 20, 10), Cut(30, 10, 40, 10)});
    Start(BatchParameterChangeCommandId);
    Click(5, 5);
    Click(45, 30);
    ASSERT_EQ(Marks().size(), 3u);
    // No answer is queued, so the host cancels the dialog. The three marks and the collecting flag
    // must survive that.
    EXPECT_EQ(Finish(45, 30), 1);
    ASSERT_EQ(m_parameterDialogs.opened.size(), 1u);
    EXPECT_EQ(m_parameterDialogs.opened[0].captionId, 5101);
    EXPECT_EQ(Marks().size(), 3u);
    EXPECT_EQ(m_windows.panes.prompt, WindowCornerOrFinishPrompt);
    EXPECT_EQ(State().batchCollecting, 1);

    // The second finish needs no new window: it works on the marks kept from the cancelled one,
    // and only the accepted dialog clears them.
    m_parameterDialogs.answers.push_back(Typing({{commands::DepthEdit, "1.5"}}));
    Finish(45, 30);
    EXPECT_EQ(m_parameterDialogs.opened.size(), 2u);
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(State().batchCollecting, 0);
    EXPECT_EQ(m_windows.panes.prompt, WindowCornerPrompt);
    for (const ElementRecord& r : Live()) {
        // Cuts are told from connecting lines by pen: connecting lines carry 7. A depth typed as
        // 1.5 is stored as -1.5, and a cut given its own values moves from pen 1 to pen 2.
        if (r.pen <= 4) {
            EXPECT_EQ(r.line.depth, -1.5);
            EXPECT_EQ(r.pen, 2);
        }
    }
    End();
    EXPECT_EQ(m_parameterDialogs.inputEndStep, 0);
}

TEST_F(ParameterCommandsTest, OkWritesOneEditingStepThatUndoTakesBackExactly) {
    Draw({Cut(10, 10, 20, 10), Cut(30, 10, 40, 10)});
    // Taken after the drawing step was committed, so one undo has to lead back to exactly this
    // list.
    const std::vector<ElementRecord> before = Live();
    EXPECT_EQ(Start(ParameterChangeCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{5499, 5102, PickElementPrompt}));
    EXPECT_EQ(m_windows.selectionModes.back(), (std::array<int16_t, 7>{0, 0, 0, 1, 0, 0, 0}));
    m_parameterDialogs.answers.push_back(
        Typing({{commands::DepthEdit, "2.5"}, {commands::CutSpeedEdit, "30"}}));
    EXPECT_EQ(Click(35, 10), 1);
    ASSERT_EQ(m_parameterDialogs.opened.size(), 1u);
    EXPECT_EQ(m_parameterDialogs.opened[0].captionId, 5102);
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(m_windows.panes.prompt, PickElementPrompt);

    const std::vector<ElementRecord> after = Live();
    ASSERT_EQ(after.size(), before.size());
    // The picked cut, from x 30 to 40, is also the last live record after the change, which the
    // check of x1 confirms.
    const ElementRecord& changed = after.back();
    EXPECT_EQ(changed.line.x1, 30);
    EXPECT_EQ(changed.line.depth, -2.5);
    EXPECT_EQ(changed.line.cutSpeed, 30);
    EXPECT_EQ(changed.pen, 2);

    Undo();
    const std::vector<ElementRecord> undone = Live();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Exact comparison is intended: undo has to restore the stored values, not recompute them.
        EXPECT_EQ(undone[i].line.x1, before[i].line.x1) << i;
        EXPECT_EQ(undone[i].line.depth, before[i].line.depth) << i;
        EXPECT_EQ(undone[i].line.cutSpeed, before[i].line.cutSpeed) << i;
        EXPECT_EQ(undone[i].pen, before[i].pen) << i;
        EXPECT_EQ(undone[i].cutOrder, before[i].cutOrder) << i;
    }
}

// OK with nothing changed writes nothing and closes no step: an open step stays open, and an
// undone step can still be redone.
TEST_F(ParameterCommandsTest, OkWithNothingChangedLeavesUndoAsItWas) {
    Draw({Cut(10, 10, 20, 10), Cut(30, 10, 40, 10)});
    // Looks at all records rather than the live ones, so a superseded record, a changed state or
    // an extra step marker would show up. For a step marker the layer is read, since a depth has
    // no meaning there.
    const auto states = [this] {
        std::vector<std::pair<uint16_t, double>> seen;
        for (const ElementRecord& r : Records()) {
            seen.emplace_back(r.state, model::IsStepMarker(r) ? r.layer : r.line.depth);
        }
        return seen;
    };
    Start(ParameterChangeCommandId);
    m_parameterDialogs.answers.push_back(Typing({{commands::DepthEdit, "2.5"}}));
    Click(35, 10);
    const auto changed = states();
    // Accepts the dialog without typing anything, which differs from a cancel: OK is pressed, but
    // there is nothing to write.
    m_parameterDialogs.answers.push_back(Typing({}));
    Click(35, 10);
    ASSERT_EQ(m_parameterDialogs.opened.size(), 2u);
    EXPECT_EQ(states(), changed);

    Undo();
    const auto undone = states();
    // The same empty OK with an undone step pending. A write here would end the chance to redo, so
    // the redo below must still bring back -2.5.
    m_parameterDialogs.answers.push_back(Typing({}));
    Click(35, 10);
    EXPECT_EQ(states(), undone);
    model::RedoStep(List());
    EXPECT_EQ(Live().back().line.depth, -2.5);
}

TEST_F(ParameterCommandsTest, MovingOneElementOfAChainRepairsItsConnectingLines) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0), Cut(40, 0, 50, 0)});
    const std::vector<PathEntry> before = Path();
    Start(ParameterChangeCommandId);
    m_parameterDialogs.answers.push_back(Typing({{commands::OffsetYEdit, "5"}}));
    Click(25, 0);
    // Only the middle cut moves, from y 0 to y 5. The connecting lines, pen 7, must follow at both
    // ends: the first now ends at (20, 5) and the second starts at (30, 5).
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1},  {10, 0, 20, 5, 7}, {20, 5, 30, 5, 1},
        {30, 5, 40, 0, 7}, {40, 0, 50, 0, 1},
    };
    EXPECT_EQ(Path(), expected);
    Undo();
    EXPECT_EQ(Path(), before);
}

// A positive offset moves an element to the right of its running direction. The right side is the
// outside of a counter-clockwise arc and the inside of a clockwise one, so 0.5 turns radius 5 into
// 5.5 or 4.5. Radius 0.3 would become -0.2, so that arc is marked deleted.
TEST(ParameterDialogMoves, ElementOffsetGrowsCounterClockwiseArcsAndShrinksClockwiseOnes) {
    struct Case {
        ElementRecord record;
        double radius; // after the offset; 0 for a deleted arc
        uint16_t state;
    };
    const Case cases[] = {
        {ArcRecord(0, 0, 5, 5, 0, 90), 5.5, 1},
        {ArcRecord(0, 0, 5, 5, 90, -90), 4.5, 1},
        {ArcRecord(0, 0, 0.3, 0.3, 90, -90), 0, 3},
    };
    for (const Case& c : cases) {
        ElementRecord copy = c.record;
        // The dialog edits through the pointer, so the result is read from the local copy, without
        // a command or a drawing.
        commands::CElementParamDialog dialog(ParameterChangeCommandId, {&copy}, PathElementMoves());
        dialog.Initialise();
        dialog.SelectMoveMode(commands::ElementMoveMode::ElementOffset);
        dialog.EditText(commands::RightwardEdit, "0.5");
        ASSERT_TRUE(dialog.Accept());
        EXPECT_EQ(copy.state, c.state);
        if (c.state == 1) {
            EXPECT_DOUBLE_EQ(copy.arc.ra, c.radius);
            EXPECT_DOUBLE_EQ(copy.arc.rb, c.radius);
        }
    }
    ElementRecord line = LineRecord(0, 0, 10, 0);
    commands::CElementParamDialog dialog(ParameterChangeCommandId, {&line}, PathElementMoves());
    dialog.Initialise();
    dialog.SelectMoveMode(commands::ElementMoveMode::ElementOffset);
    dialog.EditText(commands::RightwardEdit, "-0.1");
    ASSERT_TRUE(dialog.Accept());
    EXPECT_NEAR(line.line.y1, 0.1, 1e-12); // left of a line running to +x
}

TEST_F(ParameterCommandsTest, AnArcOffsetPastItsCentreLeavesTheDrawing) {
    Draw({ArcRecord(20, 0, 0.3, 0.3, 90, -180)});
    Start(ParameterChangeCommandId);
    m_parameterDialogs.answers.push_back(
        Typing({{commands::RightwardEdit, "0.5"}}, commands::ElementMoveMode::ElementOffset));
    // The arc runs clockwise from 90 degrees through 0 to -90, so (20.3, 0) lies on it. Its radius
    // 0.3 is smaller than the offset 0.5.
    Click(20.3, 0);
    ASSERT_EQ(m_parameterDialogs.opened.size(), 1u);
    for (const ElementRecord& r : Live()) {
        EXPECT_NE(r.type, model::ElementType::Arc);
    }
    Undo();
    size_t arcs = 0;
    for (const ElementRecord& r : Live()) {
        arcs += r.type == model::ElementType::Arc ? 1 : 0;
    }
    EXPECT_EQ(arcs, 1u);
}

TEST_F(ParameterCommandsTest, APickPassesOverElementsOfOtherLayers) {
    Draw({ArcRecord(0, 0, 10, 10, 0, 180)});
    Append(LineRecord(-20, 10, 20, 10, {.layer = 1}));
    Start(ParameterChangeCommandId);
    // (0, 10) is the top of the half circle and also lies on the layer 1 line, so both are under
    // the click.
    Click(0, 10);
    ASSERT_EQ(m_parameterDialogs.opened.size(), 1u);

    Click(100, 100); // nothing near: no dialog
    EXPECT_EQ(m_parameterDialogs.opened.size(), 1u);
}

TEST_F(ParameterCommandsTest, AReplacementTheStoreRefusesLeavesItsSourceLive) {
    Draw({Cut(0, 0, 10, 0), ArcRecord(20, 0, 5, 5, 0, 90)});
    CToolPath path;
    GatherPathElements(List(), path);
    // The cut, the connecting line to the arc, and the arc itself at index 2.
    ASSERT_EQ(path.GetCount(), 3);
    ToolPathElement& arc = *path.GetElementAt(2);
    ASSERT_EQ(arc.type, model::ElementType::Arc);
    // An arc without sweep is what the store refuses. The path element is marked changed by hand,
    // so the write-back tries to replace the source record with it.
    arc.arc.sweep = 0;
    arc.state = ActionChanged;
    WriteParameterChanges(path);
    size_t arcs = 0;
    for (const ElementRecord& r : Live()) {
        if (r.type == model::ElementType::Arc) {
            ++arcs;
            // The radius shows that the surviving arc is the source; losing it or keeping both
            // would change the count below.
            EXPECT_EQ(r.arc.ra, 5);
        }
    }
    EXPECT_EQ(arcs, 1u);
}

TEST_F(ParameterCommandsTest, TheListTakesItsStandardsFromTheDocumentAndWritesEditsOnOk) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    // The host hands out its parameters by value, so the slots must be changed before the command
    // starts.
    m_parameterDialogs.camParams.reals[DepthSlot2] = 0;
    m_parameterDialogs.camParams.reals[DepthSlot3] = 0;
    m_parameterDialogs.camParams.reals[DepthSlot4] = 0;
    const std::vector<ElementRecord> before = Live();
    m_parameterDialogs.listAnswers.push_back([](commands::ParameterListModel& list) {
        // Cells are addressed by row, then column: {2, 2} is the depth of the second cut. Both
        // edits must be accepted, or the answer counts as a cancel.
        return list.FinishEdit({2, 2}, "1.25") && list.FinishEdit({1, 3}, "");
    });
    Start(ParameterListCommandId);
    ASSERT_EQ(m_parameterDialogs.listsOpened.size(), 1u);
    const std::vector<commands::ParameterRow>& rows = m_parameterDialogs.listsOpened[0];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[2], "2.000");
    EXPECT_EQ(rows[1].cells[3], "10.000");
    EXPECT_EQ(rows[2].cells[2], "2.000"); // the empty slots are passed over
    EXPECT_EQ(rows[2].cells[4], "10");
    // The list needs no click: its button is pressed and released again, and the panes are blank,
    // all within the start.
    EXPECT_EQ(m_windows.pressedButtons, (std::vector<int>{1590, 0}));
    EXPECT_EQ(m_windows.panes, PromptPanes{});
    EXPECT_EQ(m_windows.refreshes, 1);

    // The second cut changes to pen 2 through its new depth, while the geometry and the connecting
    // line stay as they were.
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1}, {10, 0, 20, 0, 7}, {20, 0, 30, 0, 2}};
    EXPECT_EQ(Path(), expected);
    for (const ElementRecord& r : Live()) {
        if (r.pen == 2) {
            EXPECT_EQ(r.line.depth, -1.25);
        }
    }
    Undo();
    const std::vector<ElementRecord> undone = Live();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(undone[i].pen, before[i].pen) << i;
        EXPECT_EQ(undone[i].line.depth, before[i].line.depth) << i;
    }
}

TEST_F(ParameterCommandsTest, ACancelledListChangesNothing) {
    Draw({Cut(0, 0, 10, 0)});
    // The count covers every stored record, so even a replaced copy or a new step marker would
    // raise it.
    const int32_t records = List().recordCount;
    Start(ParameterListCommandId);
    EXPECT_EQ(m_parameterDialogs.listsOpened.size(), 1u);
    EXPECT_EQ(List().recordCount, records);
}

} // namespace
} // namespace cam
