/*
 * Pins down the rules behind the file dialogs without opening a dialog: which types a filter
 * lists, what a typed memo name turns into, and when the memo button, the DXF options and the
 * preview icon are available. Most tests are tables or direct calls on pure functions. The last
 * one needs an attached profile, because it stores settings and then reads them back, both as raw
 * text and through the load functions.
 */
#include "engine/files/file_dialog_rules.h"

#include <gtest/gtest.h>

#include "tests/platform/profile_test_fixture.h"

namespace files {
namespace {

TEST(FileDialogRulesTest, FiltersListTheirTypesAndDefaultExtensions) {
    struct Case {
        std::optional<FileDialogFilter> (*build)();
        std::vector<std::pair<std::string, std::string>> entries;
        const char* defaultExtension;
    };
    const Case cases[] = {
        {BuildDocumentFilter, {{"標準データ (*.vkt)", "*.VKT"}}, "ZMN"},
        {BuildSaveFilter, {{"標準データ (*.vkt)", "*.VKT"}}, "VKT"},
        {BuildDxfFilter,
         {{"DXFﾌｧｲﾙ R14/LT98 (*.dxf)", "*.DXF"},
          {"DWGﾌｧｲﾙ LT2000 (*.dwg)", "*.DWG"},
          {"DWGﾌｧｲﾙ R14 (*.dwg)", "*.DWG"},
          {"DWGﾌｧｲﾙ R13 (*.dwg)", "*.DWG"}},
         "DWG"},
        {BuildImportFilter,
         {{"ｶﾞｰﾊﾞｰﾌｧｲﾙ (*.*)", "*.*"}, {"DXFﾌｧｲﾙ (*.dxf)", "*.DXF"}, {"NKL-1ファイル(*.*)", "*.*"}},
         "DXF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultExtension);
        const std::optional<FileDialogFilter> filter = c.build();
        // The filter is dereferenced right below, so an empty result has to end the test here.
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->defaultExtension, c.defaultExtension);
        // The loop indexes both lists with the same counter, so a different length must stop the
        // test before it. Order counts as well, since entries are compared position by position.
        ASSERT_EQ(filter->entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(filter->entries[i].description, c.entries[i].first);
            EXPECT_EQ(filter->entries[i].pattern, c.entries[i].second);
        }
    }
}

TEST(FileDialogRulesTest, MemoNameCheckTakesDrawingNamesAndRenamesByType) {
    struct Case {
        const char* path;
        int filterIndex;
        std::optional<std::string> shown;
    };
    // The result depends on name and type together: "/d/plan.dxf" becomes "/d/plan.ZMN" under type
    // 1 but is refused under type 3, while a .vkt name passes type 3 unchanged. A wildcard name
    // follows the same replacement under type 1 and is refused under type 3.
    const Case cases[] = {
        {"/d/plan.vkt", 3, "/d/plan.vkt"},
        {"/d/plan.ZMN", 1, "/d/plan.ZMN"},
        {"/d/plan.Vuz", 7, "/d/plan.Vuz"},
        {"/d/plan", 1, "/d/plan.ZMN"},
        {"/d/plan", 2, "/d/plan.VUZ"},
        {"/d/plan.dxf", 1, "/d/plan.ZMN"},
        {"/d/plan.dxf", 3, std::nullopt},
        {"/d/*.vkt", 1, "/d/*.ZMN"},
        {"/d/*.vkt", 3, std::nullopt},
        {"/d/", 1, std::nullopt},
        {"", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.filterIndex));
        EXPECT_EQ(CheckMemoName(c.path, c.filterIndex), c.shown);
    }
}

TEST(FileDialogRulesTest, MemoButtonFollowsTheTypeAndTheDefaultExtension) {
    OpenDialogOptions open;
    // This is the accepted combination. The three false calls below each change one argument of
    // it, so a failure points at one condition.
    EXPECT_TRUE(OpenDialogMemoEnabled(open, "ZMN", 1, 1));
    EXPECT_TRUE(OpenDialogMemoEnabled(open, "ZMN", 2, 1));
    EXPECT_FALSE(OpenDialogMemoEnabled(open, "ZMN", 3, 1));
    EXPECT_FALSE(OpenDialogMemoEnabled(open, "DXF", 1, 1));
    EXPECT_FALSE(OpenDialogMemoEnabled(open, "ZMN", 1, 4));
    open.memoEnabled = false;
    EXPECT_FALSE(OpenDialogMemoEnabled(open, "ZMN", 1, 1));

    EXPECT_TRUE(SaveDialogMemoEnabled("VKT", 1));
    EXPECT_FALSE(SaveDialogMemoEnabled("VKT", 3));
    EXPECT_FALSE(SaveDialogMemoEnabled("DWG", 1));
    EXPECT_FALSE(SaveDialogMemoEnabled("DXF", 1));

    EXPECT_TRUE(ReadDialogMemoEnabled("ZMN", 2));
    EXPECT_FALSE(ReadDialogMemoEnabled("DXF", 1));
    EXPECT_FALSE(ReadDialogMemoEnabled("BMP", 1));
}

TEST(FileDialogRulesTest, DxfOptionsAreEnabledOnlyForDxfAndDwgTypes) {
    // The description comes from the real filter, so changing the filter's text without the rule
    // that searches it fails here.
    EXPECT_TRUE(SaveDialogDxfOptionsEnabled(BuildDxfFilter()->entries[0].description));
    EXPECT_FALSE(SaveDialogDxfOptionsEnabled(BuildSaveFilter()->entries[0].description));
    EXPECT_TRUE(SaveDialogDxfOptionsEnabled("図面 (*.dwg)"));
    // The descriptions name their types in lower case; upper case does not count.
    EXPECT_FALSE(SaveDialogDxfOptionsEnabled("DXF"));
    EXPECT_EQ(DxfTextOptionOfIndex(2), 2);
    // Values outside the range are handled differently in the two directions: index 5 gives option
    // 0, while option 7 gives radio button 2.
    EXPECT_EQ(DxfTextOptionOfIndex(5), 0);
    EXPECT_EQ(DxfTextRadioIndex(7), 2);
    EXPECT_EQ(DxfTextRadioIndex(1), 1);
}

TEST(FileDialogRulesTest, PreviewShowsTheIconOfNativeDrawingsOnly) {
    EXPECT_TRUE(PreviewShowsDrawingIcon("/d/plan.vkt"));
    EXPECT_TRUE(PreviewShowsDrawingIcon("/d/plan.VKT"));
    EXPECT_FALSE(PreviewShowsDrawingIcon("/d/plan.vuz"));
    EXPECT_FALSE(PreviewShowsDrawingIcon("/d/plan"));
}

// The base fixture provides m_file, the profile in which the stored settings show up.
class DialogSettingsTest : public platform::AttachedProfileTest {};

TEST_F(DialogSettingsTest, RadioSettingsAreReadAndWrittenInTheConditionSection) {
    // Nothing has been stored yet, so these are the defaults: both switches off and text option 0.
    EXPECT_FALSE(LoadSaveDialogOptions().displayedDataOnly);
    EXPECT_EQ(LoadSaveDialogOptions().dxfTextOption, 0);
    EXPECT_FALSE(LoadReadDialogOptions().writeLayer);

    StoreDisplayedDataOnly(true);
    StoreDxfTextOption(2);
    StoreWriteLayer(true);
    // The raw entries are checked besides the reload, because a load and a store that shared a
    // wrong key would still agree with each other. Switches are kept as "On", the option as its
    // decimal digit.
    EXPECT_EQ(m_file->Find("Condition", "DataSaveLeya"), "On");
    EXPECT_EQ(m_file->Find("Condition", "DataSaveAutocadOP"), "2");
    EXPECT_EQ(m_file->Find("Condition", "DataSetWLeya"), "On");
    EXPECT_TRUE(LoadSaveDialogOptions().displayedDataOnly);
    EXPECT_EQ(LoadSaveDialogOptions().dxfTextOption, 2);
    EXPECT_TRUE(LoadReadDialogOptions().writeLayer);
}

} // namespace
} // namespace files
