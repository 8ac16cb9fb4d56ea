/*
 * Runs two modal dialogs, one for the machine and its port and one for the settings of a serial
 * port. Both fill their lists from a model and work with positions in those lists, not with the
 * texts shown. The Run functions open a dialog, and write its result to the caller's argument only
 * after OK. The settings button of the machine dialog leads to the printer list or to the serial
 * dialog, depending on the port. Serial settings are saved as soon as the serial dialog is
 * accepted, so cancelling the machine dialog afterwards does not undo them.
 */
#include "cam/ui/cam_select_dialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include "cam/cam_texts.h"
#include "platform/cp932.h"

namespace cam {

namespace {

// The length is passed on because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Ties both buttons to the dialog's accept and reject, which end exec with the result that the Run
// functions test. The box is returned so that a caller can reach its buttons.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

QString CamQText(int id) {
    return FromUtf8(CamText(id));
}

// The texts, the positions and the lists share one order: baud rate, data bits, parity, stop bits,
// flow control. A list's place in that order added to BaudRateList is its control id, so those ids
// must be consecutive. The settings are also kept in m_settings as the base for Settings.
SerialPortDialog::SerialPortDialog(const SerialPortSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(CamQText(SerialPortDialogCaption));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    const auto texts = SerialPortDialogModel::ListTexts();
    const SerialPortPositions positions = SerialPortDialogModel::ToPositions(settings);
    const std::array<int, 5> selected = {positions.baudRate, positions.dataBits, positions.parity,
                                         positions.stopBits, positions.flowControl};
    for (size_t i = 0; i < m_lists.size(); ++i) {
        m_lists[i] = new QListWidget(this);
        m_lists[i]->setObjectName(QString::number(BaudRateList + static_cast<int>(i)));
        for (const std::string& text : texts[i]) {
            m_lists[i]->addItem(FromUtf8(text));
        }
        m_lists[i]->setCurrentRow(selected[i]);
        row->addWidget(m_lists[i]);
    }
    // With the focus on OK, Enter accepts the settings as they were loaded.
    AddOkCancel(this, layout)->button(QDialogButtonBox::Ok)->setFocus();
}

// Turns a control id back into a place in m_lists: BaudRateList + 2 gives the third list, parity.
// An id below or beyond the five lists gives null.
QListWidget* SerialPortDialog::List(int control) const {
    const int index = control - BaudRateList;
    return index >= 0 && index < static_cast<int>(m_lists.size()) ? m_lists[index] : nullptr;
}

SerialPortSettings SerialPortDialog::Settings() const {
    auto position = [this](int control) {
        const QListWidget* list = List(control);
        // The current row can remain after its selection is taken off, so an empty selection is
        // passed as -1 and not as that row.
        return list->selectedItems().isEmpty() ? -1 : list->currentRow();
    };
    const SerialPortPositions positions{position(BaudRateList), position(DataBitsList),
                                        position(ParityList), position(StopBitsList),
                                        position(FlowControlList)};
    return SerialPortDialogModel::FromPositions(positions, m_settings);
}

int RunSerialPortDialog(QWidget* parent, SerialPortSettings& settings) {
    SerialPortDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return 1;
    }
    // Read while the dialog still exists, since Settings looks at its list widgets. After Cancel
    // the caller's settings are untouched.
    settings = dialog.Settings();
    return 0;
}

// Fills both lists and sets their selection before connecting them, so that the index changes of
// the setup are not passed to the model as choices. The model is addressed by index, so the items
// must keep the order of Machines and Ports.
CamSelectDialog::CamSelectDialog(const std::filesystem::path& machineFile,
                                 const CamMachineChoice& choice, QWidget* parent)
    : QDialog(parent), m_model(machineFile, choice) {
    setWindowTitle(CamQText(CamSelectDialogCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_machines = new QComboBox(this);
    m_machines->setObjectName(QString::number(MachineList));
    for (const std::string& machine : m_model.Machines()) {
        // The machine file's names are code page 932, as every text of that file.
        m_machines->addItem(FromUtf8(platform::Cp932ToUtf8Lossy(machine)));
    }
    m_machines->setCurrentIndex(m_model.SelectedMachine());
    form->addRow(m_machines);
    m_ports = new QComboBox(this);
    m_ports->setObjectName(QString::number(PortList));
    for (const std::string& port : m_model.Ports()) {
        m_ports->addItem(FromUtf8(port));
    }
    m_ports->setCurrentIndex(m_model.SelectedPort());
    m_settingsButton = new QPushButton(tr("..."), this);
    m_settingsButton->setObjectName(QString::number(PortSettingsButton));
    m_settingsButton->setEnabled(m_model.SettingsEnabled());
    form->addRow(m_ports, m_settingsButton);
    connect(m_machines, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model.SelectMachine(index); });
    // The port decides whether there is anything to set, so the button follows each change of it.
    connect(m_ports, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_model.SelectPort(index);
        m_settingsButton->setEnabled(m_model.SettingsEnabled());
    });
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { PressSettings(); });
    AddOkCancel(this, layout);
}

void CamSelectDialog::PressSettings() {
    switch (m_model.SettingsAction()) {
    case PortSettingsAction::PrinterList:
        // Hands the address to the desktop and returns without waiting for the window it opens.
        QDesktopServices::openUrl(QUrl(FromUtf8(PrinterListAddress)));
        break;
    case PortSettingsAction::SerialDialog: {
        // The port's text is the key for both loading and saving, and is taken once so that both
        // use the same one.
        const std::string port = m_model.PortText();
        SerialPortSettings settings;
        LoadSerialSettings(port, settings);
        if (RunSerialPortDialog(this, settings) == 0) {
            SaveSerialSettings(port, settings);
        }
        break;
    }
    case PortSettingsAction::None:
        break;
    }
}

int RunCamSelectDialog(QWidget* parent, const std::filesystem::path& machineFile,
                       CamMachineChoice& choice) {
    CamSelectDialog dialog(machineFile, choice, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return 1;
    }
    // The model's Accept runs only on this path; after Cancel it is not called and the caller's
    // choice stays as it was.
    choice = dialog.Model().Accept();
    return 0;
}

} // namespace cam
