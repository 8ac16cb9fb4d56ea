// The viewer's display settings: defaults of a fresh profile and writes only of what changed.

#include "viewer/viewer_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "engine/display/display_layer.h"
#include "platform/ini_file.h"
#include "platform/profile.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;

// Gives each test its own profile file in a new temporary folder. The attached profile and the
// display layer's line widths are shared by the whole process, so TearDown detaches the one and
// restores the other.
class ViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "viewer_settings_XXXXXX";
        // mkdtemp replaces the six X characters in the string itself, so the folder's real name is
        // known only after this call.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "lumora.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
        m_saved = display::Layer().lineWidthFactors;
        m_savedMode = display::Layer().lineWidthDisplay;
    }
    void TearDown() override {
        // Detached first, because the profile points into m_file, which is destroyed with the
        // fixture.
        platform::AttachProfile(nullptr);
        display::Layer().lineWidthFactors = m_saved;
        display::Layer().lineWidthDisplay = m_savedMode;
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
    display::LineWidthFactors m_saved{};
    int16_t m_savedMode = 0;
};

TEST_F(ViewerSettingsTest, AFreshProfileGivesZeroWidthsAtRealSizeAndSavingUnchangedWritesNothing) {
    // Starts from values unlike the expected defaults, so the checks pass only if loading
    // overwrites them.
    display::Layer().lineWidthFactors.fill(5.0);
    display::Layer().lineWidthDisplay = 0;
    ViewerLoadDisplaySettings();
    for (double width : display::Layer().lineWidthFactors) {
        EXPECT_EQ(width, 0.0);
    }
    EXPECT_EQ(display::Layer().lineWidthDisplay, 1);

    ASSERT_TRUE(platform::ProfilePutText("DispOut", "Width",
                                         "0.00,0.00,0.00,0.00,0.00,0.00,"
                                         "0.00,0.00,0.00,0.00,0.00,0.00"));
    ASSERT_TRUE(platform::ProfilePutText("Condition", "DispMode", "On"));
    // Counted after the two puts above, so that only writes made by the save could raise it.
    const size_t writes = m_file->WriteCount();
    EXPECT_TRUE(ViewerSaveDisplaySettings());
    EXPECT_EQ(m_file->WriteCount(), writes);
}

TEST_F(ViewerSettingsTest, ChangedValuesAreWrittenAndReadBack) {
    ASSERT_TRUE(platform::ProfilePutText("Condition", "DispMode", "OFF"));
    ViewerLoadDisplaySettings();
    EXPECT_EQ(display::Layer().lineWidthDisplay, 0);
    // Stored with two decimals, so 0.3 becomes 0.30 in the text while the other eleven widths stay
    // 0.00.
    display::Layer().lineWidthFactors[0] = 0.3;
    display::Layer().lineWidthDisplay = 1;
    EXPECT_TRUE(ViewerSaveDisplaySettings());
    EXPECT_EQ(m_file->Find("DispOut", "Width").value_or(""),
              "0.30,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00");
    EXPECT_EQ(m_file->Find("Condition", "DispMode").value_or(""), "On");
    // Clears the widths in memory, so that the 0.3 read below can come only from the profile.
    display::Layer().lineWidthFactors.fill(0.0);
    ViewerLoadDisplaySettings();
    EXPECT_DOUBLE_EQ(display::Layer().lineWidthFactors[0], 0.3);
}

} // namespace
} // namespace viewer
