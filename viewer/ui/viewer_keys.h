#pragma once
// The toolkit's keys as the viewer's views take them.

#include <Qt>

#include "viewer/viewer_commands.h"

namespace viewer {

// keypad: the key came from the keypad (its arrows move by ten units).
ViewerKeyPress ViewerKeyPressOf(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace viewer
