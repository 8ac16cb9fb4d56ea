#include "viewer/viewer_settings.h"

#include "engine/display/display_layer.h"
#include "engine/display/line_width_factors.h"
#include "platform/profile.h"

namespace viewer {

namespace {

constexpr size_t WidthTextSize = 256;

}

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
    return widths && mode;
}

} // namespace viewer
