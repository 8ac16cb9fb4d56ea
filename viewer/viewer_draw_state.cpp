/*
 * Holds the single ViewerDrawState, looks up its colours by index and hands them to the display
 * layer, whose pens are then deleted and made again.
 */
#include "viewer/viewer_draw_state.h"

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"

namespace viewer {

ViewerDrawState& ViewerState() {
    static ViewerDrawState state;
    return state;
}

platform::Color ViewerPenColor(int colorIndex) {
    if (colorIndex < 0 || colorIndex >= ViewerColorCount) {
        return platform::Black;
    }
    return ViewerState().colors[static_cast<size_t>(colorIndex)];
}

void ApplyViewerColors() {
    display::DisplayLayer& layer = display::Layer();
    // The layer takes fewer colours than the set holds, so its own count ends the loop.
    for (int i = 0; i < display::ColorIndexCount; ++i) {
        layer.screenColors[static_cast<size_t>(i)] = ViewerState().colors[static_cast<size_t>(i)];
    }
    display::DeleteDisplayPens();
    ViewerCreateDisplayPens();
}

void ViewerCreateDisplayPens() {
    display::CreateDisplayPens(std::array<double, 12>{});
}

} // namespace viewer
