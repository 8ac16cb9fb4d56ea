/*
 * Checks the coordinate readout from its settings to the finished text. The settings choose the
 * rows and the decimals, and the row builder turns cursor, origins and measurement texts into a
 * label and two padded columns, compared here character by character. The other tests cover the
 * polar angle, the window measures, the stored profile and the measurement texts. Profile and
 * listener are program-wide, so the tests that set them also take them away again.
 */
#include "engine/display/coordinate_readout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini_file.h"
#include "platform/profile.h"

namespace display {
namespace {

// Fresh settings have all five rows on, so each is switched off before the wanted ones go on.
// SetItemChecked can clear the last row too, which ToggleRow refuses.
ReadoutSettings OnlyRows(std::initializer_list<int> items, int16_t decimals = 3) {
    ReadoutSettings settings;
    for (const int item : ReadoutRowItems) {
        settings.SetItemChecked(item, false);
    }
    for (const int item : items) {
        settings.SetItemChecked(item, true);
    }
    settings.SetDecimals(decimals);
    return settings;
}

TEST(CoordinateReadout, AbsoluteRowIsRightAlignedWithAComma) {
    ReadoutSettings settings = OnlyRows({ReadoutAbsoluteItem});
    const auto rows = ReadoutRows(settings, {123.4567, -5, 0, 0, 0, 0}, "", "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "絶対座標");
    // The number is padded to nine characters more than its decimals, here 12 for three decimals;
    // the comma comes on top of that width.
    EXPECT_EQ(rows[0].first, "     123.457,");
    EXPECT_EQ(rows[0].second, "      -5.000");
}

TEST(CoordinateReadout, RowsAreRelativeToTheirOrigins) {
    ReadoutSettings settings;
    settings.SetDecimals(2);
    // Cursor (10, 20), relative origin (4, 16), base point (-1, 30). The polar row uses the
    // relative distance (6, 4): the root of 52 is 7.21, and the angle is 33.69 degrees.
    const ReadoutValues values{10, 20, 4, 16, -1, 30};
    const auto rows = ReadoutRows(settings, values, "L=5.000", "A=90");
    ASSERT_EQ(rows.size(), 5u);
    const struct {
        const char* label;
        const char* first;
        const char* second;
    } expected[] = {
        {"絶対座標", "      10.00,", "      20.00"},
        {"相対座標", "       6.00,", "       4.00"},
        {"基準座標", "      11.00,", "     -10.00"},
        {"極座標", "       7.21,", "      33.69"},
        {"計測値", "L=5.000", "A=90"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, expected[i].label);
        EXPECT_EQ(rows[i].first, expected[i].first);
        EXPECT_EQ(rows[i].second, expected[i].second);
    }
}

TEST(CoordinateReadout, LargeValuesGiveUpDecimals) {
    ReadoutSettings settings = OnlyRows({ReadoutAbsoluteItem}, 14);
    const auto rows = ReadoutRows(settings, {12.5, 0, 0, 0, 0, 0}, "", "");
    EXPECT_EQ(rows[0].first, "      12.5000000000000,");
    EXPECT_EQ(rows[0].first.size(), 23u); // width 22 and the comma
    // The result is the number of decimals to drop so that at most 15 digits remain: 1e11 has 12
    // digits before the point and keeps all 3 decimals, 1e12 has 13 and loses one.
    EXPECT_EQ(ReducedDecimals(3, {1e11, 0, 0, 0, 0, 0}), 0);
    EXPECT_EQ(ReducedDecimals(3, {1e12, 0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(ReducedDecimals(3, {0, 0, 0, 0, -1e20, 0}), 3); // never more than D
    EXPECT_EQ(ReducedDecimals(14, {0.5, 0, 0, 0, 0, 0}), 0);
}

TEST(CoordinateReadout, DecimalsAboveFourteenShowAsFourteen) {
    ReadoutSettings settings = OnlyRows({ReadoutAbsoluteItem}, 16);
    EXPECT_EQ(settings.ShownDecimals(), 14);
    EXPECT_EQ(settings.Decimals(), 14);
    settings.SetDecimals(-2);
    EXPECT_EQ(settings.ShownDecimals(), 0);
    // The input check takes 0 to 16 and cuts fractions, while the settings themselves stop at 14.
    EXPECT_EQ(AcceptReadoutDecimals(16), 16);
    EXPECT_EQ(AcceptReadoutDecimals(2.9), 2);
    EXPECT_EQ(AcceptReadoutDecimals(17), std::nullopt);
    EXPECT_EQ(AcceptReadoutDecimals(-1), std::nullopt);
}

TEST(CoordinateReadout, PolarAngleOnTheAxes) {
    // Angles are in degrees from 0 up to 360, and a zero distance gives 0. The dx of 1e-11 tilts
    // the angle by only about 2e-10 degrees, well inside the tolerance.
    const struct {
        double dx, dy, angle;
    } cases[] = {{0, 5, 90},   {0, -5, 270}, {0, 0, 0},     {5, 0, 0},
                 {-5, 0, 180}, {1, 1, 45},   {-1, -1, 225}, {1e-11, 3, 90}};
    for (const auto& c : cases) {
        EXPECT_NEAR(PolarAngle(c.dx, c.dy), c.angle, 1e-9) << c.dx << " " << c.dy;
    }
}

TEST(CoordinateReadout, TheLastShownRowStays) {
    ReadoutSettings settings = OnlyRows({ReadoutPolarItem});
    settings.ToggleRow(ReadoutPolarItem);
    EXPECT_TRUE(settings.IsItemChecked(ReadoutPolarItem));
    settings.ToggleRow(ReadoutBaseItem);
    EXPECT_EQ(settings.RowCount(), 2);
    settings.ToggleRow(ReadoutPolarItem);
    EXPECT_FALSE(settings.IsItemChecked(ReadoutPolarItem));
}

TEST(CoordinateReadout, SizeFollowsRowsAndDecimals) {
    const ReadoutSize size = ReadoutWindowSize(3, 2, 7, 16, 20);
    EXPECT_EQ(size.width, 17 * 2 * 7);
    EXPECT_EQ(size.height, 2 * 16 + 30);
    // 238 is the width found above, 17 * 2 * 7, so the second column ends 7 short of the right
    // edge, the same margin the labels have on the left.
    const ReadoutColumns columns = ReadoutColumnsFor(3, 7, 238);
    EXPECT_EQ(columns.labelLeft, 7);
    EXPECT_EQ(columns.firstRight, 7 * 21);
    EXPECT_EQ(columns.secondRight, 231);
}

TEST(CoordinateReadout, SettingsRoundTripThroughTheProfile) {
    const auto path = std::filesystem::temp_directory_path() / "coordinate_readout_test.ini";
    std::filesystem::remove(path);
    platform::IniFile file(path);
    platform::AttachProfile(&file);
    ReadoutSettings fresh;
    fresh.Load();
    EXPECT_EQ(fresh.RowCount(), 5); // a row is on unless it is stored "Off"
    EXPECT_EQ(fresh.Decimals(), 3);
    ReadoutSettings changed = OnlyRows({ReadoutRelativeItem, ReadoutMeasureItem}, 5);
    // Rows that are off must be written too: a row without an entry loads as on, and the count
    // below would be 5.
    changed.Save();
    ReadoutSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.RowCount(), 2);
    EXPECT_TRUE(loaded.IsItemChecked(ReadoutMeasureItem));
    EXPECT_EQ(loaded.Decimals(), 5);
    // The profile was given the address of a local, so it is detached before that object goes
    // away.
    platform::AttachProfile(nullptr);
    std::filesystem::remove(path);
}

TEST(CoordinateReadout, MeasurementTextsReachTheListener) {
    int calls = 0;
    SetCoordinateTextsListener([&calls] { ++calls; });
    SetCoordinateTexts("L=1", "A=2");
    SetCoordinateTextsListener({});
    // Without a listener the texts are still stored; only the call is left out, so the count stays
    // at 1.
    SetCoordinateTexts("L=3", "A=4");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(MeasureFirstText(), "L=3");
    EXPECT_EQ(MeasureSecondText(), "A=4");
}

} // namespace
} // namespace display
