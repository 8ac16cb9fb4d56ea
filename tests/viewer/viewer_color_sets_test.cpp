// The viewer's colour sets: the pen colour table at start-up and the set list the colour dialog
// opens on, for the profiles the sets can be left in.

#include "viewer/viewer_color_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/commands/color_scheme_dialog.h"
#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "viewer/viewer_draw_state.h"

namespace viewer {
namespace {

using commands::DisplayColors;
using platform::Rgb;
namespace fs = std::filesystem;

// "標準の配色" and "背景白の配色" in code page 932.
const std::string StandardName = "\x95W\x8f\x80\x82\xcc\x94z\x90\x46";
// The last byte, an ASCII F, is written as an escape because a plain F after \x90 is a hex digit
// and would be read as part of that escape.
const std::string WhiteName = "\x94w\x8ci\x94\x92\x82\xcc\x94z\x90\x46";

// The attached profile, the scheme to apply, the viewer state and the display pens are shared by
// the whole process. Each test therefore starts on an empty profile in a folder of its own, and
// TearDown puts the shared parts back.
class ViewerColorSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "viewer_colors_XXXXXX";
        // mkdtemp writes the final name over the X letters, so it needs a string it may change.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "lumora.ini");
        m_file->Load();
        // The profile is attached by pointer, so m_file has to stay alive until TearDown detaches
        // it.
        platform::AttachProfile(&*m_file);
        commands::SchemeToApply() = 0;
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        commands::SchemeToApply() = 0;
        ViewerState() = ViewerDrawState{};
        display::DeleteDisplayPens();
        fs::remove_all(m_folder);
    }
    // Set numbers count from 1 for the built-in sets, so set 1 is builtIns[0].
    const DisplayColors& Standard() const { return ViewerColorSets().builtIns[0].colors; }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
};

TEST_F(ViewerColorSetsTest, StartUpLoadsTheSelectedSetIntoThePenColourTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<std::pair<int, platform::Color>> expected; // colour index, colour
    };
    // Colours are read as whole triples after the name. In "short,1,2,3,4,5" the first triple
    // gives colour 0, the remaining 4,5 is no full triple, and colour 1 comes from set 1 as (0, 0,
    // 255).
    const Case cases[] = {
        {"no Color section",
         {},
         {{0, Rgb(0, 0, 0)}, {1, Rgb(0, 0, 255)}, {17, Rgb(128, 128, 128)}}},
        {"set 2 without its entry", {{"SelectCustom", "2"}}, {{0, Rgb(0, 0, 0)}}},
        {"set 2 stored",
         {{"SelectCustom", "2"}, {"Custom2", "white,255,255,255,1,2,3"}},
         {{0, Rgb(255, 255, 255)}, {1, Rgb(1, 2, 3)}, {2, Rgb(255, 0, 0)}}},
        {"a short text takes the rest from set 1",
         {{"Custom1", "short,1,2,3,4,5"}},
         {{0, Rgb(1, 2, 3)}, {1, Rgb(0, 0, 255)}, {14, Rgb(0, 0, 255)}}},
        {"the working colours",
         {{"SelectCustom", "0"}, {"Custom0", "BASE,7,7,7"}},
         {{0, Rgb(7, 7, 7)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer difference is the case's index, giving case0.ini, case1.ini and so on. A new
        // file per case keeps the keys of one case out of the next.
        m_file.emplace(m_folder / (std::string("case") + std::to_string(&c - cases) + ".ini"));
        platform::AttachProfile(&*m_file);
        for (const auto& [key, text] : c.keys) {
            ASSERT_TRUE(platform::ProfilePutText("Color", key, text));
        }
        // Cleared so that colours left by the previous case cannot satisfy this one.
        ViewerState().colors = {};
        ViewerApplySelectedColorSet();
        for (const auto& [index, color] : c.expected) {
            EXPECT_EQ(ViewerPenColor(index), color) << index;
        }
        // Applying a set also has to reach the display layer's screen colours.
        EXPECT_EQ(display::Layer().screenColors[0], ViewerPenColor(0));
    }
}

TEST_F(ViewerColorSetsTest, TheDialogListsTheTwoBuiltInSetsOfAFreshProfile) {
    commands::ColorSchemeDialog dialog(ViewerColorSets());
    EXPECT_EQ(dialog.SchemeNames(), (std::vector<std::string>{StandardName, WhiteName}));
    // The list leaves out set 0, so list index 0 is set 1, a built-in set that cannot be deleted.
    EXPECT_EQ(dialog.SelectedListIndex(), 0);
    EXPECT_FALSE(dialog.DeleteEnabled());
    EXPECT_EQ(dialog.PreviewBackground(), Rgb(0, 0, 0));
    // Fifteen parts are the background, twelve tools, the rapid move and the axes.
    ASSERT_EQ(dialog.Parts().size(), 15u);
    EXPECT_EQ(dialog.Parts()[0].text, "背景");
    EXPECT_EQ(dialog.Parts()[1].text, "ツール 1切削移動");
    EXPECT_EQ(dialog.Parts()[12].text, "ツール12切削移動");
    EXPECT_EQ(dialog.Parts()[13].text, "早送り移動");
    EXPECT_EQ(dialog.Parts()[14].text, "ＸＹＺ軸");
    for (int entry = 0; entry < 15; ++entry) {
        EXPECT_EQ(dialog.Parts()[static_cast<size_t>(entry)].slot, entry)
            << "tool k edits colour k";
    }
}

TEST_F(ViewerColorSetsTest, SetZeroWithoutSetOneBecomesTheStandardSet) {
    ASSERT_TRUE(platform::ProfilePutText("Color", "Custom0", "BASE,9,9,9"));
    commands::ColorSchemeDialog dialog(ViewerColorSets());
    // The stored 9,9,9 is dropped here because Custom1 is absent. Start-up treats the same
    // situation differently: the working colours case above keeps its stored 7,7,7.
    EXPECT_EQ(dialog.Schemes().Scheme(0).colors, Standard());
    EXPECT_EQ(dialog.Schemes().Scheme(2).colors[0], Rgb(255, 255, 255));
}

TEST_F(ViewerColorSetsTest, OnlySetsFromThreeOnCanBeDeleted) {
    commands::ColorSchemeDialog dialog(ViewerColorSets());
    // The three sets are the working set 0 and the two built-in ones, so the next one registered
    // gets number 3.
    EXPECT_EQ(dialog.Schemes().Count(), 3);
    commands::ColorSchemeList list = commands::ColorSchemeList::Load(ViewerColorSets());
    ASSERT_EQ(list.Register("mine", false).schemeNumber, 3);
    EXPECT_EQ(list.Register(WhiteName, true).outcome, commands::RegisterOutcome::Protected);
    EXPECT_FALSE(list.CanDelete(1));
    EXPECT_FALSE(list.CanDelete(2));
    EXPECT_TRUE(list.CanDelete(3));
    ASSERT_TRUE(list.Save());
    // Four sets are counted after the save, 0 to 3, and the newly registered one is the selected
    // one.
    EXPECT_EQ(m_file->Find("Color", "CustomNumber"), "4");
    EXPECT_EQ(m_file->Find("Color", "SelectCustom"), "3");

    commands::ColorSchemeDialog reopened(ViewerColorSets());
    // Set 3 stands at list index 2, since set 0 is not listed.
    EXPECT_EQ(reopened.SelectedListIndex(), 2);
    EXPECT_TRUE(reopened.DeleteEnabled());
}

TEST_F(ViewerColorSetsTest, OkPutsTheSetIntoThePenColourTable) {
    commands::ColorSchemeDialog dialog(ViewerColorSets());
    // The argument is a list index: 1 is set 2, which is builtIns[1] and is stored as SelectCustom
    // 2.
    dialog.ChooseScheme(1);
    dialog.Accept(ViewerApplyColorSet);
    EXPECT_EQ(ViewerState().colors, ViewerColorSets().builtIns[1].colors);
    EXPECT_EQ(display::Layer().screenColors[0], Rgb(255, 255, 255));
    EXPECT_EQ(m_file->Find("Color", "SelectCustom"), "2");
}

} // namespace
} // namespace viewer
