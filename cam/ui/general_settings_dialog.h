#pragma once
// Dialog 860 "設定" over its model: the CAM defaults with their spins, the end position with its
// X and Y, the screen background and tool diameter, the confirmation box, the snap targets and
// the snap search range.

#include <QDialog>
#include <functional>
#include <map>

#include "cam/general_settings.h"

class QFormLayout;
class QGroupBox;

namespace input {
class MessageBoxes;
}

namespace cam {

class GeneralSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // place moves the dialog where the placement setting puts it (may be empty); boxes shows the
    // data exchange's and the calculator's messages; store receives what OK saves.
    GeneralSettingsDialog(GeneralSettingsModel& model, input::MessageBoxes& boxes,
                          GeneralSettingsStore& store, std::function<void(QWidget*)> place,
                          QWidget* parent = nullptr);

    // The control of an id of the dialog; null for an id it does not have.
    QWidget* Control(int id) const;

    void PressOk();

private:
    QGroupBox* BuildCamGroup();
    QGroupBox* BuildDisplayGroup();
    QGroupBox* BuildOtherGroup();
    void BuildButtons();
    void AddNumberField(QFormLayout* form, int field, const char* label);
    QWidget* AddChoice(QWidget* box, int id, const char* label, bool radio);
    void ToControls();
    // The data exchange from the controls; false, with its message shown, for a field that does
    // not convert.
    bool FromControls();
    void EnableEndPosition();

    GeneralSettingsModel& m_model;
    input::MessageBoxes& m_boxes;
    GeneralSettingsStore& m_store;
    std::map<int, QWidget*> m_controls;
};

} // namespace cam
