#pragma once
// Serial port settings as the profile keeps them: one text per port in section "Ports", keyed by
// the port name with its colon ("COM1:"), in the form "9600,8,n,1,p" (baud rate, data
// bits, parity letter, stop bits, flow letter). No output opens a port; the texts are only kept.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cam {

inline constexpr std::string_view PortSettingsSection = "Ports";

inline constexpr std::array<int32_t, 13> OfferedBaudRates = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000};

struct SerialPortSettings {
    int32_t baudRate = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = 0;      // 0 none, 2 even, 3 the third choice (letter "m")
    uint8_t stopBits = 0;    // 0 one, 1 one and a half, 2 two
    uint8_t flowControl = 1; // 0 Xon/Xoff, 1 hardware, 2 none
};

std::string FormatSerialSettings(const SerialPortSettings& settings);
// Takes each comma-separated part that is present; a missing part, and a baud rate that is not
// offered, leaves its field as it was.
void ParseSerialSettings(std::string_view text, SerialPortSettings& settings);
// The stored text of the port parsed over settings; an empty or missing text gives the defaults.
// A port without a text of its own takes one stored under its name without the colon ("COM1"),
// as earlier builds wrote it.
void LoadSerialSettings(std::string_view portName, SerialPortSettings& settings);
bool SaveSerialSettings(std::string_view portName, const SerialPortSettings& settings);

} // namespace cam
