#pragma once
// The window of the element parameter dialog (847) over its model (element_param_dialog.h): the
// coordinate group, the four machining values, the move group with its pad, the button
// "標準に戻す" that opens the reset dialog (854), OK and Cancel. OK closes the window only when
// the model accepts the input. Every edit, button and check box carries its dialog id as its
// object name ("edit110", "button1007", "radio1009", "check401").

#include <QDialog>
#include <functional>
#include <map>

#include "engine/commands/element_param_dialog.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

namespace commands {

class ElementParamWindow : public QDialog {
public:
    // askReset runs the reset dialog over the offer; empty: RunResetParamWindow.
    ElementParamWindow(CElementParamDialog& model, QWidget* parent,
                       std::function<bool(ResetParamChoice&)> askReset = {});

    void accept() override;

private:
    QWidget* BuildCoordinateGroup();
    QWidget* BuildValueRows();
    QWidget* BuildMoveGroup();
    QWidget* AddEdit(int editId);
    void AddPadButton(int buttonId, const QString& text, QWidget* row);
    // The controls follow the model's texts, labels and enabled states.
    void Refresh();
    void ResetToStandard();

    CElementParamDialog& m_model;
    std::function<bool(ResetParamChoice&)> m_askReset;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QWidget*> m_rows; // an edit with its spin
    std::array<QLabel*, 5> m_coordinateLabels{};
    std::map<int, QAbstractButton*> m_radios;
    std::vector<QWidget*> m_padControls;
    std::vector<QWidget*> m_rightwardControls;
    QWidget* m_moveGroup = nullptr;
};

// Dialog 854 "標準に戻す" over the choice: its four check boxes (401 to 404) enabled as offered;
// true on OK with the ticks in the choice.
bool RunResetParamWindow(QWidget* parent, ResetParamChoice& choice);

} // namespace commands
