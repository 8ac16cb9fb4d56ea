#pragma once
// The CAM output dialog (858) over its model: number fields with their spins, the end position
// list, file output, the output file, the machine and port, the estimate and the path lengths,
// and the buttons for time calculation, preview, file change and machine selection.

#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "cam/cam_output_dialog_model.h"

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace cam {

class CamOutputDialog : public QDialog {
    Q_OBJECT
public:
    // show puts a message before the user (the warnings of a machine, a refusal).
    using MessageShow = std::function<void(const std::string& text)>;

    CamOutputDialog(CamOutputDialogModel& model, MessageShow show, QWidget* parent = nullptr);

    // The control of an id of CamOutputControl; null for an id the dialog does not have.
    QWidget* Control(int id) const;

    void PressOk();
    void PressTimeCalculation();
    void PressPreview();
    void PressFileChange();
    void PressMachineSelection();

private:
    void AddNumberField(int id, double minimum, double maximum, double step, int decimals);
    void BuildButtons();
    void ToControls();
    void FromControls();
    void ShowTexts();
    void EnableFields();
    void ShowWarnings();
    // Keeps the dialog open on the field of the refusal, with its message when it has one.
    void Refuse();
    bool AskOverwrite();

    CamOutputDialogModel& m_model;
    MessageShow m_show;
    QFormLayout* m_form = nullptr;
    std::map<int, QWidget*> m_controls;
};

} // namespace cam
