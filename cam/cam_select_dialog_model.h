#pragma once
// The machine selection dialog and the serial port dialog without their windows. The selection
// picks a machine of the machine list and a port of a fixed list; a serial port's settings are
// edited as list positions and kept as text in section "Ports". No port is ever opened.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cam/cam_output_dialog_model.h"
#include "cam/serial_port_settings.h"

namespace cam {

// Controls of the two dialogs.
enum CamSelectControl : int {
    MachineList = 601,
    PortList = 602,
    PortSettingsButton = 225,
};
enum SerialPortControl : int {
    BaudRateList = 601,
    DataBitsList = 602,
    ParityList = 603,
    StopBitsList = 604,
    FlowControlList = 605,
};

// The ports offered, in their order; the second is string 26703.
std::vector<std::string> EnumOutputPorts();

// What button 225 does for the selected port.
enum class PortSettingsAction { None, PrinterList, SerialDialog };

// The printers of the local print service, opened in the desktop's browser for a port that is not
// serial; the address is fixed and never comes from a setting.
inline constexpr std::string_view PrinterListAddress = "http://localhost:631/printers/";

class CamSelectDialogModel {
public:
    // A serial port of the choice carries its settings after its first five characters: they
    // are saved for the port and the port is cut to its name.
    CamSelectDialogModel(const std::filesystem::path& machineFile, CamMachineChoice choice);

    const std::vector<std::string>& Machines() const { return m_machines; }
    const std::vector<std::string>& Ports() const { return m_ports; }
    // -1 when nothing is selected.
    int SelectedMachine() const { return m_machine; }
    int SelectedPort() const { return m_port; }
    void SelectMachine(int index) { m_machine = index; }
    void SelectPort(int index) { m_port = index; }

    std::string PortText() const;
    bool SettingsEnabled() const;
    PortSettingsAction SettingsAction() const;

    // OK: the machine index (1 when none is selected) with its model and the port; a serial
    // port gets its settings text appended, the work-file port sets the model's printer drivers.
    CamMachineChoice Accept() const;

private:
    std::vector<std::string> m_machines;
    std::vector<std::string> m_ports;
    int m_machine = -1;
    int m_port = 0;
};

// The list positions of serial settings in dialog 608; -1 selects nothing.
struct SerialPortPositions {
    int baudRate = 6;
    int dataBits = 4;
    int parity = 2;
    int stopBits = 0;
    int flowControl = 1;
};

class SerialPortDialogModel {
public:
    static SerialPortPositions ToPositions(const SerialPortSettings& settings);
    // A list without a selection (-1) keeps the field of base.
    static SerialPortSettings FromPositions(const SerialPortPositions& positions,
                                            SerialPortSettings base);
    // The items of each list in the order of SerialPortControl.
    static std::array<std::vector<std::string>, 5> ListTexts();
};

} // namespace cam
