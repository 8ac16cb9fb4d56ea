/*
 * Checks how display colours are loaded, listed as schemes, edited, saved and applied, without the
 * dialog. A profile value either selects a built-in colour set or fills a ColorSchemeList, whose
 * scheme 0 holds the working colours and whose later numbers are the named schemes. Choosing a
 * scheme copies it into scheme 0, registering copies scheme 0 into a named one, and applying
 * passes the result to the global colour table, the display layer and the screen. The profile, the
 * scheme to apply, the colour table and the pens are shared by the whole process, so the fixture
 * sets them up and clears them around each test.
 */
#include "engine/commands/color_schemes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/display/display_layer.h"
#include "engine/display/display_pens.h"
#include "platform/ini_file.h"
#include "platform/profile.h"

using namespace commands;
using platform::Rgb;
namespace fs = std::filesystem;

namespace {

// "標準の配色" and the first two characters of it, in code page 932.
constexpr std::string_view StandardSchemeName = "\x95W\x8f\x80\x82\xcc\x94z\x90\x46";
// W may stand as a plain letter because it is not a hex digit and so ends the escape before it. A
// letter from A to F would be read as part of the escape, which is why the full name ends in \x46.
constexpr std::string_view StandardPrefix = "\x95W\x8f\x80";

// Keeps every background it is told about, in order. Comparing the whole vector checks both the
// colour and that there was exactly one notification.
class RecordingScreen : public ScreenColorSink {
public:
    void ColorsChanged(platform::Color background) override { m_backgrounds.push_back(background); }
    std::vector<platform::Color> m_backgrounds;
};

class ColorSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "color_schemes_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
        SchemeToApply() = 0;
        // The colour table is global and the tests overwrite it, so TearDown puts this copy back.
        m_savedTable = GlobalDisplayColorTable();
    }
    void TearDown() override {
        platform::AttachProfile(nullptr);
        SchemeToApply() = 0;
        GlobalDisplayColorTable() = m_savedTable;
        // Applying colours creates pens in the shared display layer. They are deleted here so that
        // the next test can count its own from zero.
        display::DeleteDisplayPens();
        fs::remove_all(m_folder);
    }
    // Writes through the attached profile, as the code under test does. A failed assertion leaves
    // this helper but not the calling test.
    void Put(std::string_view key, std::string_view text) {
        ASSERT_TRUE(platform::ProfilePutText("Color", key, text));
    }
    // A missing key gives nullopt, which differs from a key with empty text.
    std::optional<std::string> Stored(std::string_view key) { return m_file->Find("Color", key); }
    std::vector<std::string> ListNames(const ColorSchemeList& list) {
        std::vector<std::string> names;
        // Starts at 1 because scheme 0 is the working colours and has no place in the list of
        // names.
        for (int n = 1; n < list.Count(); ++n) {
            names.push_back(list.Scheme(n).name);
        }
        return names;
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
    DisplayColorTable m_savedTable;
    RecordingScreen m_screen;
};

} // namespace

TEST_F(ColorSettingsTest, SelectColorChoosesTheBuiltInSet) {
    struct Case {
        const char* text;
        bool white;
    };
    // The missing key has to come first: the profile keeps what an earlier case wrote, so the key
    // could not be absent later. "2x" counts as 2, so text after the leading number is ignored,
    // and 3 falls back to the same set as 1.
    const Case cases[] = {{nullptr, false}, {"", false},  {"1", false},
                          {"2", true},      {"2x", true}, {"3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "missing" : c.text);
        if (c.text != nullptr) {
            Put("SelectColor", c.text);
        }
        LoadColorSettings();
        EXPECT_EQ(GlobalDisplayColorTable().colors, BuiltInColorSet(c.white));
    }
    EXPECT_EQ(BuiltInColorSet(true)[BackgroundSlot], Rgb(255, 255, 255));
    EXPECT_EQ(BuiltInColorSet(false)[BackgroundSlot], Rgb(0, 0, 0));
    EXPECT_EQ(BuiltInColorSet(false)[8], Rgb(128, 128, 128));
}

TEST_F(ColorSettingsTest, ApplyingHandsTheScreenSlotsToTheDisplay) {
    Put("SelectColor", "2");
    ApplyColorSettings(m_screen);
    const display::DisplayLayer& layer = display::Layer();
    for (int slot = 0; slot < ScreenColorSlotCount; ++slot) {
        EXPECT_EQ(layer.screenColors[slot], BuiltInColorSet(true)[slot]) << slot;
    }
    EXPECT_EQ(layer.pensCreated, 1);
    // Pen entries are counted from DisplayPenBase. The entry at offset 4 takes its colour from
    // slot 4.
    EXPECT_EQ(layer.pens[display::DisplayPenBase + 4].color, BuiltInColorSet(true)[4]);
    EXPECT_EQ(m_screen.m_backgrounds, std::vector<platform::Color>{Rgb(255, 255, 255)});
    // Pens 1 and 4 exchange slots, while pen 7 uses the slot of its own number.
    EXPECT_EQ(PenColorSlot(1), 4);
    EXPECT_EQ(PenColorSlot(4), 1);
    EXPECT_EQ(PenColorSlot(7), 7);
}

TEST_F(ColorSettingsTest, AFreshProfileListsTheNineBuiltInSchemesAndSavesThem) {
    ColorSchemeList list = ColorSchemeList::Load();
    // Nine built-in schemes and the working colours make ten.
    ASSERT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Scheme(1).name, StandardSchemeName);
    for (int n = 1; n <= BuiltInSchemeCount; ++n) {
        EXPECT_EQ(list.Scheme(n).name, BuiltInScheme(n).name);
        EXPECT_EQ(list.Scheme(n).colors, BuiltInScheme(n).colors);
    }
    EXPECT_EQ(list.Scheme(0).colors, list.Scheme(1).colors);
    EXPECT_EQ(list.SelectedSchemeNumber(), 1);

    // Set after loading, so that its absence further down is the work of Save.
    Put("SelectColor", "2");
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(Stored("CustomNumber"), "10");
    EXPECT_EQ(Stored("SelectCustom"), "0");
    // The 11 characters are "BASE," and the three zeros of a black background, each followed by a
    // comma.
    EXPECT_EQ(Stored("Custom0")->substr(0, 11), "BASE,0,0,0,");
    EXPECT_EQ(Stored("Custom1")->substr(0, StandardSchemeName.size() + 1),
              std::string(StandardSchemeName) + ",");
    EXPECT_EQ(Stored("Custom9"), FormatSchemeText(BuiltInScheme(9)));
    // The general settings' earlier choice goes: the next start shows the scheme applied.
    EXPECT_EQ(Stored("SelectColor"), std::nullopt);
    // With SelectColor gone, startup takes the saved working colours instead of a built-in set.
    LoadStartupColorSettings();
    EXPECT_EQ(GlobalDisplayColorTable().colors, list.Scheme(0).colors);
}

TEST_F(ColorSettingsTest, SchemeTextsReadBackAndTakeMissingColoursFromTheFallback) {
    const DisplayColors& fallback = BuiltInScheme(1).colors;
    ColorScheme scheme = BuiltInScheme(7);
    EXPECT_EQ(ParseSchemeText(FormatSchemeText(scheme), fallback).colors, scheme.colors);
    EXPECT_EQ(ParseSchemeText(FormatSchemeText(scheme), fallback).name, scheme.name);

    // Each number keeps its low eight bits: 256 becomes 0, -1 becomes 255 and 300 becomes 44. The
    // 7 begins a second colour that lacks two numbers, so that colour comes from the fallback.
    ColorScheme partial = ParseSchemeText("mine,256,-1,300,7", fallback);
    EXPECT_EQ(partial.name, "mine");
    EXPECT_EQ(partial.colors[0], Rgb(0, 255, 44));
    EXPECT_EQ(partial.colors[1], fallback[1]) << "a colour of one number is not in the text";
    EXPECT_EQ(partial.colors[17], fallback[17]);
    EXPECT_EQ(ParseSchemeText("", fallback).name, "");
    EXPECT_EQ(ParseSchemeText("", fallback).colors, fallback);
}

TEST_F(ColorSettingsTest, OddProfilesStillGiveAConsistentList) {
    // The count 13 covers Custom0 to Custom12. The profile has no Custom1 to Custom9, and the
    // built-in schemes fill those numbers. Custom12 moves down to scheme 11, since Custom11 is
    // missing.
    Put("CustomNumber", "13");
    Put("Custom10", "gap-before-me,1,2,3");
    Put("Custom12", "after-a-gap,4,5,6");
    Put("SelectCustom", "40");
    ColorSchemeList list = ColorSchemeList::Load();
    ASSERT_EQ(list.Count(), 12); // the missing Custom11 takes no number
    EXPECT_EQ(list.Scheme(10).name, "gap-before-me");
    EXPECT_EQ(list.Scheme(11).name, "after-a-gap");
    // The stored selection 40 is beyond the list, and scheme 1 is selected instead.
    EXPECT_EQ(list.SelectedSchemeNumber(), 1);

    // With a count of 0 the list has just the working colours, which are still read from Custom0.
    // Custom10 and Custom12 remain in the profile but are not loaded.
    Put("CustomNumber", "0");
    Put("Custom0", "BASE,9,9,9");
    ColorSchemeList only = ColorSchemeList::Load();
    EXPECT_EQ(only.Count(), 1);
    EXPECT_EQ(only.Scheme(0).colors[0], Rgb(9, 9, 9));
    EXPECT_EQ(only.SelectedSchemeNumber(), 0);

    // An absurd count must not decide the size of the list.
    Put("CustomNumber", "99999999");
    EXPECT_LE(ColorSchemeList::Load().Count(), MaxSchemeCount);
}

TEST_F(ColorSettingsTest, APickedColourChangesTheWorkingColours) {
    ColorSchemeList list = ColorSchemeList::Load();
    // Starts from a scheme other than 0 to show that a picked colour makes the working colours the
    // ones to apply.
    SchemeToApply() = 3;
    list.SetWorkingColor(4, Rgb(1, 2, 3));
    EXPECT_EQ(list.Scheme(0).colors[4], Rgb(1, 2, 3));
    EXPECT_EQ(list.Scheme(0).colors[1], BuiltInScheme(1).colors[1]);
    EXPECT_EQ(SchemeToApply(), 0);

    // ChooseScheme takes a list index, so 2 means scheme 3. Its colours replace the working ones,
    // and the colour picked above is lost.
    list.ChooseScheme(2);
    EXPECT_EQ(list.SelectedSchemeNumber(), 3);
    EXPECT_EQ(list.Scheme(0).colors, BuiltInScheme(3).colors);
    EXPECT_EQ(SchemeToApply(), 3);
}

TEST_F(ColorSettingsTest, RegisteringMatchesWholeNamesAndOverwritesOnlyWhenAsked) {
    ColorSchemeList list = ColorSchemeList::Load();
    list.SetWorkingColor(0, Rgb(10, 20, 30));
    // Permission to overwrite does not lift the protection.
    EXPECT_EQ(list.Register(StandardSchemeName, true).outcome, RegisterOutcome::Protected);
    std::string lowerCase = BuiltInScheme(4).name; // "DXF..."
    lowerCase.replace(0, 3, "dxf");
    EXPECT_EQ(list.Register(lowerCase, true).outcome, RegisterOutcome::Protected)
        << "letter case ignored";
    // The beginning of a protected name is a name of its own.
    RegisterResult prefix = list.Register(StandardPrefix, false);
    EXPECT_EQ(prefix.outcome, RegisterOutcome::Added);
    EXPECT_EQ(prefix.schemeNumber, 10);
    EXPECT_EQ(list.Scheme(10).colors[0], Rgb(10, 20, 30));
    EXPECT_EQ(SchemeToApply(), 10);

    RegisterResult added = list.Register("Workshop", false);
    EXPECT_EQ(added.schemeNumber, 11);
    // Changed after "Workshop" was registered, so the old and the new working colours can be told
    // apart in scheme 11: 10,20,30 until the overwrite and 40,50,60 after it.
    list.SetWorkingColor(0, Rgb(40, 50, 60));
    // "work" is the beginning of "Workshop" and still counts as a new name.
    EXPECT_EQ(list.Register("work", false).outcome, RegisterOutcome::Added);
    EXPECT_EQ(list.Count(), 13);

    RegisterResult asked = list.Register("WORKSHOP", false);
    EXPECT_EQ(asked.outcome, RegisterOutcome::Exists);
    EXPECT_EQ(asked.schemeNumber, 11);
    EXPECT_EQ(list.Scheme(11).colors[0], Rgb(10, 20, 30)) << "nothing changes before the answer";
    RegisterResult overwritten = list.Register("WORKSHOP", true);
    EXPECT_EQ(overwritten.outcome, RegisterOutcome::Overwritten);
    EXPECT_EQ(list.Scheme(11).name, "Workshop");
    EXPECT_EQ(list.Scheme(11).colors[0], Rgb(40, 50, 60));

    // A built-in scheme above the first five can be overwritten.
    EXPECT_EQ(list.Register(BuiltInScheme(6).name, true).schemeNumber, 6);

    // A comma separates the name from the colours in the stored text, so a name cannot contain
    // one. The longest name accepted is 79 bytes, as the last check shows, and 80 is refused.
    const std::string badNames[] = {"", "a,b", std::string(80, 'x')};
    for (const std::string& bad : badNames) {
        EXPECT_EQ(list.Register(bad, true).outcome, RegisterOutcome::BadName);
    }
    EXPECT_EQ(list.Register(std::string(79, 'x'), false).outcome, RegisterOutcome::Added);
}

TEST_F(ColorSettingsTest, OnlyUserSchemesCanBeDeleted) {
    ColorSchemeList list = ColorSchemeList::Load();
    list.Register("first", false);
    list.Register("second", false);
    ASSERT_EQ(list.Count(), 12);
    for (int number = 1; number <= BuiltInSchemeCount; ++number) {
        EXPECT_FALSE(list.CanDelete(number)) << number;
        // CanDelete takes a scheme number but Delete a list index, which is one less.
        EXPECT_FALSE(list.Delete(number - 1)) << number;
    }
    EXPECT_TRUE(list.CanDelete(10));
    EXPECT_TRUE(list.Delete(10)); // "second", the last
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.SelectedSchemeNumber(), 10);
    EXPECT_EQ(SchemeToApply(), 10);
    // The last list index is Count() - 2, so this one lies past the end and nothing is removed.
    EXPECT_FALSE(list.Delete(list.Count()));
    EXPECT_EQ(list.Count(), 11);
}

TEST_F(ColorSettingsTest, SavedSchemesLoadBackAndApply) {
    ColorSchemeList list = ColorSchemeList::Load();
    list.SetWorkingColor(0, Rgb(1, 1, 1));
    list.Register("mine", false);
    // Replaces the working colours after they were registered as "mine". Schemes 0 and 10 now
    // differ, and a mix-up between them on reloading would show.
    list.ChooseScheme(2);
    ASSERT_TRUE(list.Save());

    ColorSchemeList again = ColorSchemeList::Load();
    ASSERT_EQ(again.Count(), 11);
    EXPECT_EQ(ListNames(again), ListNames(list));
    EXPECT_EQ(again.Scheme(10).colors, list.Scheme(10).colors);
    EXPECT_EQ(again.Scheme(0).colors, BuiltInScheme(3).colors);
    EXPECT_EQ(again.SelectedSchemeNumber(), 3);

    // Apply uses the scheme named here and not the working colours: scheme 10 has the background
    // 1,1,1, while scheme 0 holds the colours of scheme 3.
    SchemeToApply() = 10;
    again.Apply(m_screen);
    EXPECT_EQ(GlobalDisplayColorTable().colors, again.Scheme(10).colors);
    EXPECT_EQ(display::Layer().screenColors[0], Rgb(1, 1, 1));
    EXPECT_EQ(m_screen.m_backgrounds, std::vector<platform::Color>{Rgb(1, 1, 1)});
}

TEST_F(ColorSettingsTest, PaletteColoursAreThreeDecimalNumbers) {
    EXPECT_EQ(ReadPaletteColor("ColorPallet", "Pallet1", Rgb(255, 255, 255)), Rgb(255, 255, 255));
    ASSERT_TRUE(WritePaletteColor("ColorPallet", "Pallet1", Rgb(12, 34, 56)));
    EXPECT_EQ(m_file->Find("ColorPallet", "Pallet1"), "12,34,56");
    // The fallback is black this time, so a read that missed the stored value could not pass
    // unnoticed.
    EXPECT_EQ(ReadPaletteColor("ColorPallet", "Pallet1", platform::Black), Rgb(12, 34, 56));
}
