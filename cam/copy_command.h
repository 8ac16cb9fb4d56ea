#pragma once
// The copy command (5010): a window chooses the elements, a base point takes them up, and every
// further click places one more copy, moved by the vector from the base point to the click, until
// another command is chosen. The selection follows the cursor between clicks. Copies of
// machining-path elements join the end of the machining path in their cut order.

#include "engine/commands/window_selection.h"

namespace input {
class CommandTables;
}

namespace cam {

inline constexpr int CopyCommandId = 5010;

// One call with the running command's step and input event; the new step.
int CopyCommand(const commands::PlacementCommandContext& context);

void BindCopyCommand(input::CommandTables& tables, const commands::PlacementCommandContext& context);

} // namespace cam
