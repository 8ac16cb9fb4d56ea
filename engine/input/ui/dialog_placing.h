#pragma once
// Dialogs on the screen where the user's placement setting ([Condition] "MoveWindow") puts them:
// the screen of the mouse cursor, the dialog's size with its window frame and where its OK button
// lies in that frame go into ComputeDialogPlacement.

class QWidget;

namespace input {

// Moves the dialog as the program's placement kind says; aim is the button that stands for OK
// (null: the dialog's default button).
void PlaceDialog(QWidget* dialog, int mode, QWidget* aim = nullptr);

} // namespace input
