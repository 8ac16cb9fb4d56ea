/*
 * Drives the move, scale-rotate-move and copy commands click by click over a small element list
 * and compares the records, the path and the dialogs they leave. A test puts elements in with
 * Append or Draw, calls Start with a command id, then feeds two window corners, a base point and a
 * destination through Select or Click. The returned numbers follow the command's steps: 1 waits
 * for the first corner, 2 for the opposite one, 3 for the base point, 4 for the destination, and
 * placing goes back to 1. Results are read through Live, Path and Records, partly again after an
 * undo.
 */
#include "cam/move_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "cam/cam_job.h"
#include "engine/model/element_side_tables.h"
#include "engine/model/layer_display_table.h"
#include "tests/cam/placement_command_fixture.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::LineRecord;
using test_support::PromptPanes;

// LiveOf finds the result of a command without knowing its index in the list, and Mapped computes
// the expected position independently of the code under test.
class MoveCommandTest : public PlacementCommandFixture {
protected:
    // The one live record of the type.
    ElementRecord LiveOf(ElementType type) const {
        ElementRecord found;
        int count = 0;
        for (const ElementRecord& r : Live()) {
            if (r.type == type) {
                found = r;
                ++count;
            }
        }
        // A non-fatal check, because the fatal gtest assertions cannot be used in a function that
        // returns a value. With no match the caller gets a default record, with several the last
        // one.
        EXPECT_EQ(count, 1) << static_cast<int>(type);
        return found;
    }
    // What the test expects of a point: d + s R(θ)(p - b).
    static std::pair<double, double> Mapped(double x, double y, double bx, double by, double dx,
                                            double dy, double scale, double degrees) {
        // Degrees to radians, with acos(-1) as pi. For p = (2, 0), b = (0, 0), d = (10, 0), scale
        // 2 and 90 degrees the result is (10, 4).
        const double t = degrees * std::acos(-1.0) / 180;
        return {dx + scale * ((x - bx) * std::cos(t) - (y - by) * std::sin(t)),
                dy + scale * ((x - bx) * std::sin(t) + (y - by) * std::cos(t))};
    }
};

TEST_F(MoveCommandTest, AMoveByTheZeroVectorReplacesTheElementsAndUndoBringsThemBack) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    const int32_t before = List().recordCount;
    EXPECT_EQ(Start(MoveCommandId), 1);
    EXPECT_EQ(m_windows.panes, (PromptPanes{1067, 5040, 22006}));
    ASSERT_EQ(Select(5, 5, 50, 50, 10, 10), 4);
    // The destination equals the base point, so the displacement is zero; the command still
    // replaces the element instead of treating this as nothing to do.
    EXPECT_EQ(Click(10, 10), 1);
    EXPECT_EQ(m_windows.panes.prompt, 22006);
    EXPECT_EQ(MarkedPoints(), 0);
    EXPECT_TRUE(m_dialogs.elementAnglesOffered.empty());
    const std::vector<ElementRecord> records = Records();
    // The source stays in the list with its deleted bit set, so index 0 still refers to it after
    // the move.
    EXPECT_NE(records[0].state & model::StateDeletedBit, 0);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_GE(List().recordCount, before + 3); // the reference marker and the new record
    EXPECT_EQ(Live()[0].line.x1, 10);
    EXPECT_EQ(Live()[0].line.x2, 20);

    // The undo clears the bit on the source and takes the new record out of the live ones, which
    // keeps the live count at one; the redo swaps them again.
    Undo();
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Records()[0].state & model::StateDeletedBit, 0);
    model::RedoStep(List());
    EXPECT_NE(Records()[0].state & model::StateDeletedBit, 0);
    ASSERT_EQ(Live().size(), 1u);
}

TEST_F(MoveCommandTest, MovingPartOfThePathJoinsItAgainWithConnectingLines) {
    Draw({Cut(0, 0, 10, 0), Cut(10, 0, 20, 0), Cut(20, 0, 30, 0)});
    const std::vector<PathEntry> before = Path();
    // The connecting lines join the path on its layer, whatever the current layer.
    State().currentAttributes.layer = 5;
    Start(MoveCommandId);
    // The window spans x 12 to 18 while the middle cut runs from 10 to 20, so crossing the window
    // is enough to be selected. The neighbouring cuts end at 10 and start at 20, outside it.
    ASSERT_EQ(Select(12, -1, 18, 1, 10, 0), 4);
    Click(10, 5);
    // The middle cut goes up by 5, and a line with pen 7 bridges the gap on either side: (10, 0)
    // to (10, 5) before it and (20, 5) to (20, 0) after it.
    const std::vector<PathEntry> expected = {{0, 0, 10, 0, 1},
                                             {10, 0, 10, 5, 7},
                                             {10, 5, 20, 5, 1},
                                             {20, 5, 20, 0, 7},
                                             {20, 0, 30, 0, 1}};
    EXPECT_EQ(Path(), expected);

    // Moving the first cut leaves no connecting line at the start.
    Start(MoveCommandId);
    Select(2, -1, 8, 1, 0, 0);
    Click(0, 5);
    const std::vector<PathEntry> moved = Path();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front(), (PathEntry{0, 5, 10, 5, 1}));
    EXPECT_EQ(moved.back().pen, 1);

    // Two moves need two undo steps. Comparing with the path from before the first move also shows
    // that the connecting lines are gone.
    Undo();
    Undo();
    EXPECT_EQ(Path(), before);
}

// A copy of part of the path, then moves of a copy and of an original: every connecting line
// of the path runs from the end of the element before it to the start of the element after it,
// never off to where an element stood before.
TEST_F(MoveCommandTest, ConnectingLinesJoinTheirNeighboursAfterCopiesAndMoves) {
    Draw({Cut(0, 0, 10, 0), Cut(20, 0, 30, 0), Cut(40, 0, 50, 0)});
    struct Placement {
        int command;
        std::array<double, 6> selection; // window corners and base point
        std::array<double, 2> destination;
    };
    // The windows depend on the earlier steps. The second and third cuts are copied up by 40, then
    // the copy now at (40, 40) goes to (60, 80). The first original cut moves to (5, 10) and is
    // copied from there to (5, 60), and last the copy at (20, 40) moves to (25, 45). Changing one
    // row means recomputing the rows after it.
    const std::vector<Placement> placements = {
        {CopyCommandId, {18, -1, 52, 1, 20, 0}, {20, 40}},
        {MoveCommandId, {38, 39, 52, 41, 40, 40}, {60, 80}},
        {MoveCommandId, {-1, -1, 12, 1, 0, 0}, {5, 10}},
        {CopyCommandId, {4, 9, 16, 11, 5, 10}, {5, 60}},
        {MoveCommandId, {18, 39, 32, 41, 20, 40}, {25, 45}},
    };
    for (const Placement& p : placements) {
        Start(p.command);
        ASSERT_EQ(Select(p.selection[0], p.selection[1], p.selection[2], p.selection[3],
                         p.selection[4], p.selection[5]),
                  4)
            << p.command << " " << p.selection[0];
        Click(p.destination[0], p.destination[1]);
        End();
        const std::vector<PathEntry> path = Path();
        ASSERT_GE(path.size(), 3u);
        for (size_t i = 0; i < path.size(); ++i) {
            // Pens up to LastCuttingPen are cuts; the checks below concern the connecting lines,
            // which use higher pens.
            if (path[i].pen <= LastCuttingPen) {
                continue;
            }
            // These two assertions must be fatal, since the comparisons after them read the
            // entries at i - 1 and i + 1.
            ASSERT_GT(i, 0u) << "a connecting line begins the path";
            ASSERT_LT(i + 1, path.size()) << "a connecting line ends the path";
            EXPECT_EQ((std::array{path[i].x1, path[i].y1}),
                      (std::array{path[i - 1].x2, path[i - 1].y2}))
                << p.command << " " << path[i];
            EXPECT_EQ((std::array{path[i].x2, path[i].y2}),
                      (std::array{path[i + 1].x1, path[i + 1].y1}))
                << p.command << " " << path[i];
        }
    }
}

TEST_F(MoveCommandTest, ScaleRotateMoveMapsEachTypeAsComputedHere) {
    std::vector<uint8_t> picture(64, 7);
    const uint32_t block = model::GlobalBitmapBlocks().Add(picture);
    Append(LineRecord(1, 0, 2, 0, {.layer = 3}));
    Append(test_support::ArcRecord(1, 0, 5, 3, 0, 360, 0, {.layer = 3}));
    Append(test_support::TextRecord(
        {.x = 1, .y = 0, .width = 2, .height = 3, .spacing = 0.5, .font = 0x12, .string = "AB"},
        {.layer = 0}));
    Append(test_support::BitmapRecord(0, 0, 2, 2, block, {.layer = 3}));
    // The answer is a pair of scale and rotation in degrees, queued before the command starts
    // because the dialog opens inside a Click.
    m_dialogs.elementAngleAnswers.push_back(std::array<double, 2>{2, 90});
    Start(ScaleRotateMoveCommandId);
    Click(-10, -10);
    // The second corner completes the window and opens the dialog at once, so scale and angle are
    // known before the base point is asked for.
    EXPECT_EQ(Click(10, 10), 3);
    ASSERT_EQ(m_dialogs.elementAnglesOffered.size(), 1u);
    EXPECT_EQ(m_dialogs.elementAnglesOffered[0].titleId, 5041);
    EXPECT_EQ(m_dialogs.elementAnglesOffered[0].labelIds, (std::array<int, 2>{22148, 22147}));
    EXPECT_EQ(m_windows.panes.prompt, 22018);
    EXPECT_EQ(Click(0, 0), 4);
    // The preview already shows the line scaled and turned about the base point.
    const ElementRecord preview = PreviewRecords().at(0);
    // The cursor is still at the base point, so the preview has no displacement yet: (1, 0)
    // doubled and turned by 90 degrees is (0, 2).
    EXPECT_NEAR(preview.line.x1, 0, 1e-12);
    EXPECT_NEAR(preview.line.y1, 2, 1e-12);
    EXPECT_EQ(Click(10, 0), 1);

    const auto [lx1, ly1] = Mapped(1, 0, 0, 0, 10, 0, 2, 90);
    const auto [lx2, ly2] = Mapped(2, 0, 0, 0, 10, 0, 2, 90);
    const ElementRecord line = LiveOf(ElementType::Line);
    EXPECT_NEAR(line.line.x1, lx1, 1e-9);
    EXPECT_NEAR(line.line.y1, ly1, 1e-9);
    EXPECT_NEAR(line.line.x2, lx2, 1e-9);
    EXPECT_NEAR(line.line.y2, ly2, 1e-9);
    // Literal values beside the computed ones, so that a mistake in Mapped cannot hide the same
    // mistake in the command.
    EXPECT_NEAR(line.line.x1, 10, 1e-9);
    EXPECT_NEAR(line.line.y2, 4, 1e-9);

    // An ellipse, since the store keeps no rotation for a circle.
    const ElementRecord ellipse = LiveOf(ElementType::Arc);
    EXPECT_NEAR(ellipse.arc.cx, 10, 1e-9);
    EXPECT_NEAR(ellipse.arc.cy, 2, 1e-9);
    EXPECT_NEAR(ellipse.arc.ra, 10, 1e-9);
    EXPECT_NEAR(ellipse.arc.rb, 6, 1e-9);
    EXPECT_NEAR(ellipse.arc.rotation, 90, 1e-9);

    const ElementRecord text = LiveOf(ElementType::Text);
    EXPECT_NEAR(text.text.x, 10, 1e-9);
    EXPECT_NEAR(text.text.y, 2, 1e-9);
    // Width, height and spacing all follow the scale and the angle goes into the direction, while
    // layer, font and string stay as they were.
    EXPECT_NEAR(text.text.width, 4, 1e-9);
    EXPECT_NEAR(text.text.height, 6, 1e-9);
    EXPECT_NEAR(text.text.spacing, 1, 1e-9);
    EXPECT_NEAR(text.text.direction, 90, 1e-9);
    EXPECT_EQ(text.layer, 0);
    EXPECT_EQ(text.text.font, 0x12);
    EXPECT_EQ(text.text.string, "AB");

    const ElementRecord bitmap = LiveOf(ElementType::Bitmap);
    // The corners (0, 0) and (2, 2) map to (10, 0) and (6, 4). The record holds them sorted again,
    // the smaller x and y first, hence 6, 0, 10, 4.
    EXPECT_NEAR(bitmap.bitmap.x1, 6, 1e-9);
    EXPECT_NEAR(bitmap.bitmap.y1, 0, 1e-9);
    EXPECT_NEAR(bitmap.bitmap.x2, 10, 1e-9);
    EXPECT_NEAR(bitmap.bitmap.y2, 4, 1e-9);
    // The moved bitmap owns a picture of its own, equal to the first.
    EXPECT_NE(bitmap.bitmap.blockId, block);
    const std::span<const uint8_t> copied = model::GlobalBitmapBlocks().Find(bitmap.bitmap.blockId);
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), picture.begin(), picture.end()));

    Undo();
    EXPECT_EQ(LiveOf(ElementType::Line).line.x1, 1);
    // The source refers to its first block again after the undo, so the move must not release that
    // block.
    EXPECT_EQ(LiveOf(ElementType::Bitmap).bitmap.blockId, block);
}

TEST_F(MoveCommandTest, TheDialogAsksAgainBeyondItsLimitsAndAPlainMoveResetsIt) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    // The first answer turns too far and the second has scale 0, so both are refused; -360 lies
    // exactly on the limit and is accepted. All three are used up within one Click.
    m_dialogs.elementAngleAnswers = {std::array<double, 2>{2, 360.5}, std::array<double, 2>{0, 0},
                                     std::array<double, 2>{2, -360}};
    Start(ScaleRotateMoveCommandId);
    Click(5, 5);
    EXPECT_EQ(Click(50, 50), 3);
    ASSERT_EQ(m_dialogs.elementAnglesOffered.size(), 3u);
    EXPECT_EQ(m_values->scale, 2);
    EXPECT_EQ(m_values->rotation, -360);

    // A step back at the base point asks again; Cancel returns to the diagonal corner.
    Click(10, 10);
    EXPECT_EQ(StepBack(), 3);
    // The fourth offer finds no queued answer left and ends as a cancel, which leads back to step
    // 2.
    EXPECT_EQ(StepBack(), 2);
    ASSERT_EQ(m_dialogs.elementAnglesOffered.size(), 4u);
    // The dialog opens with the values accepted last.
    EXPECT_EQ(m_dialogs.elementAnglesOffered[3].values, (std::array<double, 2>{2, -360}));
    EXPECT_EQ(m_windows.panes.prompt, 22007);
    EXPECT_EQ(RubberBand(), commands::RubberWindow);
    EXPECT_EQ(MarkedPoints(), 0);
    End();

    // The plain move neither scales nor turns, and sets the values back.
    Start(MoveCommandId);
    Select(5, 5, 50, 50, 10, 10);
    Click(10, 20);
    const ElementRecord moved = Live().at(0);
    EXPECT_EQ(moved.line.x1, 10);
    EXPECT_EQ(moved.line.y1, 20);
    EXPECT_EQ(moved.line.x2, 20);
    Start(ScaleRotateMoveCommandId);
    // This window starts at y 15 because the plain move has taken the line to y 20.
    Click(5, 15);
    Click(50, 50);
    ASSERT_EQ(m_dialogs.elementAnglesOffered.size(), 5u);
    // Scale 1 and rotation 0 show that the plain move has reset what the earlier command stored.
    EXPECT_EQ(m_dialogs.elementAnglesOffered[4].values, (std::array<double, 2>{1, 0}));
}

TEST_F(MoveCommandTest, ARecordTheStoreRefusesLeavesItsSourceInPlace) {
    Append(LineRecord(10, 10, 20, 10, {.layer = 3}));
    // With this set, the moved record is meant for the current layer 0, which the next lines hide,
    // and not for the visible layer 3 of its source.
    m_specifiedLayer = true;
    State().currentAttributes.layer = 0;
    State().document.layerDisplay.layerFlags[0] &= static_cast<uint8_t>(~model::LayerShown);
    Start(MoveCommandId);
    Select(5, 5, 50, 50, 10, 10);
    Click(10, 20);
    // The source may be deleted only once its replacement is stored; otherwise a refused record
    // would lose the element. A successful move would have put the line at y 20.
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0].line.y1, 10);
    EXPECT_EQ(Live()[0].layer, 3);
}

} // namespace
} // namespace cam
