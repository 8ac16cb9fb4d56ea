/*
 * Checks how the attribute presets travel between the profile and the process-wide preset object.
 * The fixture registers the preset settings with a registry, and the tests load and save every
 * module in the registry's own orders, as at program start and shut-down. Values pass from the
 * profile text into the presets on loading and back as formatted text on saving. A comma locale is
 * active in the profile tests, because a decimal comma would be mixed up with the comma between
 * fields.
 */
#include "engine/commands/attribute_presets.h"

#include <gtest/gtest.h>

#include "engine/settings/settings_registry.h"
#include "tests/platform/profile_test_fixture.h"
#include "tests/support/comma_locale.h"
#include "tests/support/run_python.h"

namespace commands {
namespace {

using settings::SettingsModule;

class AttributePresetTest : public platform::AttachedProfileTest {
protected:
    void SetUp() override {
        AttachedProfileTest::SetUp();
        // The presets outlive each test, so they are reset on both sides. The registry is a member
        // and is filled anew for every test.
        ProgramAttributePresets() = {};
        RegisterPresetSettings(m_registry);
    }
    void TearDown() override {
        ProgramAttributePresets() = {};
        AttachedProfileTest::TearDown();
    }

    void LoadAll() {
        for (SettingsModule module : settings::LoadAllOrder) {
            m_registry.Load(module);
        }
    }
    void SaveAll() {
        for (SettingsModule module : settings::SaveAllOrder) {
            m_registry.Save(module);
        }
    }

    settings::SettingsRegistry m_registry;
};

TEST_F(AttributePresetTest, AFreshProfileGetsTheDefaultsAtShutDown) {
    // A new object holds 10, and loading from a profile without the key changes it to the default,
    // written below as 7. The two numbers differ, so this shows that the load really ran.
    EXPECT_EQ(ProgramAttributePresets().vectorDivision, 10) << "before the settings are read";
    const test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    LoadAll();
    EXPECT_EQ(ProgramAttributePresets().vectorDivision, DefaultVectorDivision);
    EXPECT_EQ(ProgramAttributePresets().easyInputs[1], EasyInputPreset{});
    SaveAll();

    // The file is read by Python's configparser, a reader independent of the program's own. It
    // ignores case in keys but not in section names.
    const std::string script = R"(
import configparser, sys
profile = configparser.ConfigParser()
profile.read(sys.argv[1], encoding='utf-8')
for key in ('ArrowComment1', 'ArrowComment2', 'EasyInput4', 'CountUpInput4'):
    print(key, profile['Attribute'][key])
print('Division', profile['Vector']['Division'])
)";
    int status = 0;
    const std::string output = test_support::RunPython(script, m_file->Path().string(), status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "ArrowComment1 0.000000,3.000000,2.700000,0.300000\n"
                      "ArrowComment2 0.000000,3.000000,2.700000,0.300000\n"
                      "EasyInput4 0.000000,3.000000,2.700000,0.300000,0\n"
                      "CountUpInput4 0.000000,3.000000,2.700000,0.300000,0\n"
                      "Division 7\n");

    // The count is taken after the first save, so the second round has to find every text equal to
    // what is stored and leave the file alone.
    const size_t writes = m_file->WriteCount();
    LoadAll();
    SaveAll();
    EXPECT_EQ(m_file->WriteCount(), writes) << "unchanged texts are not written again";
}

TEST_F(AttributePresetTest, StoredPresetsAreReadFieldByField) {
    // The four texts cover different cases: signs and an exponent (4e1 reads as 40), too few
    // fields, a count with a fraction, and a plain whole number.
    ASSERT_TRUE(m_file->Set("Attribute", "ArrowComment2", "1.5,-2,4e1,0.25"));
    ASSERT_TRUE(m_file->Set("Attribute", "EasyInput4", "5,6"));
    ASSERT_TRUE(m_file->Set("Attribute", "CountUpInput4", "1,2,3,4,-7.9"));
    ASSERT_TRUE(m_file->Set("Vector", "Division", "12"));
    const test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    LoadAll();
    const AttributePresets& presets = ProgramAttributePresets();
    // ArrowComment1 was not stored, so the first entry keeps its defaults while the second is
    // read.
    EXPECT_EQ(presets.arrowComments[0], ArrowCommentPreset{});
    EXPECT_EQ(presets.arrowComments[1].values, (std::array<double, 4>{1.5, -2, 40, 0.25}));
    EXPECT_EQ(presets.easyInputs[0].values, (std::array<double, 4>{5, 6, 0, 0}))
        << "missing fields read as 0";
    EXPECT_EQ(presets.easyInputs[0].count, 0);
    EXPECT_EQ(presets.easyInputs[1].count, -7) << "the fifth field truncated";
    EXPECT_EQ(presets.vectorDivision, 12);

    // Only one value is changed, but the whole text is rewritten with six decimals. The short
    // "5,6" likewise comes back with all five fields.
    ProgramAttributePresets().arrowComments[1].values[0] = 2.5;
    SaveAll();
    EXPECT_EQ(m_file->Find("Attribute", "ArrowComment2"), "2.500000,-2.000000,40.000000,0.250000");
    EXPECT_EQ(m_file->Find("Attribute", "EasyInput4"), "5.000000,6.000000,0.000000,0.000000,0");
}

TEST(AttributePresets, TheCountIsHeldWithinItsRange) {
    // 1e20 does not fit into 32 bits, so the count stops at the nearest limit in either direction
    // instead of wrapping round.
    EXPECT_EQ(ParseEasyInputPreset("0,0,0,0,1e20").count, INT32_MAX);
    EXPECT_EQ(ParseEasyInputPreset("0,0,0,0,-1e20").count, INT32_MIN);
    EXPECT_EQ(ParseArrowCommentPreset("").values, DefaultPresetValues);
}

} // namespace
} // namespace commands
