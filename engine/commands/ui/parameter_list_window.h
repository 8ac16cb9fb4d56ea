#pragma once
// The window of the parameter list (dialog 861) over its row model (parameter_list_model.h): the
// list-mode radios 1008 and 1009, the grid 1148 and its cell editor 105, OK and Cancel. An edit
// starts with a double click, Enter or a typed character on the grid, or with the input method
// composing; Enter, Up and Down end it (Enter moving on to the next cell), Escape cancels it, and
// Delete puts a cell back to standard. Enter and Escape never close the window.

#include <QDialog>

#include "engine/commands/parameter_list_model.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace commands {

class ParameterListWindow : public QDialog {
public:
    ParameterListWindow(ParameterListModel& model, QWidget* parent);

    QTableWidget* Grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class EditMode { None, Key, InputMethod };

    void Fill();
    void ShowRow(int row);
    GridCell Current() const;
    void StartEdit(const QString& text, EditMode mode);
    // Ends the edit with the editor's text; Enter moves the current cell on.
    void FinishEdit(int key);
    void CancelEdit();
    void HideEditor();
    bool GridKey(QKeyEvent* key);
    bool EditorKey(QKeyEvent* key);
    void PlaceEditor();
    // A sixth of the grid's width less its margin for the value columns and half that for
    // column 0; rows at least 1.2 times the header's height.
    void SizeColumns();

    ParameterListModel& m_model;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_editor = nullptr;
    QPushButton* m_ok = nullptr;
    EditMode m_editMode = EditMode::None;
};

} // namespace commands
