/*
 * Computes where a dialog's top-left goes from the placement kind, the caller's mode and the sizes
 * of dialog and screen. The kind is program-wide state, loaded from the profile or set directly,
 * but ComputeDialogPlacement takes it as an argument and so depends on its inputs alone. An empty
 * result means that the dialog is not moved.
 */
#include "engine/input/dialog_placement.h"

#include <string>

#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace input {
namespace {

int16_t g_placementKind = PlaceUnderCursorOnScreen;

constexpr size_t PlacementSettingBytes = 20;

// Rounded down to a multiple of 8 (toward minus infinity, as the screen columns go).
int FloorTo8(int value) {
    // Clearing the low three bits takes -3 to -8, where dividing and multiplying by 8 would give
    // 0.
    return value & ~7;
}

std::optional<PlacementPoint> UnderCursor(const DialogGeometry& dialog,
                                          const ScreenGeometry& screen) {
    if (!dialog.okButtonCentre) {
        return std::nullopt;
    }
    // Puts the centre of the OK button exactly at the cursor; the result may lie partly off the
    // screen.
    return PlacementPoint{screen.cursor.x - dialog.okButtonCentre->x,
                          screen.cursor.y - dialog.okButtonCentre->y};
}

PlacementPoint KeptOnScreen(PlacementPoint at, const DialogGeometry& dialog,
                            const ScreenGeometry& screen) {
    // The order matters for a dialog larger than the screen: the top edge is fixed after the
    // bottom, so y ends at 0, while the right edge is fixed last and x may end negative.
    if (at.x < 0) {
        at.x = 0;
    }
    if (at.y + dialog.height > screen.height) {
        at.y = screen.height - dialog.height;
    }
    if (at.y < 0) {
        at.y = 0;
    }
    if (at.x + dialog.width > screen.width) {
        at.x = screen.width - dialog.width;
    }
    return at;
}

std::optional<PlacementPoint> FixedPlacement(int16_t kind, const DialogGeometry& dialog,
                                             const ScreenGeometry& screen) {
    const int rightX = FloorTo8(screen.width - dialog.width);
    const int bottomY = screen.height - dialog.height;
    switch (kind) {
    case PlaceCentred:
        // Adding 4 before rounding down gives the nearest multiple of 8: a 300 wide dialog on a
        // 1024 wide screen has 362 to its left and goes to 360.
        return PlacementPoint{FloorTo8((screen.width - dialog.width) / 2 + 4),
                              (screen.height - dialog.height) / 2};
    case PlaceTopLeft:
        return PlacementPoint{0, 0};
    case PlaceTopRight:
        return PlacementPoint{rightX, 0};
    case PlaceBottomLeft:
        return PlacementPoint{0, bottomY};
    case PlaceBottomRight:
        return PlacementPoint{rightX, bottomY};
    // The two cursor kinds and any number outside the enum end here.
    default:
        return std::nullopt;
    }
}

} // namespace

int16_t DialogPlacement() {
    return g_placementKind;
}

void SetDialogPlacement(int16_t kind) {
    g_placementKind = kind;
}

void LoadDialogPlacementSetting() {
    const std::string text =
        platform::ProfileGetText("Condition", "MoveWindow", "", PlacementSettingBytes);
    if (!text.empty()) {
        g_placementKind = static_cast<int16_t>(platform::TextToInt(text));
    }
}

std::optional<PlacementPoint> ComputeDialogPlacement(int16_t kind, int mode,
                                                     const DialogGeometry& dialog,
                                                     const ScreenGeometry& screen) {
    if (mode != PlacementWithoutCursor) {
        if (kind == PlaceUnderCursor) {
            return UnderCursor(dialog, screen);
        }
        if (kind == PlaceUnderCursorOnScreen) {
            const std::optional<PlacementPoint> at = UnderCursor(dialog, screen);
            return at ? std::optional(KeptOnScreen(*at, dialog, screen)) : std::nullopt;
        }
        return FixedPlacement(kind, dialog, screen);
    }
    // Cursor kinds find no fixed place, so the fallback applies and this mode always returns a
    // position.
    const std::optional<PlacementPoint> at = FixedPlacement(kind, dialog, screen);
    return at ? at : PlacementPoint{-1, -1};
}

} // namespace input
