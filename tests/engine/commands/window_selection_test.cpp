/*
 * Checks how a window picks elements from a drawing and how a placement moves them. The fixture's
 * tests add records to a fresh drawing, then collect them with a window or mark the window's
 * corners in the drawing's shared table of points. The last test needs no drawing: it applies one
 * placement to a record of each type and compares the result with values worked out by hand.
 */
#include "engine/commands/window_selection.h"

#include <gtest/gtest.h>

#include "tests/support/command_harness.h"
#include "tests/support/element_records.h"

namespace commands {
namespace {

using model::ElementRecord;
using model::ElementType;
using test_support::LineRecord;

class WindowSelectionTest : public test_support::CommandHarness {
protected:
    void Add(ElementRecord record) {
        // Appending alone does not finish the change; the commit ends the step, so every added
        // record is a step of its own.
        model::AppendElement(List(), record);
        model::CommitStep(List());
    }
};

TEST_F(WindowSelectionTest, CountsCrossingElementsButNotAuxiliaryOnesOrConnectingLines) {
    Add(LineRecord(0, 0, 100, 100, {.layer = 2}));           // crosses the window
    Add(LineRecord(48, 48, 52, 52, {.layer = 2}));           // inside
    Add(LineRecord(0, 90, 10, 90, {.layer = 2}));            // outside
    Add(LineRecord(45, 50, 55, 50, {.pen = 7, .layer = 0})); // a connecting line
    ElementRecord aux = LineRecord(45, 45, 55, 55, {.pen = 13, .layer = 2});
    aux.type = ElementType::Auxiliary;
    Add(aux);
    const SelectionWindow window{40, 40, 60, 60};
    std::vector<int32_t> gathered;
    const SelectionSink sink = [&](const ElementRecord&, int32_t e) { gathered.push_back(e); };
    // A count left over from earlier marking is set up here to show that collecting clears the
    // marked points.
    State().document.markedPoints.count = 3;
    EXPECT_EQ(CollectWindowSelection(List(), window, WindowTouchingKind, &sink), 2);
    EXPECT_EQ(State().document.markedPoints.count, 0);
    // The sink receives the crossing line, the inside line and the connecting line, in drawing
    // order. The returned count is 2 because the connecting line is left out of it, and the
    // auxiliary element is in neither.
    ASSERT_EQ(gathered.size(), 3u); // the connecting line goes to the path, uncounted
    EXPECT_EQ(Records()[static_cast<size_t>(gathered[2])].pen, 7);

    // A bound leaves out what came later, copies made by the command itself.
    const int32_t secondRecord = gathered[1];
    // The bound is exclusive: with the second record's index as the limit, just the crossing line
    // before it counts. Without a sink the call only counts.
    EXPECT_EQ(CollectWindowSelection(List(), window, WindowTouchingKind, nullptr, secondRecord),
              1);
    EXPECT_EQ(CollectWindowSelection(List(), window, WindowTouchingKind, nullptr, 0), 0);
}

TEST_F(WindowSelectionTest, DegenerateWindowsAreRefusedAndCornersOrdered) {
    // The first pair has no width and the second no height, and either is enough for a refusal.
    EXPECT_FALSE(MakeSelectionWindow({5, 5}, {5, 9}));
    EXPECT_FALSE(MakeSelectionWindow({5, 5}, {9, 5}));
    const std::optional<SelectionWindow> w = MakeSelectionWindow({9, 2}, {3, 8});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->x1, 3);
    EXPECT_EQ(w->y1, 2);
    EXPECT_EQ(w->x2, 9);
    EXPECT_EQ(w->y2, 8);
}

TEST_F(WindowSelectionTest, CornersAreMarkedInOrderAndKeptAlone) {
    MarkWindowCorners(m_windows, {1, 2, 3, 4});
    const model::MarkedPointTable& points = State().document.markedPoints;
    // Entries 1 and 3 are opposite corners, (x1, y2) and (x2, y1). The table is held by reference,
    // so the later checks see each change made to it.
    ASSERT_EQ(points.count, 4);
    EXPECT_EQ(points.x[1], 1);
    EXPECT_EQ(points.y[1], 4);
    EXPECT_EQ(points.x[3], 3);
    EXPECT_EQ(points.y[3], 2);
    MarkWindowCorners(m_windows, {5, 6, 7, 8});
    KeepOnlyWindowCorners(m_windows);
    // Two markings of four corners come down to four points here, and ending the command clears
    // these too.
    EXPECT_EQ(points.count, 4);
    EndWindowCommand(m_windows);
    EXPECT_EQ(points.count, 0);
}

TEST(PlacementTransform, MapsEachTypeFromBaseToDestination) {
    // Base (10, 0), destination (100, 100), scale 2, turn 90 degrees. The point (20, 0) lies 10
    // right of the base, which becomes 20 and then turns upward, giving (100, 120). Cosine and
    // sine are not exact here, hence the tolerance.
    const PlacementTransform placement{10, 0, 100, 100, 2, 90};
    ElementRecord line = LineRecord(10, 0, 20, 0);
    ApplyPlacementTransform(placement, line);
    EXPECT_NEAR(line.line.x1, 100, 1e-12);
    EXPECT_NEAR(line.line.y1, 100, 1e-12);
    EXPECT_NEAR(line.line.x2, 100, 1e-12);
    EXPECT_NEAR(line.line.y2, 120, 1e-12);

    ElementRecord arc = test_support::ArcRecord(20, 0, 5, 3, 30, 90, 350);
    ApplyPlacementTransform(placement, arc);
    EXPECT_NEAR(arc.arc.cx, 100, 1e-12);
    EXPECT_NEAR(arc.arc.cy, 120, 1e-12);
    EXPECT_EQ(arc.arc.ra, 10);
    EXPECT_EQ(arc.arc.rb, 6);
    EXPECT_EQ(arc.arc.start, 30);
    // The turn is added to the rotation, 350 + 90, while the start angle stays at 30 because it is
    // measured within the arc's own axes.
    EXPECT_EQ(arc.arc.rotation, 440); // not folded

    ElementRecord text = test_support::TextRecord(
        {.x = 10, .y = 0, .width = 3, .height = 4, .spacing = 1, .direction = 45, .string = {}});
    ApplyPlacementTransform(placement, text);
    EXPECT_EQ(text.text.width, 6);
    EXPECT_EQ(text.text.height, 8);
    EXPECT_EQ(text.text.spacing, 2);
    EXPECT_EQ(text.text.direction, 135);

    ElementRecord bitmap = test_support::BitmapRecord(10, 0, 14, 2);
    ApplyPlacementTransform(placement, bitmap);
    // Only the centre turns. The half sizes 2 and 1 double to 4 and 2, so the box runs from 98 - 4
    // to 98 + 4 and from 104 - 2 to 104 + 2.
    EXPECT_NEAR(bitmap.bitmap.x1, 94, 1e-12); // the centre (12, 1) goes to (98, 104), upright
    EXPECT_NEAR(bitmap.bitmap.x2, 102, 1e-12);
    EXPECT_NEAR(bitmap.bitmap.y1, 102, 1e-12);
    EXPECT_NEAR(bitmap.bitmap.y2, 106, 1e-12);
}

} // namespace
} // namespace commands
