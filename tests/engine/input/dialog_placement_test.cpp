/*
 * Checks where a dialog opens, worked out from plain sizes and points without a window. Cursor
 * kinds bring the dialog's OK point under the cursor, the others use the centre or a corner of the
 * screen, and an empty result means no position was chosen.
 */
#include "engine/input/dialog_placement.h"

#include <gtest/gtest.h>

#include <optional>

namespace input {
namespace {

const ScreenGeometry Screen{1024, 768, {500, 400}};
const DialogGeometry Dialog{300, 200, PlacementPoint{250, 180}};

TEST(DialogPlacement, KindsPlaceTheDialog) {
    // The cursor at 500, 400 less the OK point 250, 180 gives 250, 220. Centred and right-hand x
    // values are rounded down, 362 to 360 and 724 to 720, while y stays exact at 284 and 568.
    const struct {
        int16_t kind;
        int mode;
        std::optional<PlacementPoint> at;
    } cases[] = {
        {PlaceUnderCursor, 0, PlacementPoint{250, 220}},
        {PlaceUnderCursorOnScreen, 0, PlacementPoint{250, 220}},
        {PlaceCentred, 0, PlacementPoint{360, 284}},
        {PlaceTopLeft, 0, PlacementPoint{0, 0}},
        {PlaceTopRight, 0, PlacementPoint{720, 0}},
        {PlaceBottomLeft, 0, PlacementPoint{0, 568}},
        {PlaceBottomRight, 0, PlacementPoint{720, 568}},
        {0, 0, std::nullopt},
        {8, 0, std::nullopt},
        {PlaceUnderCursorOnScreen, PlacementWithoutCursor, PlacementPoint{-1, -1}},
        {PlaceUnderCursor, PlacementWithoutCursor, PlacementPoint{-1, -1}},
        {0, PlacementWithoutCursor, PlacementPoint{-1, -1}},
        {PlaceCentred, PlacementWithoutCursor, PlacementPoint{360, 284}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
        EXPECT_EQ(ComputeDialogPlacement(c.kind, c.mode, Dialog, Screen), c.at);
    }
}

TEST(DialogPlacement, CursorPlacementIsKeptOnTheScreen) {
    // The first cursor gives -240, -170, raised to 0, 0. The second gives 770, 580, lowered to
    // 1024 - 300 and 768 - 200.
    const struct {
        PlacementPoint cursor;
        PlacementPoint at;
    } cases[] = {
        {{10, 10}, {0, 0}},        // left and top beyond the screen
        {{1020, 760}, {724, 568}}, // right and bottom beyond it
        {{600, 500}, {350, 320}},  // inside
    };
    for (const auto& c : cases) {
        const ScreenGeometry screen{1024, 768, c.cursor};
        EXPECT_EQ(ComputeDialogPlacement(PlaceUnderCursorOnScreen, 0, Dialog, screen), c.at);
    }
    // This kind does not clamp, so the dialog may start off the screen.
    EXPECT_EQ(ComputeDialogPlacement(PlaceUnderCursor, 0, Dialog, {1024, 768, {10, 10}}),
              (PlacementPoint{-240, -170}));
}

TEST(DialogPlacement, ADialogWithoutOkStaysUnderCursorKinds) {
    // Without an OK point there is nothing to align with the cursor.
    const DialogGeometry noOk{300, 200, std::nullopt};
    EXPECT_EQ(ComputeDialogPlacement(PlaceUnderCursorOnScreen, 0, noOk, Screen), std::nullopt);
}

} // namespace
} // namespace input
