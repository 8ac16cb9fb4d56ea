#pragma once
// Move (5040) and scale-rotate-move (5041): a window chooses the elements, a base point takes
// them up and a destination puts them down, in one editing step that undo reverses. The second
// command first asks for a scale factor and a rotation angle and scales and turns the selection
// about the base point. Machining-path elements move inside the path, which is then repaired so
// that it stays continuous.

#include <memory>

#include "engine/commands/window_selection.h"

namespace input {
class CommandTables;
}

namespace cam {

inline constexpr int MoveCommandId = 5040;
inline constexpr int ScaleRotateMoveCommandId = 5041;
// The labels of the scale and rotation dialog: "倍率" and "回転角".
inline constexpr int ScaleLabel = 22148;
inline constexpr int RotationLabel = 22147;

// The scale factor and rotation angle (degrees) of scale-rotate-move: program-wide, kept from one
// use to the next; the plain move sets them back to 1 and 0.
struct ScaleRotation {
    double scale = 1;
    double rotation = 0;
};

// One call of either command with the running command's step and input event; the new step.
int MoveScaleRotateCommand(const commands::PlacementCommandContext& context,
                           ScaleRotation& values);

// Binds both commands to one set of program-wide values.
void BindMoveCommands(input::CommandTables& tables, const commands::PlacementCommandContext& context,
                      std::shared_ptr<ScaleRotation> values = std::make_shared<ScaleRotation>());

} // namespace cam
