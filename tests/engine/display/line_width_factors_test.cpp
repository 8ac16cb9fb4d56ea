/*
 * Checks the line width factors on their way between comma-separated text, the program-wide layer
 * and the profile. Parsing and formatting are tested directly; saving and loading need a profile
 * attached first and work on Layer().lineWidthFactors, so those tests reset the layer before they
 * end.
 */
#include "engine/display/line_width_factors.h"

#include "engine/display/display_layer.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace display;
namespace fs = std::filesystem;

namespace {

TEST(LineWidthFactors, ParsesTwelveNumbersAndZeroFillsMissingOnes) {
    EXPECT_EQ(ParseLineWidthFactors(DefaultLineWidthText),
              (LineWidthFactors{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Text after a number is ignored, an empty field counts as 0 but keeps its place, and a
    // thirteenth number is dropped.
    EXPECT_EQ(ParseLineWidthFactors("0.5, 2x,,3"),
              (LineWidthFactors{0.5, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ParseLineWidthFactors("1,2,3,4,5,6,7,8,9,10,11,12,13")[11], 12);
}

TEST(LineWidthFactors, FormatsTwoDecimalsWhateverTheLocale) {
    test_support::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    // As a binary double, 1.005 lies slightly below its decimal value and so rounds to 1.00. A
    // decimal comma from the locale would be mistaken for the separator.
    EXPECT_EQ(FormatLineWidthFactors({1.005, 0.25, 3, 0, 0, 0, 0, 0, 0, 0, 0, 12.5}),
              "1.00,0.25,3.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,12.50");
}

TEST(LineWidthFactors, SaveThenLoadGivesTheFactorsToTwoDecimals) {
    std::string folder = testing::TempDir() + "widths_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    platform::IniFile file(fs::path(folder) / "corvex.ini");
    file.Load();
    platform::AttachProfile(&file);
    Layer().lineWidthFactors = {0.333, 1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11.126};
    EXPECT_TRUE(SaveLineWidthFactors());
    // Clears the factors so that the values compared below can come from the file alone.
    Layer().lineWidthFactors = {};
    LoadLineWidthFactors();
    EXPECT_EQ(Layer().lineWidthFactors,
              (LineWidthFactors{0.33, 1.5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11.13}));
    // Detached before file goes out of scope, since the profile was given its address.
    platform::AttachProfile(nullptr);
    Layer() = DisplayLayer{};
    fs::remove_all(folder);
}

TEST(LineWidthFactors, LoadWithoutAStoredValueGivesTheDefault) {
    // With no profile attached, loading falls back to the default text.
    platform::AttachProfile(nullptr);
    LoadLineWidthFactors();
    EXPECT_EQ(Layer().lineWidthFactors[0], 1);
    EXPECT_EQ(Layer().lineWidthFactors[1], 1);
    EXPECT_EQ(Layer().lineWidthFactors[2], 0);
    Layer() = DisplayLayer{};
}

} // namespace
