/*
 * Drives the copy command click by click and checks its prompts, marks, preview and copies, and
 * what undo and redo leave. The steps run from the first window corner (1) over the diagonal
 * corner (2) and the base point (3) to the destination (4), where the command stays so that each
 * click places another copy. A copy is moved by the destination minus the base point. The
 * fixture's helpers work on the global drawing state, and the tests read the outcome back from its
 * record list.
 */
#include "cam/copy_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/model/layer_display_table.h"
#include "tests/cam/placement_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::LineRecord;
using test_support::PromptPanes;

class CopyCommandTest : public PlacementCommandFixture {
protected:
    // The values are sorted so that a test depends on where the copies are and not on the order in
    // which they were stored. It reads line ends, so it suits drawings made of lines.
    std::vector<double> LiveStartsX() const {
        std::vector<double> xs;
        for (const ElementRecord& r : Live()) {
            xs.push_back(r.line.x1);
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // A step marker keeps its kind in the layer field, so the layer means something else here than
    // in a drawn element. The count runs over all records, as markers are looked for beside the
    // live elements.
    int StepMarkers(model::StepMarkerKind kind) const {
        int count = 0;
        for (const ElementRecord& r : Records()) {
            count += model::IsStepMarker(r) && r.layer == static_cast<uint16_t>(kind) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(CopyCommandTest, StepsBackFromDestinationToBasePointToDiagonalCorner) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    EXPECT_EQ(Start(CopyCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{1067, 5010, 22006}));
    EXPECT_EQ(m_windows.selectionModes.back(), commands::WindowSelectionOnly);
    EXPECT_EQ(Click(5, 5), 2);
    EXPECT_EQ(m_takeOvers, std::vector<int>{CopyCommandId});
    EXPECT_EQ(Click(5, 50), 2);   // no width
    EXPECT_EQ(Click(8, 8), 2);    // nothing inside
    EXPECT_EQ(m_windows.panes.prompt, 22007);
    EXPECT_EQ(Click(50, 50), 3);
    EXPECT_EQ(m_windows.panes.prompt, 22018);
    EXPECT_EQ(MarkedPoints(), 4);
    EXPECT_EQ(RubberBand(), 0);

    // With the base point at (10, 10) the line from 10 to 20 becomes 0 to 10 in the preview, ready
    // to be shown at any cursor position.
    EXPECT_EQ(Click(10, 10), 4);
    EXPECT_EQ(m_windows.panes.prompt, 22019);
    EXPECT_EQ(RubberBand(), commands::RubberDragSelection);
    EXPECT_EQ(MarkedPoints(), 4);
    // The preview: the line relative to the base point, twice, both deleted records.
    const std::vector<ElementRecord> preview = PreviewRecords();
    ASSERT_EQ(preview.size(), 2u);
    for (const ElementRecord& r : preview) {
        EXPECT_EQ(r.state, model::StateDeleted);
        EXPECT_EQ(r.line.x1, 0);
        EXPECT_EQ(r.line.x2, 10);
    }

    // Going back from the destination gives up only the base point: the four marks stay. The next
    // step back drops the selection and opens the window again from its first corner (5, 5).
    EXPECT_EQ(StepBack(), 3);
    EXPECT_EQ(m_restarts, 1);
    EXPECT_EQ(m_windows.panes.prompt, 22018);
    EXPECT_EQ(MarkedPoints(), 4);
    EXPECT_EQ(RubberBand(), 0);
    EXPECT_EQ(StepBack(), 2);
    EXPECT_EQ(m_windows.panes.prompt, 22007);
    EXPECT_EQ(MarkedPoints(), 0);
    EXPECT_EQ(RubberBand(), commands::RubberWindow);
    EXPECT_EQ(Anchor().x, 5);
    EXPECT_EQ(Anchor().y, 5);
    EXPECT_EQ(StepBack(), 1);
    EXPECT_EQ(m_restarts, 2);
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    // The preview's records are in the list but deleted, so the drawing still has just its one
    // line.
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(CopyCommandTest, EveryClickPlacesOneCopyAndNoneIsCopiedAgain) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    Start(CopyCommandId);
    ASSERT_EQ(Select(5, 5, 50, 50, 10, 10), 4);
    // The base point is at x 10, so a click at 12 moves the line by 2 and one at 16 by 6, each
    // time measured from the original.
    for (const double x : {12.0, 14.0, 16.0}) {
        EXPECT_EQ(Click(x, 10), 4);
        EXPECT_EQ(m_windows.panes.prompt, 22019);
        EXPECT_EQ(RubberBand(), commands::RubberDragSelection);
        EXPECT_EQ(MarkedPoints(), 4);
    }
    // If an earlier copy had joined the selection, the click at 14 would also have moved the copy
    // at 12 to 16, and the list would hold more than four values.
    EXPECT_EQ(LiveStartsX(), (std::vector<double>{10, 12, 14, 16}));
    for (const ElementRecord& r : Live()) {
        EXPECT_EQ(r.layer, 3);
        EXPECT_EQ(r.line.x2 - r.line.x1, 10);
    }
    End();
    EXPECT_EQ(MarkedPoints(), 0);

    // One step per copy.
    Undo();
    EXPECT_EQ(LiveStartsX(), (std::vector<double>{10, 12, 14}));
    Undo();
    Undo();
    EXPECT_EQ(LiveStartsX(), (std::vector<double>{10}));
    model::RedoStep(List());
    EXPECT_EQ(LiveStartsX(), (std::vector<double>{10, 12}));
    // The hidden pairs of the preview stayed deleted through it all.
    for (const ElementRecord& r : PreviewRecords()) {
        // Only the deleted bit is compared, so the other bits of the state are left open after
        // undo and redo.
        EXPECT_EQ(r.state & model::StateDeletedBit, model::StateDeletedBit);
    }
}

TEST_F(CopyCommandTest, MachiningCopiesFollowThePathInCutOrderAfterTheOthers) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    Append(LineRecord(0, 5, 30, 5, {.layer = 3}));
    // Machining copies stay on the main layer, whatever the current layer.
    State().currentAttributes.layer = 5;
    // Records from here on include the preview's as well; the test for the added state in the loop
    // below leaves those out.
    const int32_t before = List().recordCount;
    Start(CopyCommandId);
    ASSERT_EQ(Select(-1, -1, 31, 6, 0, 0), 4);
    Click(0, 100);

    // The other layer's copy first, then the path copies through the cut order.
    std::vector<ElementRecord> added;
    for (int32_t n = before; n < List().recordCount; ++n) {
        const ElementRecord r = Records()[static_cast<size_t>(n)];
        if (!model::IsStepMarker(r) && r.state == model::StateAdded) {
            added.push_back(r);
        }
    }
    ASSERT_GE(added.size(), 1u);
    EXPECT_EQ(added[0].layer, 3);
    EXPECT_EQ(added[0].line.y1, 105);
    // Pen 1 cuts and pen 7 connects. The old path ends at (30, 0) and its copy starts at (0, 100),
    // so a connecting line joins them: 3 entries, 1 joining line and 3 copied entries make 7.
    const std::vector<PathEntry> expected = {
        {0, 0, 10, 0, 1},     {10, 0, 20, 0, 7},     {20, 0, 30, 0, 1},
        {30, 0, 0, 100, 7},   {0, 100, 10, 100, 1},  {10, 100, 20, 100, 7},
        {20, 100, 30, 100, 1}};
    EXPECT_EQ(Path(), expected);
    EXPECT_EQ(State().currentAttributes.layer, 5);

    // One undo takes off the layer copy, the joining line and the path copies together, leaving
    // three path entries and the line on layer 3.
    Undo();
    EXPECT_EQ(Path().size(), 3u);
    EXPECT_EQ(Live().size(), 4u);
}

TEST_F(CopyCommandTest, ATrailingConnectingLineIsNotCopied) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0)});
    Append(LineRecord(14, 5, 16, 5, {.layer = 3}));
    const std::vector<PathEntry> path = Path();
    Start(CopyCommandId);
    // The window touches the connecting line and the other layer's line only.
    ASSERT_EQ(Select(14, -1, 16, 6, 15, 0), 4);
    Click(15, 50);
    EXPECT_EQ(Path(), path);
    // Three path entries, the line on layer 3 and its one copy make five. The connecting line was
    // selected, but with no cut after it there is nothing for it to lead to.
    EXPECT_EQ(Live().size(), 5u);
}

TEST_F(CopyCommandTest, DesignatedLayerModePutsCopiesOnTheCurrentLayer) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    Append(LineRecord(10, 12, 20, 12, {.layer = 4}));
    m_specifiedLayer = true;
    State().currentAttributes.layer = 6;
    Start(CopyCommandId);
    Select(5, 5, 50, 50, 10, 10);
    Click(10, 30);
    int onCurrent = 0;
    for (const ElementRecord& r : Live()) {
        onCurrent += r.layer == 6 ? 1 : 0;
    }
    EXPECT_EQ(onCurrent, 2);

    // Onto layer 0 while it is hidden: the store refuses the copies, the step stays empty.
    State().currentAttributes.layer = 0;
    // Clears just the shown bit of layer 0 and leaves its other flags. The cast is there because
    // the complement is computed as an int.
    State().document.layerDisplay.layerFlags[0] &= static_cast<uint8_t>(~model::LayerShown);
    const size_t live = Live().size();
    Click(10, 60);
    EXPECT_EQ(Live().size(), live);
}

TEST_F(CopyCommandTest, CopiesOfElementsFromDifferentStepsAreSeparated) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    Append(LineRecord(10, 12, 20, 12, {.layer = 3}));
    model::ElementRecord text = test_support::TextRecord(
        {.x = 12, .y = 14, .width = 2, .height = 2, .string = "AB"}, {.layer = 0});
    Append(text);
    ASSERT_EQ(Live().size(), 3u);
    Start(CopyCommandId);
    Select(5, 5, 50, 50, 10, 10);
    // Counted before the click, so that separators already in the log do not enter the difference.
    const int separators = StepMarkers(model::StepMarkerKind::GroupSeparator);
    Click(10, 40);
    // The second and the third element each follow a step boundary; the first opens the log.
    EXPECT_EQ(StepMarkers(model::StepMarkerKind::GroupSeparator) - separators, 2);
    // A text of the main layer is copied as it is, with its layer and string.
    bool textCopied = false;
    for (const ElementRecord& r : Live()) {
        // The text stood at y 14 and the move is 40 - 10 = 30, so its copy is the one at 44.
        if (r.type == ElementType::Text && r.text.y == 44) {
            textCopied = r.layer == 0 && r.text.string == "AB";
        }
    }
    EXPECT_TRUE(textCopied);
    // The separators do not split the copy into several undo steps: one undo removes all three
    // copies, and one redo brings them back.
    Undo();
    EXPECT_EQ(Live().size(), 3u);
    model::RedoStep(List());
    EXPECT_EQ(Live().size(), 6u);
}

} // namespace
} // namespace cam
