#pragma once
// The viewer's display settings kept for the whole run: the twelve display line widths
// ([DispOut] "Width", every slot 0 until the user sets it) and the real-size width display
// ([Condition] "DispMode", on unless it says off). Read at start-up, written at shut-down, each
// only when its stored text differs.

#include <string_view>

namespace viewer {

inline constexpr std::string_view ViewerDefaultWidthText = "0,0,0,0,0,0,0,0,0,0,0,0";

// Into the display layer's width factors and line-width display switch.
void ViewerLoadDisplaySettings();
// False when a write failed.
bool ViewerSaveDisplaySettings();

} // namespace viewer
