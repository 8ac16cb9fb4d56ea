// The print presets in the profile, the preset dialog's logic and the width texts.

#include <gtest/gtest.h>

#include "print/print_preset.h"
#include "print/print_preset_dialog_model.h"
#include "print/width_text.h"
#include "tests/print/preset_profile_test.h"
#include "tests/support/comma_locale.h"

namespace print {
namespace {

using PrintPresetTest = PresetProfileTest;

// Saves print presets to a profile, loads them back and drives the dialog model that edits them.
// Presets are indexed from 0 in the calls but numbered from 1 in the profile, so index 2 is read
// back as number 3. The sample differs from the defaults in every field, which exposes a key that
// was not saved or loaded, and its widths have no more than the two decimals the profile keeps.
// The dialog model reads a preset when it is selected and writes it only when it is registered.
PrintPreset SamplePreset() {
    PrintPreset preset;
    preset.width = {0.25, 1.5, 0, 0.1, 2, 3, 4, 5, 6, 7, 8, 1000};
    preset.penno = {4, 1, 13, 2, 5, 6, 7, 8, 9, 10, 11, 12};
    preset.chkPen = {1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    preset.colourIndex = 0;
    preset.penByPen = 1;
    return preset;
}

TEST_F(PrintPresetTest, EveryKeyRoundTripsInItsStoredFormatWhateverTheLocale) {
    // The locale writes a comma as decimal separator, which would collide with the comma between
    // the list's values. The stored text must keep the point.
    test_support::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    ASSERT_TRUE(SavePreset(2, SamplePreset()));
    EXPECT_EQ(Stored(3, "Width"), "0.25,1.50,0.00,0.10,2.00,3.00,4.00,5.00,6.00,7.00,8.00,1000.00");
    EXPECT_EQ(Stored(3, "Penno"), "4,1,13,2,5,6,7,8,9,10,11,12");
    EXPECT_EQ(Stored(3, "ChkPen"), "1,0,1,0,1,1,1,1,1,1,1,0");
    EXPECT_EQ(Stored(3, "ChkColor"), "0");
    EXPECT_EQ(Stored(3, "ChkPenno"), "1");
    PrintPreset loaded;
    ASSERT_TRUE(LoadPreset(2, loaded));
    EXPECT_EQ(loaded, SamplePreset());
}

TEST_F(PrintPresetTest, APresetNeverRegisteredGivesTheDefaults) {
    // Starting from the sample shows that the load overwrites every field with its default instead
    // of leaving old values behind.
    PrintPreset loaded = SamplePreset();
    ASSERT_TRUE(LoadPreset(4, loaded));
    EXPECT_EQ(loaded, PrintPreset{});
    EXPECT_EQ(loaded.colourIndex, 1);
    EXPECT_EQ(loaded.penByPen, 0);
}

TEST_F(PrintPresetTest, ShortListsTakeTheDefaultsAndBadValuesReadAsZero) {
    // A value that is present but unreadable becomes 0, while a value missing at the end takes its
    // default. So "3,,abc" gives pens 3, 0, 0 and then 4 to 12.
    Store(1, "Width", "1.5,x,2");
    Store(1, "Penno", "3,,abc");
    Store(1, "ChkPen", "");
    // The two flags treat other numbers differently: a ChkColor of 2 reads as 0, a ChkPenno of 7
    // as 1.
    Store(1, "ChkColor", "2");
    Store(1, "ChkPenno", "7");
    PrintPreset loaded;
    ASSERT_TRUE(LoadPreset(0, loaded));
    EXPECT_EQ(loaded.width, (std::array<double, 12>{1.5, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(loaded.penno, (std::array<int16_t, 12>{3, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(loaded.chkPen, PrintPreset{}.chkPen);
    EXPECT_EQ(loaded.colourIndex, 0);
    EXPECT_EQ(loaded.penByPen, 1);
}

TEST_F(PrintPresetTest, IndexOutsideTheFivePresetsLoadsAndSavesNothing) {
    for (const int index : {-1, 5}) {
        PrintPreset preset = SamplePreset();
        EXPECT_FALSE(LoadPreset(index, preset));
        EXPECT_EQ(preset, SamplePreset());
        EXPECT_FALSE(SavePreset(index, preset));
    }
    // Indexes -1 and 5 would land on numbers 0 and 6, so these are the places where a missing
    // range check would leave a preset.
    EXPECT_FALSE(Stored(0, "Width").has_value());
    EXPECT_FALSE(Stored(6, "Width").has_value());
}

TEST_F(PrintPresetTest, SaveWithoutAProfileFails) {
    platform::AttachProfile(nullptr);
    EXPECT_FALSE(SavePreset(0, SamplePreset()));
}

TEST_F(PrintPresetTest, DialogOpensOnTheFirstPresetWithItsDefaults) {
    PrintPresetDialogModel model;
    // The model holds -1 until InitDialog loads a preset, so its preset is not usable before that
    // call.
    EXPECT_EQ(model.Preset().colourIndex, -1);
    const PresetControls shown = model.InitDialog();
    EXPECT_EQ(model.PresetIndex(), 0);
    EXPECT_EQ(shown.pens, (std::array<int, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    for (size_t n = 0; n < PresetPenCount; ++n) {
        EXPECT_EQ(shown.widths[n], "0.0");
        EXPECT_TRUE(shown.printed[n]);
    }
    // The default colourIndex is 1, and the colour control is its inverse, so it starts switched
    // off.
    EXPECT_FALSE(shown.colour);
    EXPECT_FALSE(shown.penByPen);
}

TEST_F(PrintPresetTest, StoredChkColorOneShowsMonochromeAndZeroColour) {
    Store(2, "ChkColor", "1");
    Store(3, "ChkColor", "0");
    PrintPresetDialogModel model;
    model.SetPresetIndex(1);
    EXPECT_FALSE(model.InitDialog().colour);
    EXPECT_TRUE(model.SelectPreset(2).colour);
}

TEST_F(PrintPresetTest, SwitchingPresetsDiscardsWhatWasNotRegistered) {
    PrintPresetDialogModel model;
    model.SetPresetIndex(1);
    const PresetControls original = model.InitDialog();
    PresetControls changed = original;
    changed.widths[0] = "2.5";
    changed.pens[0] = 7;
    changed.printed[5] = false;
    changed.colour = true;
    // The edited controls were never handed to the model, so leaving preset 1 and coming back has
    // to read the stored values again.
    model.SelectPreset(3);
    EXPECT_EQ(model.SelectPreset(1), original);

    ASSERT_TRUE(model.RegisterPreset(1, changed));
    model.SelectPreset(3);
    // Equality holds because the edited width is already in display form: 2.5 is stored with two
    // decimals and shown again as "2.5".
    EXPECT_EQ(model.SelectPreset(1), changed);
    EXPECT_EQ(Stored(2, "ChkColor"), "0");
}

TEST_F(PrintPresetTest, OkTakesTheControlsWithoutSavingThem) {
    PrintPresetDialogModel model;
    PresetControls changed = model.InitDialog();
    // Reading stops at the first character that does not belong to a number, so "1.25mm" gives
    // 1.25. Leading blanks are skipped, text without a number gives 0, and a negative width is
    // kept as it is.
    changed.widths = {"1.25mm", "abc", " 3", "", "0", "0", "0", "0", "0", "0", "0", "-1"};
    changed.printed[11] = false;
    changed.penByPen = true;
    model.Accept(changed);
    EXPECT_EQ(model.Preset().width,
              (std::array<double, 12>{1.25, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(model.Preset().chkPen[11], 0);
    EXPECT_EQ(model.Preset().colourIndex, 1);
    EXPECT_EQ(model.Preset().penByPen, 1);
    EXPECT_FALSE(Stored(1, "Width").has_value());
}

TEST(WidthText, KeepsTwoDecimalsAtMostAndOneAtLeast) {
    test_support::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    // The value is rounded to two decimals first, then a last zero is dropped: 2.999 becomes 3.00
    // and then "3.0", and 0.004 becomes 0.00 and then "0.0".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.0"},     {1.5, "1.5"},     {1, "1.0"},        {0.25, "0.25"},
        {0.1, "0.1"},   {2.999, "3.0"},   {1000, "1000.0"},  {12.3456, "12.35"},
        {-0.5, "-0.5"}, {10.05, "10.05"}, {100.10, "100.1"}, {0.004, "0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRealKeepOneDecimal(c.value), c.text) << c.value;
    }
}

} // namespace
} // namespace print
