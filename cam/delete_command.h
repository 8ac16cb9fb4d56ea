#pragma once
// The delete command (5000): every element a window touches is deleted at once, in one editing
// step that undo reverses. Machining-path elements are taken out of the path, which is then
// repaired so that it stays one continuous path.

namespace display {
class CursorCommandHost;
}

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace cam {

inline constexpr int DeleteCommandId = 5000;

struct DeleteCommandContext {
    input::CommandHost& routing;        // prompt bar, selection modes, zoom
    display::CursorCommandHost& marks; // the marked points
};

// One call with the running command's step and input event; the new step.
int DeleteCommand(const DeleteCommandContext& context);

void BindDeleteCommand(input::CommandTables& tables, const DeleteCommandContext& context);

} // namespace cam
