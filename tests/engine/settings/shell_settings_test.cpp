/*
 * Checks how the program's settings are read from and written to its settings file. A fixture
 * gives each test its own folder tree and an empty profile, which the settings functions reach
 * through a global pointer. The tests store raw texts, load them into settings structures and look
 * at the values, or save structures and look at the stored texts. ShellSettings parts are
 * registered as modules in a registry, and the load-all and save-all functions run these in a
 * fixed order.
 */
#include "engine/settings/shell_settings.h"

#include "engine/settings/settings_registry.h"
#include "platform/app_folders.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

using namespace settings;
namespace fs = std::filesystem;

namespace {

class ShellSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the
        // folder's real name is known only afterwards.
        std::string folder = testing::TempDir() + "shell_settings_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_root = folder;
        for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // A variable that was not set is kept as nullopt, apart from one set to an empty text,
            // so that TearDown can unset it again.
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (m_root / "state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        // The variables have to point into the test folder before this call, or the user's own
        // folders could be resolved and then written to.
        m_folders = platform::ResolveAppFolders(platform::CorvexProgram, m_root / "bin" / "corvex");
        // The test stands for an installed program: the build tree's own share folder stays out.
        m_folders.buildShareFolder.clear();
        ASSERT_TRUE(platform::CreateUserFolders(m_folders));
        OpenProfile();
    }

    void TearDown() override {
        // The global profile pointer refers to m_file, a member of this fixture, and must be
        // cleared before that member is destroyed.
        platform::AttachProfile(nullptr);
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(m_root);
    }

    // A fresh start of the program on the settings file.
    void OpenProfile() {
        // emplace destroys the previous file object and builds a new one, so the values come from
        // the disk again and the write count starts over. The new object has to be attached
        // afterwards, since the settings functions use the attached profile.
        m_file.emplace(m_folders.settingsFile);
        m_file->Load();
        platform::AttachProfile(&*m_file);
    }

    std::string Stored(std::string_view section, std::string_view key) {
        // The marker keeps a key that is not there apart from one stored with an empty text.
        return m_file->Find(section, key).value_or("<missing>");
    }

    fs::path m_root;
    platform::AppFolders m_folders;
    std::optional<platform::IniFile> m_file;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Records which module slots ran, in order.
class RecordingModules {
public:
    explicit RecordingModules(SettingsRegistry& registry) {
        // These modules are not supplied by RegisterShellSettings in these tests, so recording
        // callbacks stand in for them. The callbacks hold a pointer to this object, which must
        // therefore outlive the registry's calls.
        const std::pair<SettingsModule, const char*> others[] = {
            {SettingsModule::SymbolFiles, "SymbolFiles"},
            {SettingsModule::SymbolPaths, "SymbolPaths"},
            {SettingsModule::RecentCommands, "RecentCommands"},
            {SettingsModule::UserCommands, "UserCommands"},
            {SettingsModule::DirectKeys, "DirectKeys"},
            {SettingsModule::Attributes, "Attributes"},
            {SettingsModule::DialogPlacement, "DialogPlacement"},
            {SettingsModule::VectorDivision, "VectorDivision"},
            {SettingsModule::ArrowComments, "ArrowComments"},
            {SettingsModule::DefaultFont, "DefaultFont"},
            {SettingsModule::DefaultSFont, "DefaultSFont"},
            {SettingsModule::DefaultFont2, "DefaultFont2"},
            {SettingsModule::EasyInput, "EasyInput"},
        };
        for (const auto& [module, name] : others) {
            std::string label = name;
            registry.Register(
                module, [this, label] { calls.push_back("Load" + label); },
                [this, label] { calls.push_back("Save" + label); });
        }
    }

    std::vector<std::string> calls;
};

} // namespace

TEST_F(ShellSettingsTest, FreshProfileGivesTheDefaults) {
    SaveOptions options;
    LoadSaveOptions(options);
    EXPECT_EQ(options.resaveho, 0);
    EXPECT_EQ(options.dxfsave8, 0);
    EXPECT_EQ(options.backup, 1);
    EXPECT_EQ(options.upsavecm, 1);
    EXPECT_EQ(options.timer, 1);
    EXPECT_EQ(options.dxfsave9, 1);
    EXPECT_EQ(options.timeOut, 10);
    EXPECT_EQ(options.figure, 9);

    ConditionSettings condition;
    // These two values are the opposite of their defaults, which proves that loading overwrites
    // them even when the file has no such key.
    condition.itemHelp = 0;
    condition.autoScroll = 1;
    // The menu is optional; without one the values are loaded just the same.
    LoadConditionSettings(condition, nullptr);
    EXPECT_EQ(condition.itemHelp, 1);
    EXPECT_EQ(condition.mousePointer, 1);
    EXPECT_EQ(condition.autoScroll, 0);
    EXPECT_EQ(condition.undoFlg, 1);
    EXPECT_EQ(condition.scale, 3);
    EXPECT_EQ(condition.stFont, 0);
    EXPECT_EQ(condition.infomation, 0);
    EXPECT_EQ(condition.rotKeepCopy, 1);
    EXPECT_EQ(condition.layerNames[0], "1");
    EXPECT_EQ(condition.layerNames[127], "128");

    ShellSettings settings;
    SettingsRegistry registry;
    RegisterShellSettings(registry, settings);
    LoadAllSettings(settings, registry, m_folders);
    EXPECT_EQ(settings.search.edgeSearch, 1);
    EXPECT_EQ(settings.search.centerSearch, 0);
    EXPECT_EQ(settings.search.searchBoxSize, 8.0);
    EXPECT_EQ(settings.search.searchBoxFlag, 0);
    EXPECT_EQ(settings.contextMenu.kinds, (std::array<int, 4>{1, 4, 3, 5}));
    EXPECT_EQ(settings.mouseZoom.bzoom, 1);
    EXPECT_EQ(settings.mouseZoom.szoombai, 0);
    EXPECT_EQ(settings.fontSpace, 0.3);
    EXPECT_EQ(settings.directories.pctName, "CORVEX.TXT");
    EXPECT_EQ(settings.directories.dataLoad, m_folders.userFolder.string());
    EXPECT_EQ(settings.directories.font, "");
    // With no font folder stored, the data folder falls back to the user folder. The machine list
    // comes from the share folder because the user folder has no such file yet.
    EXPECT_EQ(settings.dataFolder, m_folders.userFolder);
    EXPECT_EQ(settings.machineListFile, m_folders.shareFolder / "CORVEX.PCT");

    CopyOutSettings copyOut = LoadCopyOutSettings();
    EXPECT_EQ(copyOut.monochrome, 1);
    EXPECT_EQ(copyOut.penWidths, (std::array<double, 12>{}));
}

TEST_F(ShellSettingsTest, SaveOptionTextsOtherThanOnAndOffKeepTheInitialValue) {
    const std::pair<const char*, const char*> stored[] = {
        {"Resaveho", "on"}, {"Dxfsave5", "yes"}, {"Backup", "maybe"},
        {"Timer", "later"}, {"Upsavecm", "OfF"}, {"Dxfsave9", "OFF"},
    };
    for (const auto& [key, text] : stored) {
        ASSERT_TRUE(platform::ProfilePutText("SaveOption", key, text));
    }
    SaveOptions options;
    // On and Off are read in any mix of cases. Backup shows that an unknown text differs from a
    // missing key: "maybe" gives 0, while a fresh profile gives 1. Dxfsave9 stays 1 even with OFF
    // stored.
    LoadSaveOptions(options);
    EXPECT_EQ(options.resaveho, 1);
    EXPECT_EQ(options.dxfsave5, 0);
    EXPECT_EQ(options.backup, 0);
    EXPECT_EQ(options.timer, 1);
    EXPECT_EQ(options.upsavecm, 0);
    EXPECT_EQ(options.dxfsave9, 1);
}

TEST_F(ShellSettingsTest, SearchBoxSettingLoadsAndSavesByItsRanges) {
    struct Case {
        const char* stored;
        double size;
        int16_t flag;
        const char* saved;
    };
    // Numbers are held between 1 and 12, so "15" becomes 12 and "0.5" becomes 1. Sizes below 5 set
    // the flag; 5 itself does not. The word is matched by exact case: "on" is read as a number,
    // gives 0 and is raised to 1. Saving writes the word for "On" and a number with six decimals
    // for the other cases, "Off" included.
    const Case cases[] = {
        {"On", 8.0, 1, "On"},         {"Off", 8.0, 0, "8.000000"},  {"", 8.0, 0, "8.000000"},
        {"15", 12.0, 0, "12.000000"}, {"0.5", 1.0, 1, "1.000000"},  {"3.5", 3.5, 1, "3.500000"},
        {"5", 5.0, 0, "5.000000"},    {"12", 12.0, 0, "12.000000"}, {"on", 1.0, 1, "1.000000"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::ProfilePutText("Condition", "SearchBtnType", c.stored));
        // A new object for each case keeps the size and flag of the previous one from showing
        // through.
        SearchSettings search;
        LoadSearchBoxSetting(search);
        EXPECT_EQ(search.searchBoxSize, c.size) << c.stored;
        EXPECT_EQ(search.searchBoxFlag, c.flag) << c.stored;
        SaveSearchSettings(search);
        EXPECT_EQ(Stored("Condition", "SearchBtnType"), c.saved) << c.stored;
    }
}

TEST_F(ShellSettingsTest, ConditionSwitchesRoundTrip) {
    ASSERT_TRUE(platform::ProfilePutText("LeyaName", "LeyaNo7", ""));
    ASSERT_TRUE(
        platform::ProfilePutText("LeyaName", "LeyaNo8", "\x89\xC1\x8D\x48")); // Shift-JIS name
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Infomation", "oN,120,-30"));
    ASSERT_TRUE(platform::ProfilePutText("Condition", "FastDraw2", "On"));
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Scale", "12x"));
    ASSERT_TRUE(platform::ProfilePutText("Condition", "DispClean", "Offline"));
    ConditionSettings condition;
    // The fake records the checks that loading sets. at() throws for an item that was never set,
    // so a menu update that did not happen cannot pass as unchecked.
    struct FakeMenu : platform::MenuCheckState {
        void SetItemChecked(int itemId, bool checked) override { checks[itemId] = checked; }
        bool IsItemChecked(int itemId) const override { return checks.at(itemId); }
        std::map<int, bool> checks;
    } menu;
    // Infomation holds a switch, a left and a top position in one text. A number ends at its first
    // other character, so "12x" gives 12, and an empty layer name is replaced by the layer's
    // number, 7 for index 6.
    LoadConditionSettings(condition, &menu);
    EXPECT_EQ(condition.layerNames[6], "7");
    EXPECT_EQ(condition.layerNames[7], "\x89\xC1\x8D\x48");
    EXPECT_EQ(condition.infomation, 1);
    EXPECT_TRUE(menu.checks.at(CoordinateWindowMenuId));
    EXPECT_EQ(condition.infomationLeft, 120);
    EXPECT_EQ(condition.infomationTop, -30);
    EXPECT_EQ(condition.fastDraw, 1);
    EXPECT_EQ(condition.scale, 12);
    EXPECT_EQ(condition.dispClean, 0);

    condition.fastDraw = 0;
    condition.infomationLeft = 5;
    ASSERT_TRUE(SaveConditionSettings(condition));
    EXPECT_EQ(Stored("Condition", "FastDraw2"), "Off");
    // The switch lives under FastDraw2 alone; the shorter key is not written.
    EXPECT_EQ(Stored("Condition", "FastDraw"), "<missing>");
    EXPECT_EQ(Stored("Condition", "Infomation"), "On,5,-30");
    EXPECT_EQ(Stored("Condition", "Scale"), "12");
    EXPECT_EQ(Stored("Condition", "DispClean"), "Off");
    EXPECT_EQ(Stored("LeyaName", "LeyaNo7"), "7");

    condition.infomation = 0;
    ASSERT_TRUE(SaveConditionSettings(condition));
    // Switched off, the text loses its position, so the next load has no stored place for the
    // window.
    EXPECT_EQ(Stored("Condition", "Infomation"), "Off");
}

TEST_F(ShellSettingsTest, CoordinateWindowWithoutPositionUsesTheDefaultPosition) {
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Infomation", "On,,"));
    ConditionSettings condition;
    LoadConditionSettings(condition, nullptr);
    EXPECT_EQ(condition.infomation, 1);
    // Empty fields give -1 instead of 0, which keeps a missing position apart from the corner of
    // the screen.
    EXPECT_EQ(condition.infomationLeft, -1);
    EXPECT_EQ(condition.infomationTop, -1);
}

TEST_F(ShellSettingsTest, DirectoryOffInAnyCaseSkipsEveryDirectoryWrite) {
    ShellSettings settings;
    SettingsRegistry registry;
    RegisterShellSettings(registry, settings);
    RecordingModules modules(registry);
    settings.directories.dataLoad = "/home/user/drawings";
    // This one switch is read when saving and guards both the directory texts and the saving of
    // the symbol files. Both are checked, because they are written by different modules.
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Directory", "oFf"));
    ASSERT_TRUE(SaveAllSettings(registry));
    EXPECT_EQ(Stored("Directory", "DataLoadDirectory"), "<missing>");
    EXPECT_EQ(std::count(modules.calls.begin(), modules.calls.end(), "SaveSymbolFiles"), 0);

    ASSERT_TRUE(platform::ProfilePutText("Condition", "Directory", "On"));
    ASSERT_TRUE(SaveAllSettings(registry));
    EXPECT_EQ(Stored("Directory", "DataLoadDirectory"), "/home/user/drawings");
    EXPECT_EQ(Stored("Directory", "PctName"), "CORVEX.TXT");
    // The font directory is empty here, and an empty one is not written even with the switch on.
    EXPECT_EQ(Stored("Directory", "FontDirectory"), "<missing>");
}

TEST_F(ShellSettingsTest, LoadAllAndSaveAllRunTheModulesInOrder) {
    ShellSettings settings;
    SettingsRegistry registry;
    RegisterShellSettings(registry, settings);
    RecordingModules modules(registry);
    LoadAllSettings(settings, registry, m_folders);
    // The modules of the shell itself run too but do not appear, since only the recorder's
    // callbacks add to this list.
    EXPECT_EQ(modules.calls,
              (std::vector<std::string>{"LoadSymbolFiles", "LoadSymbolPaths", "LoadRecentCommands",
                                        "LoadUserCommands", "LoadDirectKeys", "LoadAttributes",
                                        "LoadDialogPlacement", "LoadVectorDivision",
                                        "LoadArrowComments", "LoadDefaultFont", "LoadDefaultSFont",
                                        "LoadDefaultFont2", "LoadEasyInput"}));
    modules.calls.clear();
    ASSERT_TRUE(SaveAllSettings(registry));
    // Saving has an order of its own, with the recent and user commands ahead of the symbol files.
    // DirectKeys and DialogPlacement have save callbacks as well, but saving everything does not
    // call them.
    EXPECT_EQ(modules.calls,
              (std::vector<std::string>{"SaveRecentCommands", "SaveUserCommands", "SaveSymbolFiles",
                                        "SaveSymbolPaths", "SaveAttributes", "SaveVectorDivision",
                                        "SaveArrowComments", "SaveDefaultFont", "SaveDefaultSFont",
                                        "SaveDefaultFont2", "SaveEasyInput"}));
}

TEST_F(ShellSettingsTest, ShellModulesReadTheirKeysDuringLoadAll) {
    const std::pair<const char*, const char*> stored[] = {
        {"Rmenu2", "7"},       {"Bzoom", "0"},         {"Szoombai", "70000"}, {"CrossCursor", "On"},
        {"EdgeSearch", "OFF"}, {"SearchBtnType", "4"}, {"FontSpace", "1.25"},
    };
    for (const auto& [key, text] : stored) {
        ASSERT_TRUE(platform::ProfilePutText("Condition", key, text));
    }
    ASSERT_TRUE(platform::ProfilePutText("Directory", "DxfDirectory", "/srv/dxf/"));
    ASSERT_TRUE(platform::ProfilePutText("Directory", "FontDirectory", "/srv/fonts/"));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadAllSettings looks for it. Its presence makes the machine list come from the user folder
    // instead of the share folder.
    std::ofstream(m_folders.userFolder / "corvex.pct") << "[Cams]\n";

    ShellSettings settings;
    SettingsRegistry registry;
    RegisterShellSettings(registry, settings);
    LoadAllSettings(settings, registry, m_folders);
    EXPECT_EQ(settings.contextMenu.kinds[1], 7);
    EXPECT_EQ(settings.mouseZoom.bzoom, 0);
    // The value is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(settings.mouseZoom.szoombai, static_cast<int16_t>(70000));
    EXPECT_EQ(settings.search.crossCursor, 1);
    EXPECT_EQ(settings.search.edgeSearch, 0);
    EXPECT_EQ(settings.search.searchBoxSize, 4.0);
    EXPECT_EQ(settings.search.searchBoxFlag, 1);
    EXPECT_EQ(settings.fontSpace, 1.25);
    // The slash at the end of a stored folder is dropped, and the font directory also becomes the
    // data folder.
    EXPECT_EQ(settings.directories.dxf, "/srv/dxf");
    EXPECT_EQ(settings.dataFolder, fs::path("/srv/fonts"));
    EXPECT_EQ(settings.machineListFile, m_folders.userFolder / "corvex.pct");
}

TEST_F(ShellSettingsTest, ConditionDefaultsFillOnlyEmptySwitches) {
    test_support::ScopedCommaLocale comma;
    // Without an active comma locale the check of "0.300000" would pass for a formatter that
    // follows the locale, so the test stops here if the locale is not in effect.
    ASSERT_TRUE(comma.Active());
    ASSERT_TRUE(platform::ProfilePutText("Condition", "Toolbar", "Off"));
    platform::ProfileWriteBatch batch;
    // Keys that already have a text are left alone, so Toolbar stays Off while the others get
    // their defaults. The writes are gathered in the batch and committed together.
    SaveConditionDefaults(0.3);
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(Stored("Condition", "Toolbar"), "Off");
    EXPECT_EQ(Stored("Condition", "Directory"), "On");
    EXPECT_EQ(Stored("Condition", "Attribute"), "On");
    EXPECT_EQ(Stored("Condition", "FontSpace"), "0.300000");
}

TEST_F(ShellSettingsTest, SecondShutDownWritesNothing) {
    auto runProgram = [this] {
        // Opening the profile anew makes this run read what the last one left on disk and gives it
        // a write count of its own.
        OpenProfile();
        ShellSettings settings;
        SettingsRegistry registry;
        RegisterShellSettings(registry, settings);
        LoadSaveOptions(settings.saveOptions);
        LoadConditionSettings(settings.condition, nullptr);
        LoadAllSettings(settings, registry, m_folders);
        EXPECT_TRUE(SaveConditionSettings(settings.condition));
        EXPECT_TRUE(SaveAllSettings(registry));
    };
    runProgram();
    // The first run starts without stored settings, and its two save calls make two writes.
    EXPECT_EQ(m_file->WriteCount(), 2u);
    struct stat before {};
    ASSERT_EQ(stat(m_folders.settingsFile.c_str(), &before), 0);

    runProgram();
    EXPECT_EQ(m_file->WriteCount(), 0u);
    struct stat after {};
    ASSERT_EQ(stat(m_folders.settingsFile.c_str(), &after), 0);
    // An equal inode shows that the file was not replaced by a new one, and an equal time that it
    // was not rewritten in place. The write count alone would miss a write made some other way.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(ShellSettingsTest, CopyOutWidthsAreTwelveNumbers) {
    // A field that is not a number and an empty field both give 0 but keep their place, so the 3
    // lands at index 4. The seven widths after it are filled with 0.
    ASSERT_TRUE(platform::ProfilePutText("CopyOut", "Width", "0.1,0.25,x,,3"));
    ASSERT_TRUE(platform::ProfilePutText("CopyOut", "Monochrome", "Off"));
    CopyOutSettings copyOut = LoadCopyOutSettings();
    EXPECT_EQ(copyOut.monochrome, 0);
    EXPECT_EQ(copyOut.penWidths,
              (std::array<double, 12>{0.1, 0.25, 0.0, 0.0, 3.0, 0, 0, 0, 0, 0, 0, 0}));
}
