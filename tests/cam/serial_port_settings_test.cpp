/*
 * Checks the text form of the serial settings, such as "19200,7,e,2,x", in both directions, and
 * then its way through the profile. The format and parse cases are tables that need no profile.
 * The last test saves and loads through a temporary one, where the port name is the key.
 */
#include "cam/serial_port_settings.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"

namespace cam {
namespace {

// Takes the raw codes in the order of the text: baud rate, data bits, parity, stop bits, flow
// control.
SerialPortSettings Settings(int32_t baud, uint8_t data, uint8_t parity, uint8_t stop,
                            uint8_t flow) {
    return {baud, data, parity, stop, flow};
}

// Compares field by field so that a failure names the field, with the text to tell which case it
// was.
void ExpectSettings(const SerialPortSettings& s, const SerialPortSettings& expected,
                    const std::string& text) {
    EXPECT_EQ(s.baudRate, expected.baudRate) << text;
    EXPECT_EQ(s.dataBits, expected.dataBits) << text;
    EXPECT_EQ(s.parity, expected.parity) << text;
    EXPECT_EQ(s.stopBits, expected.stopBits) << text;
    EXPECT_EQ(s.flowControl, expected.flowControl) << text;
}

// Parity 0, 2 and 3 give n, e and m; stop bits 0, 1 and 2 give 1, 1.5 and 2; flow control 0, 1 and
// 2 give x, p and n. Codes outside the tables, as in the last case, are written as n, 1 and p.
TEST(SerialPortSettings, FormatWritesLettersForTheCodes) {
    const struct {
        SerialPortSettings settings;
        const char* text;
    } cases[] = {
        {SerialPortSettings{}, "9600,8,n,1,p"},
        {Settings(19200, 7, 2, 2, 0), "19200,7,e,2,x"},
        {Settings(110, 5, 3, 1, 2), "110,5,m,1.5,n"},
        {Settings(300, 8, 9, 7, 9), "300,8,n,1,p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSerialSettings(c.settings), c.text);
    }
}

// Every case starts from 4800,6,e,2,x, values unlike the defaults, so a part that was kept can be
// told from one that was reset. Missing parts and a baud rate that is not offered keep the start
// value. A part that is present but unknown is reset instead: "E,3,X" gives parity 0, stop bits 0
// and flow control 1.
TEST(SerialPortSettings, ParseTakesThePartsThatArePresent) {
    const SerialPortSettings start = Settings(4800, 6, 2, 2, 0);
    const struct {
        const char* text;
        SerialPortSettings expected;
    } cases[] = {
        {"19200,7,e,2,x", Settings(19200, 7, 2, 2, 0)},
        {"9600,8,m,1.5,n", Settings(9600, 8, 3, 1, 2)},
        {"57600,8,n,1,p", Settings(4800, 8, 0, 0, 1)}, // 57600 is not offered
        {"1200", Settings(1200, 6, 2, 2, 0)},
        {"", Settings(4800, 6, 2, 2, 0)},
        {"600,7", Settings(600, 7, 2, 2, 0)},
        {"600,7,E,3,X", Settings(600, 7, 0, 0, 1)},
        {"600,264,o,1", Settings(600, 8, 0, 0, 0)}, // the data bits keep their low eight bits
    };
    for (const auto& c : cases) {
        SerialPortSettings s = start;
        ParseSerialSettings(c.text, s);
        ExpectSettings(s, c.expected, c.text);
    }
}

TEST(SerialPortSettings, PortTextsLiveInThePortsSection) {
    ScopedProfile profile;
    ASSERT_TRUE(profile.Ready());
    // Filled with other values first, to show that loading a port without a stored text sets the
    // defaults. An empty text given to ParseSerialSettings leaves the settings alone.
    SerialPortSettings s = Settings(110, 5, 3, 1, 2);
    LoadSerialSettings("COM1:", s);
    ExpectSettings(s, SerialPortSettings{}, "empty");

    ASSERT_TRUE(SaveSerialSettings("COM2:", Settings(19200, 7, 2, 2, 0)));
    EXPECT_EQ(platform::ProfileGetText("Ports", "COM2:", "", 256), "19200,7,e,2,x");
    LoadSerialSettings("COM2:", s);
    ExpectSettings(s, Settings(19200, 7, 2, 2, 0), "COM2:");

    // A text an earlier build stored without the colon is still found, and the port's own key
    // wins once it is written.
    ASSERT_TRUE(platform::ProfilePutText("Ports", "COM3", "4800,8,n,1,n"));
    LoadSerialSettings("COM3:", s);
    ExpectSettings(s, Settings(4800, 8, 0, 0, 2), "COM3");
    ASSERT_TRUE(SaveSerialSettings("COM3:", Settings(9600, 8, 0, 0, 1)));
    LoadSerialSettings("COM3:", s);
    ExpectSettings(s, Settings(9600, 8, 0, 0, 1), "COM3:");
}

} // namespace
} // namespace cam
