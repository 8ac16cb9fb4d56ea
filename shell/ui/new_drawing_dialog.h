#pragma once
// Dialog 842 "新規に作成" on screen: the machine combo, the sheet's width and height with their
// spin buttons, and the author's name. A machine fills and locks the size fields; OK keeps the
// dialog open with the field selected while a size is not a number above 0.

#include <QDialog>

#include "engine/commands/work_table.h"
#include "engine/files/new_drawing.h"

class QComboBox;
class QLineEdit;

namespace model {
class DrawingView;
}

namespace shell {

class NumberSpinButtonWidget;

class NewDrawingDialogWidget : public QDialog {
    Q_OBJECT
public:
    NewDrawingDialogWidget(files::NewDrawingDialogModel& model, QWidget* parent = nullptr);

    void accept() override;

private:
    void MachineChosen(int position);
    void ShowSize();

    files::NewDrawingDialogModel& m_model;
    QComboBox* m_machines = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    NumberSpinButtonWidget* m_widthSpin = nullptr;
    NumberSpinButtonWidget* m_heightSpin = nullptr;
    QLineEdit* m_author = nullptr;
};

// Runs the dialog for the work table over the main window, keeping the active view's drawing.
class QtNewDrawingDialog final : public commands::NewDrawingDialogRunner {
public:
    QtNewDrawingDialog(QWidget* parent, model::DrawingView* activeView)
        : m_parent(parent), m_activeView(activeView) {}
    bool Run(files::NewDrawingDialogModel& dialog) override;

private:
    QWidget* m_parent;
    model::DrawingView* m_activeView;
};

} // namespace shell
