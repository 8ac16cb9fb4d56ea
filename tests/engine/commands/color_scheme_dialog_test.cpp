// The colour dialog's logic on the main program's schemes: opening on a fresh profile, picking,
// registering, deleting, the preview and OK and Cancel, with the settings file read back by
// Python's configparser.

#include "engine/commands/color_scheme_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/run_python.h"

using namespace commands;
using platform::Rgb;
namespace fs = std::filesystem;

namespace {

// "標準の配色" in code page 932.
constexpr std::string_view StandardSchemeName = "\x95W\x8f\x80\x82\xcc\x94z\x90\x46";

// Stands in for the user. The tests queue the answers beforehand, and each question is recorded so
// that a test can check what was asked and how often.
class FakePrompts : public ColorSchemePrompts {
public:
    std::optional<std::string> AskSchemeName(std::string_view proposed) override {
        // The proposal is recorded before the queue is looked at, so a cancelled question counts
        // as well.
        m_proposed.emplace_back(proposed);
        // An empty queue answers as Cancel. This is what ends a registration that asks again after
        // a refused or declined name.
        if (m_names.empty()) {
            return std::nullopt;
        }
        std::string name = m_names.front();
        m_names.pop_front();
        return name;
    }
    void ShowProtectedName(std::string_view name) override { m_protected.emplace_back(name); }
    bool AskOverwrite(std::string_view name) override {
        m_overwriteAsked.emplace_back(name);
        return m_overwrite;
    }
    bool AskDelete(std::string_view name) override {
        m_deleteAsked.emplace_back(name);
        return m_delete;
    }
    std::optional<platform::Color> ChooseColor(platform::Color initial,
                                               PaletteColors& custom) override {
        m_initial = initial;
        // Without a colour set, the chooser counts as cancelled and leaves the custom colours
        // alone.
        if (!m_color) {
            return std::nullopt;
        }
        // One custom colour is changed along with a successful pick, so that a test can see
        // whether the palette reaches the settings file.
        custom[0] = Rgb(9, 8, 7);
        return m_color;
    }

    std::deque<std::string> m_names;
    std::vector<std::string> m_proposed;
    std::vector<std::string> m_protected;
    std::vector<std::string> m_overwriteAsked;
    std::vector<std::string> m_deleteAsked;
    bool m_overwrite = false;
    bool m_delete = true;
    std::optional<platform::Color> m_color;
    platform::Color m_initial = 0;
};

class ColorSchemeDialogTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "color_dialog_XXXXXX";
        // mkdtemp replaces the XXXXXX in the string itself, so it needs the writable buffer, and
        // the final name can be copied to m_folder only afterwards.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_path = m_folder / "corvex.ini";
        m_file.emplace(m_path);
        m_file->Load();
        // The profile keeps pointing at m_file while the test runs. TearDown detaches it before
        // the fixture's members are destroyed.
        platform::AttachProfile(&*m_file);
        // The scheme to apply is shared by the whole process. It is reset before and after each
        // test so that one test's choice does not reach the next.
        SchemeToApply() = 0;
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        SchemeToApply() = 0;
        fs::remove_all(m_folder);
    }
    // Gives the raw bytes of the settings file. A file that was never created reads as an empty
    // string, the same as an empty one.
    std::string FileText() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
    fs::path m_path;
    std::optional<platform::IniFile> m_file;
    FakePrompts m_prompts;
};

} // namespace

TEST_F(ColorSchemeDialogTest, AFreshProfileOpensOnTheNineBuiltInSchemes) {
    ColorSchemeDialog dialog(MainProgramSchemes());
    const std::vector<std::string> names = dialog.SchemeNames();
    // Scheme 0 holds the working colours and is not listed. List index i therefore stands for
    // scheme i + 1, and names[8] is compared with scheme 9.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], StandardSchemeName);
    EXPECT_EQ(names[8], BuiltInScheme(9).name);
    EXPECT_EQ(dialog.SelectedListIndex(), 0);
    EXPECT_EQ(dialog.Schemes().Scheme(0).colors, BuiltInScheme(1).colors);
    EXPECT_FALSE(dialog.DeleteEnabled());
    EXPECT_EQ(dialog.SelectedPart(), 0);
    ASSERT_EQ(dialog.Parts().size(), 18u);
    EXPECT_EQ(dialog.Parts()[1].text, "ペン1");
    // Row number and colour slot differ for some pens: row 1 edits slot 4 and row 4 edits slot 1.
    EXPECT_EQ(dialog.Parts()[1].slot, 4);
    EXPECT_EQ(dialog.Parts()[4].slot, 1);
    EXPECT_EQ(dialog.Parts()[17].text, "目盛線");
}

TEST_F(ColorSchemeDialogTest, OkWritesWhatConfigparserReadsBackAndDropsSelectColor) {
    // An earlier SelectColor is planted so that its removal by OK can be seen. The script prints
    // "-" when the key is missing.
    ASSERT_TRUE(platform::ProfilePutText("Color", "SelectColor", "2"));
    ColorSchemeDialog dialog(MainProgramSchemes());
    DisplayColors applied{};
    ASSERT_TRUE(dialog.Accept([&](const DisplayColors& colors) { applied = colors; }));
    EXPECT_EQ(applied, BuiltInScheme(1).colors) << "the working colours, scheme 0";

    // The strict parser raises an error on a repeated section or key, which shows up as a non-zero
    // exit status. Interpolation is off so that a percent sign in a value is taken literally. The
    // output is encoded in code page 932, so its bytes compare directly with the scheme names.
    const std::string script = R"(
import configparser, sys
parser = configparser.ConfigParser(interpolation=None, strict=True)
with open(sys.argv[1], encoding="cp932") as f:
    parser.read_file(f)
color = parser["Color"]
out = [color["CustomNumber"], color["SelectCustom"], color.get("SelectColor", "-"),
       color["Custom0"].split(",")[0], str(len(color["Custom0"].split(",")))]
out += [color["Custom%d" % i].split(",")[0] for i in range(1, 10)]
sys.stdout.buffer.write("\n".join(out).encode("cp932"))
)";
    int exitStatus = 0;
    const std::string output = test_support::RunPython(script, m_path.string(), exitStatus);
    ASSERT_EQ(exitStatus, 0) << output;
    // The count 10 is the nine built-in schemes plus scheme 0. The 55 fields of Custom0 are its
    // name and 18 colours of three numbers: 1 + 18 * 3.
    std::string expected = "10\n0\n-\nBASE\n55";
    for (int n = 1; n <= BuiltInSchemeCount; ++n) {
        expected += "\n" + BuiltInScheme(n).name;
    }
    EXPECT_EQ(output, expected);
}

TEST_F(ColorSchemeDialogTest, CancelWritesNothing) {
    {
        // The dialog is destroyed at the end of this block, before the file is read, so a write
        // made while closing would be noticed too.
        ColorSchemeDialog dialog(MainProgramSchemes());
        dialog.ChooseScheme(2);
        m_prompts.m_names = {"mine"};
        ASSERT_TRUE(dialog.RegisterScheme(m_prompts));
    }
    EXPECT_EQ(FileText(), "");
}

TEST_F(ColorSchemeDialogTest, APickForPenOneChangesSlotFourAndThePreviewsFirstLine) {
    ColorSchemeDialog dialog(MainProgramSchemes());
    dialog.SelectPart(1);
    m_prompts.m_color = Rgb(1, 2, 3);
    ASSERT_TRUE(dialog.PickColor(m_prompts));
    // The chooser opens on the colour of slot 4, the slot behind row 1, and not on that of slot 1.
    EXPECT_EQ(m_prompts.m_initial, BuiltInScheme(1).colors[4]);
    EXPECT_EQ(dialog.Schemes().Scheme(0).colors[4], Rgb(1, 2, 3));
    EXPECT_EQ(dialog.Schemes().Scheme(0).colors[1], BuiltInScheme(1).colors[1]);
    EXPECT_EQ(SchemeToApply(), 0);
    const PreviewLayout layout = dialog.LayoutPreview({0, 0, 100, 180}, 3);
    // The 18 parts less the background leave 17 lines, so lines[0] belongs to part 1. With a
    // height of 180 the rows lie 10 apart, the first at y = 10.
    ASSERT_EQ(layout.lines.size(), 17u);
    EXPECT_EQ(layout.lines[0].color, Rgb(1, 2, 3));
    EXPECT_EQ(layout.lines[0].y, 10);
    // The custom colours are stored after the pick: all sixteen.
    EXPECT_EQ(m_file->Find("ColorPallet", "Pallet1"), "9,8,7");
    EXPECT_EQ(m_file->Find("ColorPallet", "Pallet16"), "255,255,255");

    // A cancelled chooser changes nothing.
    m_prompts.m_color.reset();
    dialog.SelectPart(0);
    EXPECT_FALSE(dialog.PickColor(m_prompts));
    EXPECT_EQ(dialog.PreviewBackground(), BuiltInScheme(1).colors[0]);
}

TEST_F(ColorSchemeDialogTest, ABuiltInNameIsRefusedAndAUserNameOverwrittenOnlyWhenConfirmed) {
    ColorSchemeDialog dialog(MainProgramSchemes());
    // The first answer is refused as protected and the second accepted, all within one call. Both
    // questions propose the selected scheme's name.
    m_prompts.m_names = {std::string(StandardSchemeName), "Workshop"};
    ASSERT_TRUE(dialog.RegisterScheme(m_prompts));
    EXPECT_EQ(m_prompts.m_proposed, (std::vector<std::string>{std::string(StandardSchemeName),
                                                              std::string(StandardSchemeName)}));
    EXPECT_EQ(m_prompts.m_protected, std::vector<std::string>{std::string(StandardSchemeName)});
    ASSERT_EQ(dialog.SchemeNames().size(), 10u);
    EXPECT_EQ(dialog.SchemeNames().back(), "Workshop");
    // The new scheme has number 10, hence list index 9, and becomes the selection.
    EXPECT_EQ(dialog.SelectedListIndex(), 9);
    EXPECT_TRUE(dialog.DeleteEnabled());

    dialog.SelectPart(0);
    m_prompts.m_color = Rgb(50, 60, 70);
    // A pick changes the working colours in scheme 0. Scheme 10 keeps its own until a confirmed
    // overwrite, as the check after the declined one shows.
    dialog.PickColor(m_prompts);
    // Declined: asked again, then cancelled.
    m_prompts.m_names = {"WORKSHOP"};
    EXPECT_FALSE(dialog.RegisterScheme(m_prompts));
    // The match ignores letter case, and the question shows the stored spelling instead of the one
    // typed.
    EXPECT_EQ(m_prompts.m_overwriteAsked, std::vector<std::string>{"Workshop"});
    EXPECT_NE(dialog.Schemes().Scheme(10).colors[0], Rgb(50, 60, 70));
    // Confirmed: the scheme keeps its name and takes the working colours.
    m_prompts.m_overwrite = true;
    m_prompts.m_names = {"WORKSHOP"};
    ASSERT_TRUE(dialog.RegisterScheme(m_prompts));
    EXPECT_EQ(dialog.SchemeNames().size(), 10u);
    EXPECT_EQ(dialog.Schemes().Scheme(10).name, "Workshop");
    EXPECT_EQ(dialog.Schemes().Scheme(10).colors[0], Rgb(50, 60, 70));
    EXPECT_EQ(dialog.PreviewBackground(), Rgb(50, 60, 70));
    EXPECT_EQ(SchemeToApply(), 10);
}

TEST_F(ColorSchemeDialogTest, DeletingTheLastSchemeSelectsTheOneBefore) {
    ColorSchemeDialog dialog(MainProgramSchemes());
    m_prompts.m_names = {"first", "second"};
    // Each call takes one name from the queue. The schemes become numbers 10 and 11, and the
    // second is selected at list index 10.
    dialog.RegisterScheme(m_prompts);
    dialog.RegisterScheme(m_prompts);
    ASSERT_EQ(dialog.SelectedListIndex(), 10);

    m_prompts.m_delete = false;
    EXPECT_FALSE(dialog.DeleteScheme(m_prompts));
    EXPECT_EQ(dialog.SchemeNames().size(), 11u);
    m_prompts.m_delete = true;
    ASSERT_TRUE(dialog.DeleteScheme(m_prompts));
    // The name appears twice because the declined question was recorded as well.
    EXPECT_EQ(m_prompts.m_deleteAsked, (std::vector<std::string>{"second", "second"}));
    EXPECT_EQ(dialog.SchemeNames().size(), 10u);
    // Index 10 no longer exists after the deletion, so the selection moves to index 9, which is
    // scheme 10.
    EXPECT_EQ(dialog.SelectedListIndex(), 9);
    EXPECT_EQ(SchemeToApply(), 10);

    // List index 8 is scheme 9, the last built-in one.
    dialog.ChooseScheme(8);
    EXPECT_FALSE(dialog.DeleteEnabled());
    EXPECT_FALSE(dialog.DeleteScheme(m_prompts)) << "a built-in scheme stays";
    // The count is still two: a built-in scheme is refused before the user is asked.
    EXPECT_EQ(m_prompts.m_deleteAsked.size(), 2u);
}

TEST_F(ColorSchemeDialogTest, AClickOnThePreviewPicksTheLineItHits) {
    ColorSchemeDialog dialog(MainProgramSchemes());
    const PreviewLayout layout = dialog.LayoutPreview({0, 0, 100, 180}, 3);
    struct Case {
        int x;
        int y;
        int entry;
    };
    // Entry 0 is the background and -1 lies outside the preview, whose right and bottom edges do
    // not belong to it. A line is hit up to 2 away: y = 12 still meets the line at 10 and y = 18
    // that at 20, while 13 and 15 meet neither. Near the left and right edges, at x = 1 and x =
    // 99, the lines are not hit.
    const Case cases[] = {
        {50, 10, 1}, {50, 12, 1},  {50, 13, 0}, // between lines 1 and 2: the background
        {50, 15, 0}, {50, 18, 2},  {50, 170, 17}, {50, 5, 0},    {1, 10, 0},
        {99, 10, 0}, {-1, 10, -1}, {100, 10, -1}, {50, 180, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitTestColorSchemePreview(layout, c.x, c.y), c.entry) << c.x << "," << c.y;
    }
    // The cursor, rubber-band and temporary-line rows show their colour over the background.
    EXPECT_EQ(layout.lines[13].color, BuiltInScheme(1).colors[14]);
}
