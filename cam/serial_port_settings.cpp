/*
 * Converts port settings to and from their comma-separated text and moves that text in and out of
 * the profile. Saving formats and writes under the full port name; loading reads that name, then
 * the older one, and parses what it finds over the caller's settings. The letter functions come in
 * pairs that must be changed together, and a value or text they do not know turns into a fixed
 * choice instead of an error.
 */
#include "cam/serial_port_settings.h"

#include <algorithm>

#include "platform/profile.h"
#include "platform/text_to_number.h"

namespace cam {
namespace {

constexpr size_t PortTextBytes = 256;

// A parity without a letter of its own, 1 for example, is written as "n" and so comes back as 0.
std::string_view ParityLetter(uint8_t parity) {
    switch (parity) {
    case 2:
        return "e";
    case 3:
        return "m";
    default:
        return "n";
    }
}

std::string_view StopBitsText(uint8_t stopBits) {
    switch (stopBits) {
    case 1:
        return "1.5";
    case 2:
        return "2";
    default:
        return "1";
    }
}

std::string_view FlowLetter(uint8_t flowControl) {
    switch (flowControl) {
    case 0:
        return "x";
    case 2:
        return "n";
    default:
        return "p";
    }
}

// The comparison is exact, so "E" or " e" counts as no parity.
uint8_t ParityFromText(std::string_view text) {
    return text == "e" ? 2 : text == "m" ? 3 : 0;
}

uint8_t StopBitsFromText(std::string_view text) {
    return text == "1.5" ? 1 : text == "2" ? 2 : 0;
}

// Unlike parity and stop bits, an unknown text gives 1 here, the same value as the default
// setting.
uint8_t FlowFromText(std::string_view text) {
    return text == "n" ? 2 : text == "x" ? 0 : 1;
}

void TakeBaudRate(std::string_view text, SerialPortSettings& settings) {
    const int32_t baud = platform::TextToInt(text);
    // A rate outside the list, such as 57600, leaves the earlier one in place.
    if (std::find(OfferedBaudRates.begin(), OfferedBaudRates.end(), baud) !=
        OfferedBaudRates.end()) {
        settings.baudRate = baud;
    }
}

// Earlier builds kept the settings file's keys clear of ":" and stored "COM1:" as "COM1"; a port
// without a text under its own name still finds one stored so.
std::string_view OlderPortKey(std::string_view portName) {
    // Removes every trailing colon; the result is still a view into the caller's text.
    while (!portName.empty() && portName.back() == ':') {
        portName.remove_suffix(1);
    }
    return portName;
}

} // namespace

// Rate 19200 with 7 data bits, parity 2, stop bits 2 and flow control 0 gives "19200,7,e,2,x".
std::string FormatSerialSettings(const SerialPortSettings& settings) {
    std::string text = std::to_string(settings.baudRate) + "," + std::to_string(settings.dataBits);
    for (std::string_view part : {ParityLetter(settings.parity), StopBitsText(settings.stopBits),
                                  FlowLetter(settings.flowControl)}) {
        text += ",";
        text += part;
    }
    return text;
}

void ParseSerialSettings(std::string_view text, SerialPortSettings& settings) {
    for (int part = 0; part < 5; ++part) {
        const size_t comma = text.find(',');
        // Without a further comma the count is npos, and the value is all the text that remains.
        const std::string_view value = text.substr(0, comma);
        switch (part) {
        case 0:
            TakeBaudRate(value, settings);
            break;
        case 1:
            // The C run time's atoi into an 8-bit field.
            settings.dataBits = static_cast<uint8_t>(platform::TextToInt(value));
            break;
        case 2:
            settings.parity = ParityFromText(value);
            break;
        case 3:
            settings.stopBits = StopBitsFromText(value);
            break;
        default:
            settings.flowControl = FlowFromText(value);
            break;
        }
        // Fields after the last part present keep what the caller put in them. A part that is
        // there but empty is still taken: an empty parity sets 0.
        if (comma == std::string_view::npos) {
            return;
        }
        text.remove_prefix(comma + 1);
    }
}

void LoadSerialSettings(std::string_view portName, SerialPortSettings& settings) {
    std::string text = platform::ProfileGetText(PortSettingsSection, portName, "", PortTextBytes);
    // The second lookup is skipped when the name has no colon, as it would ask for the same key
    // again.
    if (text.empty() && OlderPortKey(portName) != portName) {
        text = platform::ProfileGetText(PortSettingsSection, OlderPortKey(portName), "",
                                        PortTextBytes);
    }
    if (text.empty()) {
        // Overwrites all fields, whereas a short stored text leaves some of the caller's values
        // standing.
        settings = SerialPortSettings{};
        return;
    }
    ParseSerialSettings(text, settings);
}

bool SaveSerialSettings(std::string_view portName, const SerialPortSettings& settings) {
    // Only the full name is written; once it has a text, loading no longer consults an entry under
    // the older name.
    return platform::ProfilePutText(PortSettingsSection, portName, FormatSerialSettings(settings));
}

} // namespace cam
