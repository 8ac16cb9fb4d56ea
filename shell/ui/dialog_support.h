#pragma once
// The shared dialog machinery on screen: placing dialogs, running modal dialogs while keeping the
// active view's drawing, the message boxes, the calculator of numeric fields and the input method
// switches of text fields.

#include <QString>
#include <functional>
#include <string_view>

#include "engine/input/dialog_messages.h"
#include "engine/input/ui/dialog_placing.h"

class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;

namespace model {
class DrawingView;
}

namespace shell {

using input::PlaceDialog;

// Runs the dialog modally, saving the active view's context before and loading it after, since
// other views may paint while the dialog is up. Gives the dialog's result.
int RunModalDialog(QDialog& dialog, model::DrawingView* activeView);

// Message boxes on screen; boxes owned by the main window are shown over it.
class QtMessageBoxes final : public input::MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* mainWindow) : m_mainWindow(mainWindow) {}
    int Show(const input::MessageBoxRequest& request) override;

private:
    QWidget* m_mainWindow;
};

// Makes the field a numeric field with the calculator: a text ending in "=" becomes its result.
// onEvaluated runs after the field was rewritten.
void AttachFieldCalculator(QLineEdit* field, input::MessageBoxes& boxes,
                           std::function<void()> onEvaluated = {});

// A Shift-JIS text of the drawing or the profile as the screen shows it.
QString Cp932Text(std::string_view text);

// The input method of a text field (the IME for Japanese text): open for names, closed for
// numbers. Null fields are left alone.
void OpenIme(QWidget* field);
void CloseIme(QWidget* field);

// The check box decides whether its two fields take input; checking it puts the focus in the
// first.
void EnableFieldsFromCheckBox(QAbstractButton* checkBox, QWidget* first, QWidget* second);

} // namespace shell
