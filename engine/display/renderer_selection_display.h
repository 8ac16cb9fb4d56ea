#pragma once
// The display's side of the selection marks: highlights follow the "DispMode" switch of section
// "Condition", and marks are drawn and elements found by the element walk through the view
// transform of the current drawing state, whose world window a picking caller has narrowed.

namespace settings {
struct ConditionSettings;
}

namespace display {

// Installs the element walk as the drawing model's selection display; condition must outlive the
// installation.
void InstallRendererSelectionDisplay(const settings::ConditionSettings& condition);

} // namespace display
