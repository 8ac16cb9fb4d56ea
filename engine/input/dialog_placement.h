#pragma once
// Where dialogs appear: under the mouse cursor, kept on the screen, centred or in a corner, as
// the user's placement setting ([Condition] "MoveWindow") says.

#include <cstdint>
#include <optional>

namespace input {

enum DialogPlacementKind : int16_t {
    PlaceUnderCursor = 1,
    PlaceUnderCursorOnScreen = 2,
    PlaceCentred = 3,
    PlaceTopLeft = 4,
    PlaceTopRight = 5,
    PlaceBottomLeft = 6,
    PlaceBottomRight = 7,
};

// The placement mode of a caller that must not follow the cursor (a dialog opened from a
// modeless window): the cursor kinds are skipped and the dialog always moves.
inline constexpr int PlacementWithoutCursor = 2;

struct PlacementPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PlacementPoint&) const = default;
};

struct DialogGeometry {
    int width = 0;
    int height = 0;
    std::optional<PlacementPoint> okButtonCentre; // from the dialog's top-left; none without OK
};

struct ScreenGeometry {
    int width = 0;
    int height = 0;
    PlacementPoint cursor;
};

// The program-wide placement kind, 2 until the setting is read.
int16_t DialogPlacement();
void SetDialogPlacement(int16_t kind);
// A non-empty [Condition] "MoveWindow" sets the kind to its number; an empty one leaves it.
void LoadDialogPlacementSetting();

// The new top-left of the dialog, or none when it stays where it is. Mode
// PlacementWithoutCursor moves the dialog to -1, -1 where the kind gives no position.
std::optional<PlacementPoint> ComputeDialogPlacement(int16_t kind, int mode,
                                                     const DialogGeometry& dialog,
                                                     const ScreenGeometry& screen);

} // namespace input
