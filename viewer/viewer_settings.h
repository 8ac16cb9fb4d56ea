#pragma once
// The viewer's display settings kept for the whole run: the twelve display line widths
// ([DispOut] "Width", every slot 0 until the user sets it) and the real-size width display
// ([Condition] "DispMode", on unless it says off). Read at start-up, written at shut-down, each
// only when its stored text differs.

#include <optional>
#include <string_view>

#include "engine/settings/shell_settings.h"

namespace viewer {

inline constexpr std::string_view ViewerDefaultWidthText = "0,0,0,0,0,0,0,0,0,0,0,0";

// Into the display layer's width factors and line-width display switch.
void ViewerLoadDisplaySettings();
// False when a write failed.
bool ViewerSaveDisplaySettings();

// The Condition switches as the viewer reads them at start-up, and the search area
// ([Condition] "SearchArea", 8.0 when empty).
struct ViewerConditionSwitches {
    settings::ConditionSettings condition;
    double searchArea = 8.0;
};
ViewerConditionSwitches& ViewerConditions();

// Start-up: the switches in their order with "Infomation" and its position, "FastDraw2", the
// layer names "1" to "128" (the viewer keeps no names of its own), the edit flags, "MoveWindow"
// and "SearchArea"; the scroll and drawing switches go where the views read them.
void ViewerLoadConditionSwitches();

struct WindowCorner {
    int left = 0;
    int top = 0;
};
// Shut-down, besides "DispMode" of the display settings: "Infomation" on with the readout
// window's corner while it exists, else off; written only when its text changed. False when
// the write failed.
bool ViewerSaveConditionSwitches(const std::optional<WindowCorner>& readoutWindow);

} // namespace viewer
