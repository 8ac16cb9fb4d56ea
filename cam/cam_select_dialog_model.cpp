/*
 * Keeps the selections of the machine and serial port dialogs and translates them to and from the
 * stored choice. A serial port travels as one text, name and settings together: the constructor
 * splits it and saves the settings under the port's name, and Accept loads them again and appends
 * them. The serial dialog model maps settings to list positions and back, so its two conversions
 * and the item order in ListTexts must change together.
 */
#include "cam/cam_select_dialog_model.h"

#include <algorithm>

#include "cam/cam_job.h"
#include "cam/cam_texts.h"
#include "cam/custom_cam_model.h"
#include "cam/machine_file.h"

namespace cam {

namespace {

// A port name with its colon ("COM1:"): what stands before a serial port's settings.
constexpr size_t PortNameLength = 5;
// List position 0 stands for 4 data bits and position 4 for 8; both conversions and ListTexts rely
// on this offset.
constexpr int FirstDataBits = 4;
constexpr int LastDataBits = 8;

// "COM1:" followed by settings gives "COM1:"; a shorter text comes back whole. The result is a
// view into the argument and must not outlive it.
std::string_view PortName(std::string_view port) {
    return port.substr(0, std::min(port.size(), PortNameLength));
}

} // namespace

std::vector<std::string> EnumOutputPorts() {
    std::vector<std::string> ports = {std::string(WorkFilePortName),
                                      std::string(CamText(GenericPrinterPortText)),
                                      "LPT1:", "LPT2:", "LPT3:"};
    // Names up to "COM9:" have exactly the five characters that PortName cuts off.
    for (int i = 1; i <= 9; ++i) {
        ports.push_back("COM" + std::to_string(i) + ":");
    }
    return ports;
}

CamSelectDialogModel::CamSelectDialogModel(const std::filesystem::path& machineFile,
                                           CamMachineChoice choice)
    : m_machines(ListMachineModels(machineFile)), m_ports(EnumOutputPorts()) {
    if (choice.port.starts_with("COM")) {
        SerialPortSettings settings;
        // The stored settings are loaded first, so parsing the choice's text starts from them.
        LoadSerialSettings(PortName(choice.port), settings);
        ParseSerialSettings(std::string_view(choice.port).substr(PortName(choice.port).size()),
                            settings);
        SaveSerialSettings(PortName(choice.port), settings);
        // The cut comes last because the settings are read from the same text, and it is needed
        // because the search below matches whole names. The temporary string keeps the assignment
        // from reading the text it overwrites.
        choice.port = std::string(PortName(choice.port));
    }
    // Model numbers count from 1 and list indexes from 0: number 3 selects index 2, while 0 or a
    // number past the list's end selects nothing.
    const int machine = choice.modelNo - 1;
    m_machine = machine >= 0 && machine < static_cast<int>(m_machines.size()) ? machine : -1;
    const auto port = std::find(m_ports.begin(), m_ports.end(), choice.port);
    // A port that is not in the list falls back to the first entry, the work-file port.
    m_port = port == m_ports.end() ? 0 : static_cast<int>(port - m_ports.begin());
}

std::string CamSelectDialogModel::PortText() const {
    return m_port >= 0 && m_port < static_cast<int>(m_ports.size()) ? m_ports[m_port]
                                                                    : std::string();
}

bool CamSelectDialogModel::SettingsEnabled() const {
    const std::string port = PortText();
    return !port.starts_with("LPT") && port != WorkFilePortName;
}

PortSettingsAction CamSelectDialogModel::SettingsAction() const {
    if (!SettingsEnabled()) {
        return PortSettingsAction::None;
    }
    // Of the listed ports, only the generic printer port reaches the printer list, since
    // SettingsEnabled has already ruled out the LPT and work-file ports.
    return PortText().starts_with("COM") ? PortSettingsAction::SerialDialog
                                         : PortSettingsAction::PrinterList;
}

CamMachineChoice CamSelectDialogModel::Accept() const {
    CamMachineChoice choice;
    choice.modelNo = m_machine >= 0 ? m_machine + 1 : 1;
    const int model = choice.modelNo - 1;
    // With an empty machine list the number is still 1 and the model name stays empty.
    if (model < static_cast<int>(m_machines.size())) {
        choice.modelName = m_machines[model];
    }
    choice.port = PortText();
    if (choice.port.starts_with("COM")) {
        SerialPortSettings settings;
        // The port text is still the bare name here, the key the settings are stored under, so
        // they must be loaded before the text is appended. Reading them now also picks up what was
        // saved while the dialog was open.
        LoadSerialSettings(choice.port, settings);
        choice.port += FormatSerialSettings(settings);
    } else if (choice.port == WorkFilePortName) {
        SetModelPrinterDrivers(choice.modelName);
    }
    return choice;
}

SerialPortPositions SerialPortDialogModel::ToPositions(const SerialPortSettings& settings) {
    SerialPortPositions positions;
    const auto baud =
        std::find(OfferedBaudRates.begin(), OfferedBaudRates.end(), settings.baudRate);
    // A rate that is not offered shows as position 6.
    positions.baudRate =
        baud == OfferedBaudRates.end() ? 6 : static_cast<int>(baud - OfferedBaudRates.begin());
    const bool dataInList = settings.dataBits >= FirstDataBits && settings.dataBits <= LastDataBits;
    positions.dataBits = dataInList ? settings.dataBits - FirstDataBits : -1;
    // The list runs odd, even, none, so setting 3 becomes position 0, setting 2 becomes 1 and all
    // others become 2.
    positions.parity = settings.parity == 2 ? 1 : settings.parity == 3 ? 0 : 2;
    // Position and setting share their number: 0 is "1", 1 is "1.5" and 2 is "2" stop bits. Other
    // settings show as "1".
    positions.stopBits = settings.stopBits == 1 ? 1 : settings.stopBits == 2 ? 2 : 0;
    positions.flowControl = settings.flowControl <= 2 ? settings.flowControl : -1;
    return positions;
}

// Starts from base so that a field the lists cannot show is not lost: 9 data bits become position
// -1 in ToPositions, and -1 here leaves the 9 in place.
SerialPortSettings SerialPortDialogModel::FromPositions(const SerialPortPositions& positions,
                                                        SerialPortSettings base) {
    if (positions.baudRate >= 0) {
        // A position past the end of the rate table gives 9600 instead of reading beyond it.
        base.baudRate = positions.baudRate < static_cast<int>(OfferedBaudRates.size())
                            ? OfferedBaudRates[positions.baudRate]
                            : 9600;
    }
    if (positions.dataBits >= 0) {
        base.dataBits = static_cast<uint8_t>(positions.dataBits + FirstDataBits);
    }
    if (positions.parity >= 0) {
        base.parity = positions.parity == 0 ? 3 : positions.parity == 1 ? 2 : 0;
    }
    if (positions.stopBits >= 0) {
        base.stopBits = static_cast<uint8_t>(positions.stopBits == 1   ? 1
                                             : positions.stopBits == 2 ? 2
                                                                       : 0);
    }
    if (positions.flowControl >= 0) {
        base.flowControl = static_cast<uint8_t>(positions.flowControl);
    }
    return base;
}

// The item order defines what each position means to ToPositions and FromPositions; reordering a
// list here alone would store a different setting from the one picked.
std::array<std::vector<std::string>, 5> SerialPortDialogModel::ListTexts() {
    std::array<std::vector<std::string>, 5> lists;
    for (int32_t rate : OfferedBaudRates) {
        lists[0].push_back(std::to_string(rate));
    }
    for (int bits = FirstDataBits; bits <= LastDataBits; ++bits) {
        lists[1].push_back(std::to_string(bits));
    }
    lists[2] = {std::string(CamText(OddParityText)), std::string(CamText(EvenParityText)),
                std::string(CamText(NoneText))};
    lists[3] = {"1", "1.5", "2"};
    lists[4] = {"Xon/Xoff", std::string(CamText(HardwareFlowText)), std::string(CamText(NoneText))};
    return lists;
}

} // namespace cam
