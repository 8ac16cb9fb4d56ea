#pragma once
// Two small inputs of the layer module that the shell uses: the question for the layer new
// elements go to, and the keys that close a window as its OK and Cancel buttons would.

#include <functional>

namespace commands {

// "書込みレイヤ入力" and its label "書込みレイヤ番号".
inline constexpr int WriteLayerCaptionText = 22347;
inline constexpr int WriteLayerLabelText = 22348;
constexpr int FirstWriteLayer = 1;
constexpr int LastWriteLayer = 128;

// Shows the one-number dialog pre-filled with value; false when the user cancelled it.
using LayerNumberQuestion = std::function<bool(double& value)>;

// Asks for the number (1 to 128) of the current layer, starting from the current one, until the
// answer lies in range; the layer becomes the answer truncated toward zero, minus 1. A cancel
// keeps the current layer. Works on the loaded drawing state.
void AskWriteLayer(const LayerNumberQuestion& ask);

// The commands of a window's buttons.
inline constexpr int OkButtonCommand = 1;
inline constexpr int CancelButtonCommand = 2;
inline constexpr int EnterKey = 13;
inline constexpr int EscapeKey = 27;

// Enter sends the window the OK command and Esc the Cancel command: 0 then; other keys send
// nothing and give 1.
int KeyToDialogCommand(const std::function<void(int commandId)>& sendCommand, int key);

} // namespace commands
