/*
 * Checks how the DXF writer condition and the read options are put together from the attached
 * profile. The tests set keys through m_file and load afterwards, so what they expect depends on
 * which values were in the profile at the time of each load.
 */
#include "shell/exchange_settings.h"

#include <gtest/gtest.h>

#include "engine/commands/attribute_presets.h"
#include "engine/settings/shell_settings.h"
#include "tests/platform/profile_test_fixture.h"

namespace shell {
namespace {

using ExchangeSettingsTest = platform::AttachedProfileTest;

TEST_F(ExchangeSettingsTest, WriterConditionTakesTheProfileWithItsDefaultsAndBounds) {
    exchange::DxfR12Condition defaults = LoadDxfR12Condition();
    EXPECT_EQ(defaults.shxFont, "txt.shx");
    EXPECT_EQ(defaults.bigFont, "extfont.shx");
    EXPECT_EQ(defaults.textPosH, 0);

    ASSERT_TRUE(m_file->Set("Condition", "AutoCadShxFont", "romans.shx"));
    // NONE does not come back as a font name: the load gives extfont.shx, just as it does when the
    // key is absent.
    ASSERT_TRUE(m_file->Set("Condition", "AutoCadBigFont", "NONE"));
    ASSERT_TRUE(m_file->Set("Condition", "AutoCadTextPosH", "5"));
    ASSERT_TRUE(m_file->Set("Condition", "AutoCadTextPosZ", "9"));
    exchange::DxfR12Condition condition = LoadDxfR12Condition();
    EXPECT_EQ(condition.shxFont, "romans.shx");
    EXPECT_EQ(condition.bigFont, "extfont.shx");
    EXPECT_EQ(condition.textPosH, 5);
    EXPECT_EQ(condition.textPosZ, 0) << "an alignment past 8 counts as 0";
}

TEST_F(ExchangeSettingsTest, ReadOptionsJoinTheSaveOptionsTheProfileAndTheVectorDivision) {
    settings::SaveOptions save;
    save.dxfsave5 = 1;
    save.dxfsavemw = 1;
    ASSERT_TRUE(m_file->Set("Condition", "DXFInEUCOnly", "ON"));
    ASSERT_TRUE(m_file->Set("Vector", "Division", "12"));
    commands::LoadVectorDivision();
    // Changed only after LoadVectorDivision has run, so that 12 and 3 tell the loaded value from
    // the profile's.
    ASSERT_TRUE(m_file->Set("Vector", "Division", "3"));
    exchange::DxfReadOptions options = LoadDxfReadOptions(save);
    EXPECT_TRUE(options.compatMapping);
    EXPECT_FALSE(options.keepSingleByte);
    EXPECT_TRUE(options.pointVertices);
    EXPECT_TRUE(options.eucText);
    EXPECT_EQ(options.splineDivision, 12) << "the value loaded at start-up, not the profile's";
    // The presets outlive the test, so they are reset to keep the division of 12 from later tests.
    commands::ProgramAttributePresets() = {};
}

} // namespace
} // namespace shell
