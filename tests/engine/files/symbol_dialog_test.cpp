/*
 * Tests the model behind the dialogs that open and save symbols in a library file, and the
 * settings that remember the chosen libraries. Small libraries are written with chosen slots in
 * use, and the model is then driven by the calls a user's actions would cause. List position, slot
 * number and typed name must stay in step through those calls. A scripted host stands in for the
 * dialog itself, so that whole runs with repeats, cancel and restored state can be checked. The
 * settings part goes through an ini file and reads it back with a separate parser.
 */
#include "engine/files/symbol_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/files/symbol_commands.h"
#include "engine/input/command_host.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/settings/settings_registry.h"
#include "engine/settings/shell_settings.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/engine/files/symbol_test_support.h"
#include "tests/support/run_program.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using Slots = std::vector<std::pair<int, std::string>>;

class SymbolDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "symbol_dialog_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A size of 0 gives a complete file, the index plus 100 bytes for each used slot. Another size
    // sets the file's length, which is how the tests cut a library short.
    std::string Library(const std::string& name, const Slots& slots, size_t size = 0) {
        const fs::path path = m_folder / name;
        testing::WriteSymbolNames(path, slots,
                                  size != 0 ? size : SymbolIndexBytes + 100 * slots.size());
        return path.string();
    }

    // Collects the slot behind each list position; the two differ as soon as a slot before them is
    // free.
    static std::vector<int> SlotsOf(const SymbolDialogModel& model) {
        std::vector<int> slots;
        for (const SymbolListEntry& entry : model.Entries()) {
            slots.push_back(entry.slot);
        }
        return slots;
    }

    fs::path m_folder;
    // The model writes a newly chosen folder back into this string, so it has to outlive the
    // models built on it.
    std::string m_startFolder = "/start";
};

TEST_F(SymbolDialogTest, NamesAreListedInSlotOrderUpToWhereTheIndexEnds) {
    // The index ends inside slot 3's entry offset: the names before it stay listed.
    const std::string cut =
        Library("cut.sbl", {{0, "BOLT"}, {2, "NUT"}, {5, "WASHER"}}, 3 * SymbolSlotBytes + 2);
    SymbolDialogModel model(SymbolDialogKind::Open, cut, 0, m_startFolder);
    EXPECT_FALSE(model.ListSymbolNames(cut));
    // The entries themselves lie past the cut: nothing is listed.
    EXPECT_TRUE(model.Entries().empty());

    const std::string whole = Library("whole.sbl", {{0, "BOLT"}, {2, "NUT"}, {5, "WASHER"}});
    EXPECT_TRUE(model.ListSymbolNames(whole));
    EXPECT_EQ(SlotsOf(model), (std::vector<int>{0, 2, 5}));
    EXPECT_EQ(model.Entries()[2].name, "WASHER");

    // A name whose entry lies past the end stops the list after the names before it.
    const std::string lost =
        Library("lost.sbl", {{0, "BOLT"}, {1, "NUT"}, {2, "LOST"}}, SymbolIndexBytes + 150);
    // At 100 bytes for each symbol, 150 bytes past the index reach into the second entry, while
    // the third would begin at 200. The call reports failure but keeps the two names it found.
    EXPECT_FALSE(model.ListSymbolNames(lost));
    EXPECT_EQ(SlotsOf(model), (std::vector<int>{0, 1}));
    // A file that cannot be read also empties the list, so the names of the library before it do
    // not linger.
    EXPECT_FALSE(model.ListSymbolNames((m_folder / "missing.sbl").string()));
    EXPECT_TRUE(model.Entries().empty());
}

TEST_F(SymbolDialogTest, SelectionAndTypedNamesGiveTheSlotOfTheNamedSymbol) {
    // Slot 1 is free: list positions and slots differ after it.
    const std::string library = Library("gap.sbl", {{0, "BOLT"}, {2, "NUT"}, {3, "Nut"}});
    // Both kinds must treat selection and typing alike as long as the library has used slots.
    for (SymbolDialogKind kind : {SymbolDialogKind::Open, SymbolDialogKind::Save}) {
        SymbolDialogModel model(kind, library, 0, m_startFolder);
        model.Start();
        EXPECT_EQ(model.Selection(), 0);
        EXPECT_EQ(model.Slot(), 0);
        EXPECT_EQ(model.Name(), "BOLT");
        EXPECT_EQ(model.IconSlot(), 0);

        // The argument is a list position: position 1 is NUT, which sits in slot 2 because slot 1
        // is free.
        model.OnSymbolSelChange(1);
        EXPECT_EQ(model.Slot(), 2);
        EXPECT_EQ(model.Name(), "NUT");
        EXPECT_EQ(model.IconSlot(), 2);

        // Letter case counts: "nut" is no symbol, "Nut" is the one in slot 3.
        model.OnSymbolNameChange("nut");
        EXPECT_EQ(model.Selection(), -1);
        EXPECT_EQ(model.Slot(), -1);
        EXPECT_EQ(model.IconSlot(), -1);
        model.OnSymbolNameChange("Nut");
        EXPECT_EQ(model.Selection(), 2);
        EXPECT_EQ(model.Slot(), 3);

        model.Accept();
        EXPECT_EQ(model.SelectedText(), "Nut");
        // A name without a match leaves the selected text empty after Accept, while the typed name
        // stays available through Name().
        model.OnSymbolNameChange("NEW");
        model.Accept();
        EXPECT_EQ(model.SelectedText(), "");
        EXPECT_EQ(model.Name(), "NEW");
    }
}

TEST_F(SymbolDialogTest, WithoutSelectionTheOpenDialogKeepsItsSlotAndTheSaveDialogTakesMinusOne) {
    const std::string empty = Library("empty.sbl", {});
    SymbolDialogModel open(SymbolDialogKind::Open, empty, 0, m_startFolder);
    open.Start();
    EXPECT_EQ(open.Selection(), -1);
    // The 0 is the slot given to the constructor, kept although nothing is selected. The save
    // dialog turns the same 0 into -1.
    EXPECT_EQ(open.Slot(), 0);
    SymbolDialogModel save(SymbolDialogKind::Save, empty, 0, m_startFolder);
    save.Start();
    EXPECT_EQ(save.Slot(), -1);

    // A library chosen without used slots: the list is empty and the field keeps its text.
    const std::string library = Library("parts.sbl", {{0, "BOLT"}, {4, "NUT"}});
    // Choosing a library lists it and selects its first symbol at once, without another Start().
    save.OnChooseLibraryFile(library);
    EXPECT_EQ(save.Name(), "BOLT");
    EXPECT_EQ(save.Slot(), 0);
    EXPECT_EQ(save.StartFolder(), m_folder.string());
    EXPECT_EQ(m_startFolder, m_folder.string());
    save.OnChooseLibraryFile(empty);
    EXPECT_TRUE(save.Entries().empty());
    EXPECT_EQ(save.Name(), "BOLT");
    // The remembered name BOLT no longer stands for a slot, so the slot must not stay at the 0 of
    // the previous library.
    EXPECT_EQ(save.Slot(), -1);

    // The graphic list hands back a position; an empty grid space none.
    save.OnChooseLibraryFile(library);
    // The thumbnail view also returns a position, and position 1 is slot 4 here.
    save.OnShowSymbolThumbnails(1);
    EXPECT_EQ(save.Slot(), 4);
    EXPECT_EQ(save.Name(), "NUT");
    save.OnShowSymbolThumbnails(-1);
    EXPECT_EQ(save.Selection(), -1);
    EXPECT_EQ(save.Slot(), -1);
}

TEST_F(SymbolDialogTest, OpenDialogRunsAgainForANameThatMatchesNothing) {
    const std::string library = Library("gap.sbl", {{0, "BOLT"}, {3, "NUT"}});
    SymbolFileSettings settings;
    settings.fileChange = library;
    testing::ScriptedSymbolHost host;
    model::DrawingState& state = model::GlobalDrawingState();
    // The value needs more than 16 bits, so a save and restore that dropped the upper part would
    // be noticed.
    state.modeWord = 0x12345;
    // One act is used for each run of the dialog; true stands for OK and false for Cancel. The
    // first act gives a name that matches nothing, which makes the dialog run a second time.
    host.m_acts = {[&state](SymbolDialogModel& d) {
                       d.OnSymbolNameChange("nut");
                       state.modeWord = 7; // what runs while the dialog is up
                       return true;
                   },
                   [](SymbolDialogModel& d) {
                       d.OnSymbolNameChange("NUT");
                       return true;
                   }};
    std::string path;
    // A value that no slot has, so that a result which was not written would show.
    int16_t slot = -5;
    ASSERT_EQ(RunOpenSymbolDialog(settings, host, path, slot), 1);
    EXPECT_EQ(host.m_runs, 2);
    EXPECT_EQ(path, library);
    EXPECT_EQ(slot, 3);
    // The dialog selects no elements, and the mode word comes back as it was before it.
    EXPECT_EQ(host.m_offeredModes, std::vector{input::NoSelectionModes});
    EXPECT_EQ(host.m_modeWords.front(), 0x12345u);
    EXPECT_EQ(state.modeWord, 0x12345u);
    // The drawing state is global and shared with other tests, so the mode word is put back to
    // zero.
    state.modeWord = 0;
    // The prompt state is saved before the dialog sets its own prompt and restored as the last
    // step.
    EXPECT_EQ(host.m_prompts.front(), (std::pair<int, long>{input::SavePromptState, 0}));
    EXPECT_EQ(host.m_prompts[1], (std::pair<int, long>{input::SetPromptMode, 1012}));
    EXPECT_EQ(host.m_prompts.back(), (std::pair<int, long>{input::RestorePromptState, 0}));

    // A library without used slots: OK opens nothing and the setting stays.
    const std::string empty = Library("empty.sbl", {});
    settings.fileChange = empty;
    host.m_runs = 0;
    host.m_acts = {[](SymbolDialogModel&) { return true; }};
    path.clear();
    EXPECT_EQ(RunOpenSymbolDialog(settings, host, path, slot), 0);
    // With no symbol to choose, OK ends the dialog instead of repeating it, and the slot still
    // holds the 3 of the run before.
    EXPECT_EQ(host.m_runs, 1);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(slot, 3);

    // Cancel opens nothing; a library chosen in the dialog becomes the setting only with a
    // symbol, its folder the start folder at once.
    host.m_runs = 0;
    host.m_acts = {[&](SymbolDialogModel& d) {
        d.OnChooseLibraryFile(library);
        return false;
    }};
    EXPECT_EQ(RunOpenSymbolDialog(settings, host, path, slot), 0);
    EXPECT_EQ(settings.fileChange, empty);
    EXPECT_EQ(settings.pathChange, m_folder.string());
}

// The four keys as another ini reader sees them after a shut-down's directory save.
std::string DirectoryKeys(const fs::path& file) {
    // Python's parser would lower-case the keys and treat percent signs as references, so both are
    // switched off. A missing key prints as "-", which keeps it apart from an empty value.
    const test_support::ProgramRun run = test_support::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, configparser\n"
         "parser = configparser.ConfigParser(interpolation=None)\n"
         "parser.optionxform = str\n"
         "parser.read(sys.argv[1], encoding='utf-8')\n"
         "section = parser['Directory'] if parser.has_section('Directory') else {}\n"
         "for key in ('SBLFileChange', 'SBLFilePack', 'SBLPathChange', 'SBLPathPack'):\n"
         "    print(key + '=' + section.get(key, '-'))\n",
         file.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

TEST_F(SymbolDialogTest, TheFourSettingsAreWrittenAtShutDownUnlessDirectoryIsOff) {
    const fs::path file = m_folder / "corvex.ini";
    std::ofstream(file) << "[Directory]\nSBLFilePack=/old/pack.sbl\n";
    platform::IniFile profile(file);
    profile.Load();
    // The profile has to be loaded and attached before the registry loads, because the settings
    // take their values from it.
    platform::AttachProfile(&profile);
    settings::SettingsRegistry registry;
    SymbolFileSettings symbols;
    RegisterSymbolSettings(registry, symbols, "/program");
    registry.Load(settings::SettingsModule::SymbolFiles);
    registry.Load(settings::SettingsModule::SymbolPaths);
    EXPECT_EQ(symbols.filePack, "/old/pack.sbl");
    // Keys missing from the file fall back to defaults: empty for a library, the program folder
    // for a path.
    EXPECT_EQ(symbols.fileChange, "");
    EXPECT_EQ(symbols.pathChange, "/program");

    symbols.fileChange = "/lib/図形.sbl";
    symbols.pathPack = "/lib";
    settings::SaveDirectorySettings({}, registry);
    // The four keys are written together, the unchanged ones and the default path included.
    EXPECT_EQ(DirectoryKeys(file), "SBLFileChange=/lib/図形.sbl\nSBLFilePack=/old/pack.sbl\n"
                                   "SBLPathChange=/program\nSBLPathPack=/lib\n");

    // "off" in any letter case: nothing of the changes reaches the file.
    platform::ProfilePutText("Condition", "Directory", "oFf");
    symbols.fileChange = "/elsewhere.sbl";
    settings::SaveDirectorySettings({}, registry);
    EXPECT_EQ(DirectoryKeys(file), "SBLFileChange=/lib/図形.sbl\nSBLFilePack=/old/pack.sbl\n"
                                   "SBLPathChange=/program\nSBLPathPack=/lib\n");
    // The attached profile is a local object, so the global pointer to it is cleared before the
    // test ends.
    platform::AttachProfile(nullptr);
}

TEST_F(SymbolDialogTest, ALibraryPathLongerThanTheSettingIsOpenedWhole) {
    const fs::path deep = m_folder / std::string(200, 'd') / std::string(100, 'e');
    // A single folder name is limited to 255 bytes on common file systems, so two levels are
    // needed to get past the setting's length.
    fs::create_directories(deep);
    const fs::path path = deep / "parts.sbl";
    testing::WriteSymbolNames(path, {{0, "BOLT"}}, SymbolIndexBytes + 100);
    // Guards the test's own premise: with a short temporary folder or a larger limit nothing would
    // be cut, and the last check would prove nothing.
    ASSERT_GT(path.string().size(), SymbolSettingBytes);
    SymbolFileSettings settings;
    settings.fileChange = path.string();
    testing::ScriptedSymbolHost host;
    host.m_acts = {[](SymbolDialogModel&) { return true; }};
    std::string chosen;
    int16_t slot = -1;
    ASSERT_EQ(RunOpenSymbolDialog(settings, host, chosen, slot), 1);
    // The caller gets the full path, and only the remembered setting is shortened.
    EXPECT_EQ(chosen, path.string());
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(settings.fileChange, CutSymbolSetting(path.string()));
}

TEST_F(SymbolDialogTest, SettingsKeepAtMost259BytesOfWholeCharacters) {
    EXPECT_EQ(CutSymbolSetting("/a/b.sbl"), "/a/b.sbl");
    const std::string longPath = "/" + std::string(256, 'a') + "あ.sbl"; // あ spans bytes 258-260
    // The slash and 256 letters make 257 bytes. The next character takes three and would end at
    // 260, past the limit of 259, so it is dropped as a whole with what follows.
    EXPECT_EQ(CutSymbolSetting(longPath), "/" + std::string(256, 'a'));
    // With single-byte characters the cut falls exactly on the limit.
    EXPECT_EQ(CutSymbolSetting(std::string(300, 'b')).size(), SymbolSettingBytes);
}

} // namespace
} // namespace files
