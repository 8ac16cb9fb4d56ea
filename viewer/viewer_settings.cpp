/*
 * Carries the viewer's settings between the profile and the objects that the running viewer reads.
 * Loading fills the display layer, the one ViewerConditionSwitches object and the scroll and draw
 * state, so later changes to the profile are not seen until the load functions run again. Saving
 * goes the other way for the line widths, the width display switch and the readout window.
 */
#include "viewer/viewer_settings.h"

#include "engine/display/display_layer.h"
#include "engine/display/line_width_factors.h"
#include "engine/input/dialog_placement.h"
#include "platform/profile.h"
#include "platform/text_to_number.h"
#include "viewer/viewer_commands.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {

namespace {

constexpr size_t WidthTextSize = 256;
constexpr size_t ConditionTextSize = 80;
constexpr double DefaultSearchArea = 8.0;

} // namespace

void ViewerLoadDisplaySettings() {
    display::DisplayLayer& layer = display::Layer();
    layer.lineWidthFactors = display::ParseLineWidthFactors(
        platform::ProfileGetText("DispOut", "Width", ViewerDefaultWidthText, WidthTextSize));
    platform::ProfileGetNotOff(layer.lineWidthDisplay, "Condition", "DispMode");
}

bool ViewerSaveDisplaySettings() {
    const display::DisplayLayer& layer = display::Layer();
    const bool widths = platform::ProfilePutTextIfChanged(
        "DispOut", "Width", display::FormatLineWidthFactors(layer.lineWidthFactors));
    const bool mode = platform::ProfilePutOnOff(layer.lineWidthDisplay, "Condition", "DispMode");
    // Both writes have been tried by now, so a failed width write does not keep the mode from
    // being written.
    return widths && mode;
}

ViewerConditionSwitches& ViewerConditions() {
    static ViewerConditionSwitches switches;
    return switches;
}

void ViewerLoadConditionSwitches() {
    ViewerConditionSwitches& switches = ViewerConditions();
    settings::ConditionSettings& condition = switches.condition;
    settings::LoadConditionSettings(condition, nullptr);
    condition.layerNames = settings::DefaultLayerNames();
    input::LoadDialogPlacementSetting();
    const std::string area =
        platform::ProfileGetText("Condition", "SearchArea", "", ConditionTextSize);
    // Just an empty text gives the default of 8.0; other text is converted as it stands.
    switches.searchArea = area.empty() ? DefaultSearchArea : platform::TextToReal(area);
    ViewerScrollSettings() = {condition.autoScroll != 0, condition.dropScroll != 0};
    ViewerState().fastDraw2 = condition.fastDraw != 0;
    ViewerState().boxCharView = condition.boxCharView != 0;
}

bool ViewerSaveConditionSwitches(const std::optional<WindowCorner>& readoutWindow) {
    // A corner at 120, 45 gives ",120,45"; with no window the text stays empty.
    std::string position;
    if (readoutWindow) {
        position =
            "," + std::to_string(readoutWindow->left) + "," + std::to_string(readoutWindow->top);
    }
    return platform::ProfilePutOnOff(readoutWindow ? 1 : 0, "Condition", "Infomation", position);
}

} // namespace viewer
