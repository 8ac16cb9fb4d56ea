#pragma once
// The machine selection dialog (694) and the serial port dialog (608) over their models.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "cam/cam_select_dialog_model.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace cam {

class SerialPortDialog : public QDialog {
    Q_OBJECT
public:
    SerialPortDialog(const SerialPortSettings& settings, QWidget* parent = nullptr);

    // The list of a control of SerialPortControl.
    QListWidget* List(int control) const;
    // The settings of the selected positions over those the dialog opened with.
    SerialPortSettings Settings() const;

private:
    SerialPortSettings m_settings;
    std::array<QListWidget*, 5> m_lists{};
};

// 0 on OK, with the settings taken; 1 on Cancel.
int RunSerialPortDialog(QWidget* parent, SerialPortSettings& settings);

class CamSelectDialog : public QDialog {
    Q_OBJECT
public:
    CamSelectDialog(const std::filesystem::path& machineFile, const CamMachineChoice& choice,
                    QWidget* parent = nullptr);

    CamSelectDialogModel& Model() { return m_model; }
    QComboBox* Machines() const { return m_machines; }
    QComboBox* Ports() const { return m_ports; }
    QPushButton* SettingsButton() const { return m_settingsButton; }

private:
    void PressSettings();

    CamSelectDialogModel m_model;
    QComboBox* m_machines = nullptr;
    QComboBox* m_ports = nullptr;
    QPushButton* m_settingsButton = nullptr;
};

// 0 on OK, with the choice taken; 1 on Cancel.
int RunCamSelectDialog(QWidget* parent, const std::filesystem::path& machineFile,
                       CamMachineChoice& choice);

// The text of a CAM string id for a window.
QString CamQText(int id);

} // namespace cam
