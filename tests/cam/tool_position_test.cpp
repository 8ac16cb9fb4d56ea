/*
 * Tests reading a tool position from two kinds of device, choosing the device from the profile,
 * and taking device libraries from a settings file. The table test runs ReadToolPosition against
 * the in-process fakes and compares result, message, coordinates and the exact order of the device
 * calls. The DeviceLibraryTest cases run the same function through shared objects instead: files
 * in a temporary folder, named by environment variables, give the simulated device its answers and
 * bring back its call log.
 */
#include "cam/tool_position.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cam/cam_texts.h"
#include "platform/profile.h"
#include "tests/cam/scoped_profile.h"
#include "tests/cam/tool_position_fakes.h"
#include "tests/support/test_paths.h"

namespace cam {
namespace {

namespace fs = std::filesystem;

// One read: the answers are changed by the function, then the outcome is compared. For a row with
// a message id the coordinates are not compared.
struct ReadCase {
    const char* what;
    int32_t device;
    std::function<void(FakeDeviceAnswers&)> answers;
    int result;
    int messageId; // 0: the position text
    double x;
    double y;
    std::vector<std::string> calls;
};

TEST(ReadToolPosition, EachDeviceAnswerGivesItsMessageAndCalls) {
    // Devices answer in hundredths, so 1234 reads as 12.34. An eye that answers 2 to Initialize is
    // not finalized, while one that fails later is. In the same way an SDK that did not open is
    // only unloaded, and one that opened is closed before the unload on each way out.
    const ReadCase cases[] = {
        {"vkt reads",
         VktDevice,
         [](FakeDeviceAnswers& a) { a.x = 1234, a.y = -500; },
         1,
         0,
         12.34,
         -5.0,
         {"Initialize Varnel VKT-710", "GetPosition", "Finalize"}},
        {"vkt not initialised",
         VktDevice,
         [](FakeDeviceAnswers& a) { a.initialize = 2; },
         0,
         VktInitFailedText,
         0,
         0,
         {"Initialize Varnel VKT-710"}},
        {"vkt initialise answers other than 2",
         VktDevice,
         [](FakeDeviceAnswers& a) { a.initialize = 0; },
         1,
         0,
         0,
         0,
         {"Initialize Varnel VKT-710", "GetPosition", "Finalize"}},
        {"vkt position fails",
         VktDevice,
         [](FakeDeviceAnswers& a) { a.position = 0; },
         0,
         PositionFailedText,
         0,
         0,
         {"Initialize Varnel VKT-710", "GetPosition", "Finalize"}},
        {"tlq reads from its origin",
         TlqDevice,
         [](FakeDeviceAnswers& a) {
             // The origin is subtracted before scaling: (1234 - 1000) / 100 = 2.34 and (-500 -
             // 100) / 100 = -6.
             a.x = 1234, a.y = -500;
             a.originX = 1000, a.originY = 100;
         },
         1,
         0,
         2.34,
         -6.0,
         {"Load", "Open Varnel TLQ-220", "GetOrigin", "GetToolPosition", "Close", "Unload"}},
        {"tlq not opened",
         TlqDevice,
         [](FakeDeviceAnswers& a) { a.open = 0; },
         0,
         TlqOpenFailedText,
         0,
         0,
         {"Load", "Open Varnel TLQ-220", "Unload"}},
        {"tlq origin fails",
         TlqDevice,
         [](FakeDeviceAnswers& a) { a.origin = 0; },
         0,
         OriginFailedText,
         0,
         0,
         {"Load", "Open Varnel TLQ-220", "GetOrigin", "Close", "Unload"}},
        {"tlq position fails",
         TlqDevice,
         [](FakeDeviceAnswers& a) { a.position = 0; },
         0,
         PositionFailedText,
         0,
         0,
         {"Load", "Open Varnel TLQ-220", "GetOrigin", "GetToolPosition", "Close", "Unload"}},
        {"tlq at the ends of the range",
         TlqDevice,
         [](FakeDeviceAnswers& a) {
             // The difference is 4294967295, too large for 32 signed bits, so the subtraction has
             // to be done in a wider type; divided by 100 it gives 42949672.95.
             a.x = INT32_MAX;
             a.originX = INT32_MIN;
         },
         1,
         0,
         42949672.95,
         0,
         {"Load", "Open Varnel TLQ-220", "GetOrigin", "GetToolPosition", "Close", "Unload"}},
    };
    for (const ReadCase& c : cases) {
        // New devices for each row, so that the log holds the calls of this read alone.
        FakeDevices devices;
        c.answers(devices.m_answers);
        double x = 0;
        double y = 0;
        // A text no row expects, so a message that was never written fails the comparison.
        std::string message = "before";
        EXPECT_EQ(ReadToolPosition(x, y, message, c.device, devices), c.result) << c.what;
        EXPECT_EQ(devices.m_calls, c.calls) << c.what;
        if (c.messageId != 0) {
            EXPECT_EQ(message, CamText(c.messageId)) << c.what;
            continue;
        }
        EXPECT_DOUBLE_EQ(x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(y, c.y) << c.what;
        // Both sides come from the same formatting function, so this shows which values went into
        // the text, not how they look; the next test fixes the look.
        EXPECT_EQ(message, FormatCamText(PositionReadText, c.x, c.y)) << c.what;
    }
}

TEST(ReadToolPosition, TheOriginDifferenceIsShownWithThreeDecimals) {
    FakeDevices devices;
    devices.m_answers = {.x = 1234, .y = -500, .originX = 1000, .originY = 100};
    double x = 0;
    double y = 0;
    std::string message;
    ASSERT_EQ(ReadToolPosition(x, y, message, TlqDevice, devices), 1);
    EXPECT_EQ(message, "<< 座標値 X: 2.340  Y: -6.000 >>");
}

TEST(ReadToolPosition, AnUnknownDeviceReadsNothingAndKeepsTheMessage) {
    // Numbers on both sides of the known devices. The caller's message stays as it was, unlike
    // after the failures above, which replace it.
    for (int32_t device : {-1, 2, 7}) {
        FakeDevices devices;
        double x = 5;
        double y = 6;
        std::string message = "kept";
        EXPECT_EQ(ReadToolPosition(x, y, message, device, devices), 0);
        EXPECT_EQ(message, "kept");
        EXPECT_EQ(x, 5);
        EXPECT_TRUE(devices.m_calls.empty());
    }
}

TEST(SelectedToolDevice, SelectNoIsClampedAndAnEmptyOneFollowsTheModelName) {
    // A SelectNo with text wins over the model name: "0" gives VktDevice although the name says
    // TLQ-220. Numbers outside the range go to the nearest end, 7 to TlqDevice and -3 to
    // VktDevice. A missing and an empty SelectNo both leave the choice to the model name, which
    // counts with or without the maker's name in front, and with no name either the result is
    // VktDevice.
    const struct {
        const char* selectNo; // nullptr: missing
        const char* modelName;
        int32_t device;
    } cases[] = {
        {nullptr, nullptr, VktDevice}, {nullptr, "Varnel TLQ-220", TlqDevice},
        {"", "TLQ-220", TlqDevice},    {nullptr, "VKT-710A", VktDevice},
        {"7", nullptr, TlqDevice},     {"-3", "Varnel TLQ-220", VktDevice},
        {"1", nullptr, TlqDevice},     {"0", "Varnel TLQ-220", VktDevice},
        {"x", nullptr, VktDevice},
    };
    for (const auto& c : cases) {
        // One profile per row: a key left from an earlier row would no longer count as missing.
        ScopedProfile profile;
        if (c.selectNo != nullptr) {
            platform::ProfilePutText("OpenTable", "SelectNo", c.selectNo);
        }
        if (c.modelName != nullptr) {
            platform::ProfilePutText("OpenTable", "ModelName", c.modelName);
        }
        EXPECT_EQ(SelectedToolDevice(), c.device)
            << (c.selectNo ? c.selectNo : "-") << " " << (c.modelName ? c.modelName : "-");
    }
    ScopedProfile profile;
    ASSERT_TRUE(StoreSelectedToolDevice(TlqDevice));
    // The choice is stored as a number in text form under the key the rows above set.
    EXPECT_EQ(platform::ProfileGetText("OpenTable", "SelectNo", "", 16), "1");
}

// A folder with the administrator's file, the simulated device's answers and its call log.
class DeviceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in the string itself, so it needs a writable one, and the
        // folder's name is known only after the call.
        std::string folder = ::testing::TempDir() + "tool_device_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        ::setenv("CORVEX_SIMULATED_DEVICE", (m_folder / "device.txt").c_str(), 1);
        ::setenv("CORVEX_SIMULATED_DEVICE_LOG", (m_folder / "calls.txt").c_str(), 1);
    }
    // The variables belong to the whole process and would otherwise reach the tests that run
    // later.
    void TearDown() override {
        ::unsetenv("CORVEX_SIMULATED_DEVICE");
        ::unsetenv("CORVEX_SIMULATED_DEVICE_LOG");
        fs::remove_all(m_folder);
    }

    static fs::path Library(const char* name) {
        return fs::path(test_support::BinaryFolder()) / "tests/cam" / name;
    }
    static fs::path Simulated() { return Library("libsimulated_tool_device.so"); }

    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next step reads it.
    void WriteFile(const char* name, const std::string& text) {
        std::ofstream(m_folder / name) << text;
    }
    // Writes the settings file anew and reads it back, so each call replaces the paths of the one
    // before. An empty argument leaves its entry without a value.
    DeviceLibraryPaths Paths(const std::string& eye, const std::string& sdk) {
        WriteFile("programs.ini", "[DeviceLibraries]\nVKTEye=" + eye + "\nTLQ220SDK=" + sdk + "\n");
        return LoadDeviceLibraryPaths(m_folder / "programs.ini");
    }
    // A log that was never written gives an empty list, which is how a test sees that no entry
    // point was called.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        std::ifstream in(m_folder / "calls.txt");
        for (std::string line; std::getline(in, line);) {
            calls.push_back(line);
        }
        return calls;
    }

    fs::path m_folder;
};

TEST_F(DeviceLibraryTest, TheSimulatedLibraryAnswersThroughDlopen) {
    ASSERT_TRUE(fs::exists(Simulated())) << Simulated();
    // Each line names an entry point, then its answer, then the coordinates it gives, if it has
    // them.
    WriteFile("device.txt", "Initialize 1\nGetPosition 1 -250 7500\nOpen 1\n"
                            "GetOrigin 1 1000 100\nGetToolPosition 1 1234 -500\n");
    LibraryToolPositionDevices devices(Paths(Simulated().string(), Simulated().string()));
    double x = 0;
    double y = 0;
    std::string message;
    ASSERT_EQ(ReadToolPosition(x, y, message, TlqDevice, devices), 1);
    EXPECT_DOUBLE_EQ(x, 2.34);
    EXPECT_DOUBLE_EQ(y, -6.0);
    ASSERT_EQ(ReadToolPosition(x, y, message, VktDevice, devices), 1);
    EXPECT_DOUBLE_EQ(x, -2.5);
    EXPECT_DOUBLE_EQ(y, 75.0);
    EXPECT_EQ(message, FormatCamText(PositionReadText, -2.5, 75.0));
    // Both reads append to the same log, so the expected list follows the order of the reads
    // above: TLQ first, then VKT.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Open", "GetOrigin", "GetToolPosition", "Close",
                                                 "Initialize", "GetPosition", "Finalize"}));
}

TEST_F(DeviceLibraryTest, AMissingRelativeOrIncompleteLibraryFailsToStart) {
    // The device would answer with success, so the failures below can only come from the library
    // not being loaded.
    WriteFile("device.txt", "Initialize 1\nGetPosition 1 1 1\nOpen 1\n");
    const std::string incomplete = Library("libincomplete_tool_device.so").string();
    ASSERT_TRUE(fs::exists(incomplete)) << incomplete;
    // The bare name is a case of its own because dlopen looks up a name without a slash in the
    // system's library folders instead of taking it as a path.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"none installed", ""},
        {"missing file", (m_folder / "absent.so").string()},
        {"bare name", "libsimulated_tool_device.so"},
        {"relative path", "tests/cam/libsimulated_tool_device.so"},
        {"entries missing", incomplete},
    };
    for (const auto& c : cases) {
        LibraryToolPositionDevices devices(Paths(c.path, c.path));
        double x = 0;
        double y = 0;
        std::string message;
        EXPECT_EQ(ReadToolPosition(x, y, message, TlqDevice, devices), 0) << c.what;
        // A library that cannot be used gives the same message as a device that refuses to start.
        EXPECT_EQ(message, CamText(TlqOpenFailedText)) << c.what;
        EXPECT_EQ(ReadToolPosition(x, y, message, VktDevice, devices), 0) << c.what;
        EXPECT_EQ(message, CamText(VktInitFailedText)) << c.what;
    }
    // Nothing of an incomplete library is called.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceLibraryTest, OnlyAbsolutePathsOfTheAdministratorsFileAreTaken) {
    const DeviceLibraryPaths paths = Paths("/opt/vendor/libeye.so", "relative/libsdk.so");
    EXPECT_EQ(paths.positionEye, fs::path("/opt/vendor/libeye.so"));
    // A relative entry comes back empty while its neighbour is kept; a missing settings file gives
    // an empty path too, not an error.
    EXPECT_TRUE(paths.engraverSdk.empty());
    EXPECT_TRUE(LoadDeviceLibraryPaths(m_folder / "missing.ini").positionEye.empty());
}

} // namespace
} // namespace cam
