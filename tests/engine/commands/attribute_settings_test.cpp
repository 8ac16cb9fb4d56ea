/*
 * Checks how the attribute settings are loaded from an ini file, saved back and copied into the
 * drawing state. Each test gets its own temporary folder and profile file, while the settings and
 * the drawing state are process-wide and are reset around it. A test usually puts texts into the
 * profile, loads, looks at the global settings, then saves and compares the stored texts. The
 * file's write counter shows whether a save touched the disk, and a pair of callbacks shows when
 * the companion settings are loaded and saved.
 */
#include "engine/commands/attribute_settings.h"

#include "engine/model/drawing_state.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace commands;
namespace fs = std::filesystem;

namespace {

class AttributeSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and replaces them in place, so the name is built in a
        // string that can be changed and is kept only after the call succeeds.
        std::string folder = testing::TempDir() + "attribute_settings_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        GlobalAttributeSettings() = AttributeSettings{};
        model::ResetDrawingState();
        OpenProfile();
    }
    void TearDown() override {
        // The profile is attached as a bare pointer to m_file, so it is detached first, before the
        // folder is removed and the file object goes away.
        platform::AttachProfile(nullptr);
        GlobalAttributeSettings() = AttributeSettings{};
        model::ResetDrawingState();
        fs::remove_all(m_folder);
    }

    // Replaces the file object and reads the ini file from disk again, much like a new program
    // start. The write counter belongs to the object, so it begins again at 0. The new object has
    // to be attached after it is loaded.
    void OpenProfile() {
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
    }
    // Writes through the attached profile, so OpenProfile must have run first. The assertion ends
    // only this helper, and the calling test goes on.
    void Put(std::string_view section, std::string_view key, std::string_view text) {
        ASSERT_TRUE(platform::ProfilePutText(section, key, text));
    }
    std::optional<std::string> Stored(std::string_view section, std::string_view key) {
        return m_file->Find(section, key);
    }
    size_t Writes() const { return m_file->WriteCount(); }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
};

} // namespace

TEST_F(AttributeSettingsTest, FirstShutDownOfAnEmptyProfileWritesEveryKeyInItsFormat) {
    LoadAttributeSettings();
    SaveAttributeSettings();

    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    // The texts fix the format of each field: reals have six decimals, GattaiGosa has ten, and
    // whole numbers have none. The numbered keys are sampled at chosen places, mostly near the
    // ends of their ranges.
    const Case cases[] = {
        {"StepTable", "Step1", "0.100000"},
        {"StepTable", "Step8", "1.000000"},
        {"PichTable", "Pichtbl1", "3.000000"},
        {"PichTable", "Pichtbl7", "30.000000"},
        {"PichTable", "Pichtbls4", "60.000000"},
        {"PichTable", "Pichtbls29", "0.000000"},
        {"ArrowAttribute", "Attribute",
         "0.000000,3.000000,1.800000,0.300000,1,1.000000,0,2.500000,15.000000,2.000000,2,"
         "1.000000,0,3"},
        {"ArrowAttribute", "Attribute10", "0"},
        {"OtherAttribute", "ArrowAttribute", "0.600000,0.000000,10.000000"},
        {"OtherAttribute", "KousaAttribute", "0.600000,1,0"},
        {"OtherAttribute", "SiageAttribute", "1.500000,3.000000,0"},
        {"OtherAttribute", "KikaAttribute", "4.800000,1.000000"},
        {"OtherAttribute", "MenAttribute", "4.000000,0.800000"},
        {"OtherAttribute", "CenterAttribute", "2,2,0"},
        {"OtherAttribute", "CursorAttribute", "20,20,45.000000,135.000000"},
        {"OtherAttribute", "Attribute", "2.500000,3,0,0"},
        {"FindErrorArea", "Attribute", "0.001000"},
        {"OtherAttribute", "BunkatuParm", "0.007000"},
        {"OtherAttribute", "GattaiGosa", "0.0000100000"},
        {"OtherAttribute", "KumoParm", "2.000000,4.000000,1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stored(c.section, c.key), c.text) << c.section << "/" << c.key;
    }
    // The pitch and dash tables are numbered from 1 in the file, so entry 0 of each must never
    // appear there.
    EXPECT_FALSE(Stored("PichTable", "Pichtbl0"));
    EXPECT_FALSE(Stored("PichTable", "Pichtbls0"));
    EXPECT_EQ(Writes(), 1u) << "one shut-down is one write of the settings file";
}

TEST_F(AttributeSettingsTest, ASecondShutDownWithoutChangesWritesNothing) {
    LoadAttributeSettings();
    SaveAttributeSettings();
    // The count has to be taken now, because OpenProfile puts a new object with a counter of 0 in
    // its place.
    size_t writes = Writes();
    OpenProfile();
    // The settings are cleared so that the second load has to bring the values back from the file
    // and not from memory.
    GlobalAttributeSettings() = AttributeSettings{};
    LoadAttributeSettings();
    SaveAttributeSettings();
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(writes, 1u);
}

TEST_F(AttributeSettingsTest, StoredValuesAreReadAndRewrittenInTheirOwnFormat) {
    Put("StepTable", "Step1", "0.1");
    Put("StepTable", "Step3", "2.5");
    Put("PichTable", "Pichtbl2", "12");
    Put("PichTable", "Pichtbls29", "7.5");
    Put("OtherAttribute", "CursorAttribute", "10,0,30,30");
    // Opening again drops the object that took the texts, so the load below sees only what reached
    // the disk.
    OpenProfile();
    LoadAttributeSettings();

    const AttributeSettings& s = GlobalAttributeSettings();
    // The numbering differs between tables: Step1 is index 0 of the cursor steps, while Pichtbl2
    // is index 2 of the pitches.
    EXPECT_DOUBLE_EQ(s.cursorSteps[0], 0.1);
    EXPECT_DOUBLE_EQ(s.cursorSteps[2], 2.5);
    EXPECT_DOUBLE_EQ(s.lineTypePitches[2], 12.0);
    EXPECT_DOUBLE_EQ(s.dashPatterns[29], 7.5);
    EXPECT_EQ(s.cursorCross.firstLength, 10);
    EXPECT_EQ(s.cursorCross.secondLength, 0);
    EXPECT_DOUBLE_EQ(s.cursorCross.secondAngle, 30.0);

    SaveAttributeSettings();
    // Saving gives each value its fixed format even where the number is unchanged, so "0.1"
    // becomes "0.100000". In the cursor text the two lengths stay whole and only the angles get
    // decimals.
    EXPECT_EQ(Stored("StepTable", "Step1"), "0.100000");
    EXPECT_EQ(Stored("PichTable", "Pichtbl2"), "12.000000");
    EXPECT_EQ(Stored("OtherAttribute", "CursorAttribute"), "10,0,30.000000,30.000000");
}

TEST_F(AttributeSettingsTest, ConditionOffInAnyCaseWritesNothingNotEvenTheCompanion) {
    for (const char* off : {"OFF", "off", "Off"}) {
        Put("Condition", "Attribute", off);
        // Read after Put, so that a write made by Put itself is not counted against the save.
        size_t before = Writes();
        bool companionSaved = false;
        // The first callback runs on loading and the second on saving; null leaves one out. With
        // the condition off, the save must stop before it reaches the callback.
        SaveAttributeSettings({nullptr, [&] { companionSaved = true; }});
        EXPECT_EQ(Writes(), before) << off;
        EXPECT_FALSE(companionSaved) << off;
        EXPECT_FALSE(Stored("StepTable", "Step1")) << off;
    }
    // The same save with the condition on has to write and call the companion, which shows that
    // the condition alone held it back before.
    Put("Condition", "Attribute", "On");
    bool companionSaved = false;
    SaveAttributeSettings({nullptr, [&] { companionSaved = true; }});
    EXPECT_TRUE(companionSaved);
    EXPECT_EQ(Stored("StepTable", "Step1"), "0.100000");
}

TEST_F(AttributeSettingsTest, EllipseDivisionToleranceOutsideItsRangeFallsBack) {
    struct Case {
        const char* stored;
        double loaded;
    };
    // The upper limit 0.1 is itself outside the range, while 0.0999 is still inside. A negative
    // value falls back to 0.007. Text without a number reads as 0, which counts as inside, so it
    // is kept and does not fall back.
    const Case cases[] = {
        {"0.1", 0.007}, {"-0.01", 0.007}, {"0.05", 0.05}, {"abc", 0.0}, {"0.0999", 0.0999},
    };
    for (const Case& c : cases) {
        Put("OtherAttribute", "BunkatuParm", c.stored);
        // Reset for each case, so a fallback to 0.007 cannot be mistaken for a value left over
        // from the case before.
        GlobalAttributeSettings() = AttributeSettings{};
        LoadAttributeSettings();
        EXPECT_DOUBLE_EQ(GlobalAttributeSettings().ellipseDivisionTolerance, c.loaded) << c.stored;
    }
}

TEST_F(AttributeSettingsTest, FieldsAreReadByTheirWidthAndForm) {
    Put("ArrowAttribute", "Attribute10", "2.9");
    Put("OtherAttribute", "Attribute", "4.5,7,300");
    // 70000 does not fit into 16 bits and wraps to 70000 - 65536 = 4464, the number that is stored
    // again below. The third field is missing on purpose.
    Put("OtherAttribute", "CenterAttribute", "-3,70000");
    // A number is read as far as it goes, so "2.5mm" gives 2.5, while "x" has no number at its
    // start and gives 0.
    Put("OtherAttribute", "KikaAttribute", "x,2.5mm");
    // Set before loading, because the stored text has only three fields and the fourth must keep
    // what is already in memory.
    GlobalAttributeSettings().general.symbolPen = 9;
    LoadAttributeSettings();

    const AttributeSettings& s = GlobalAttributeSettings();
    EXPECT_EQ(s.dimension.arrowKind, 2) << "read as a real and truncated";
    EXPECT_DOUBLE_EQ(s.general.length, 4.5);
    EXPECT_EQ(s.general.pointMarkSize, 7);
    EXPECT_EQ(s.general.auxiliaryLayer, 300 & 0xFF) << "cut to its 8-bit field";
    EXPECT_EQ(s.general.symbolPen, 9) << "an absent fourth field keeps the value";
    EXPECT_EQ(s.centreLines.pen, -3);
    EXPECT_EQ(s.centreLines.lineType, static_cast<int16_t>(70000));
    EXPECT_EQ(s.centreLines.layer, 0) << "a missing field keeps its value";
    EXPECT_DOUBLE_EQ(s.geometricTolerance.height, 0.0) << "text without a number reads 0";
    EXPECT_DOUBLE_EQ(s.geometricTolerance.textRatio, 2.5);

    SaveAttributeSettings();
    EXPECT_EQ(Stored("ArrowAttribute", "Attribute10"), "2");
    // What is saved is the value after narrowing: 300 has become 300 - 256 = 44, and the pen 9
    // that was only in memory is now in the file.
    EXPECT_EQ(Stored("OtherAttribute", "Attribute"), "4.500000,7,44,9");
    EXPECT_EQ(Stored("OtherAttribute", "CenterAttribute"), "-3,4464,0");
}

TEST_F(AttributeSettingsTest, LoadingPublishesTheDrawingModelsCopies) {
    Put("StepTable", "Step1", "0.25");
    Put("PichTable", "Pichtbl5", "6");
    // The fields carry changed values so that each can be traced into the drawing's block: the
    // second, 4, goes to lengths[0], the seventh, 1, to words[0], the ninth, 20, to value, the
    // twelfth, 1.25, to lengths[6] and the thirteenth, 9, to numbers[2].
    Put("ArrowAttribute", "Attribute", "0,4,2,0.5,3,1.5,1,3,20,2.5,4,1.25,9,2");
    Put("OtherAttribute", "Attribute", "2,5,0,8");
    bool companionLoaded = false;
    LoadAttributeSettings({[&] { companionLoaded = true; }, nullptr});

    const model::DrawingState& state = model::GlobalDrawingState();
    EXPECT_TRUE(companionLoaded);
    EXPECT_DOUBLE_EQ(state.document.cursorStep, 0.25) << "the current step is Step1";
    EXPECT_DOUBLE_EQ(state.lineTypePitches[5], 6.0);
    // No key feeds entry 0 of the pitches, so it stays at 0.
    EXPECT_DOUBLE_EQ(state.lineTypePitches[0], 0.0);
    EXPECT_EQ(state.document.pointMarkSize, 5);
    const model::AttributeBlock& block = state.attributeDefaults;
    EXPECT_DOUBLE_EQ(block.lengths[0], 4.0);
    EXPECT_DOUBLE_EQ(block.lengths[6], 1.25);
    EXPECT_DOUBLE_EQ(block.lengths[9], 2.0);
    EXPECT_DOUBLE_EQ(block.value, 20.0);
    EXPECT_EQ(block.numbers[0], 3);
    EXPECT_EQ(block.numbers[2], 9);
    // This number comes from another key, the fourth field of the OtherAttribute text, so the
    // block is put together from more than one stored text.
    EXPECT_EQ(block.numbers[3], 8);
    EXPECT_EQ(block.words[0], 1);
}

TEST_F(AttributeSettingsTest, TextsFollowNoLocale) {
    // Under a locale with a decimal comma, reading by locale would stop "0.5" at the point and
    // give 0, and writing would put a comma inside a number. Both directions have to keep the
    // point.
    test_support::ScopedCommaLocale comma;
    ASSERT_TRUE(comma.Active());
    Put("StepTable", "Step2", "0.5");
    LoadAttributeSettings();
    EXPECT_DOUBLE_EQ(GlobalAttributeSettings().cursorSteps[1], 0.5);
    SaveAttributeSettings();
    EXPECT_EQ(Stored("StepTable", "Step2"), "0.500000");
    EXPECT_EQ(Stored("OtherAttribute", "GattaiGosa"), "0.0000100000");
}
