/*
 * Checks how the program's folders are derived from the environment and the program's path, and in
 * which order files are looked up in them. Each test gets its own temporary root, with HOME and
 * the XDG variables pointing below it, so the user's real folders stay out of play. Most tests
 * resolve the folders first, then create files under the resulting paths and ask the lookup
 * functions for them. The environment belongs to the whole process, so the fixture puts it back
 * after each test.
 */
#include "platform/app_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class AppFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "app_folders_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_root = folder;
        // The old values are saved before the first change. An unset variable is kept as nullopt,
        // apart from one set to an empty string, so that TearDown can unset the former and restore
        // the latter.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        SetEnv("HOME", m_root / "home");
        SetEnv("XDG_DATA_HOME", m_root / "data");
        SetEnv("XDG_STATE_HOME", m_root / "state");
        SetEnv("XDG_CONFIG_HOME", m_root / "config");
    }

    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(m_root);
    }

    static void SetEnv(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }

    // Creates missing parent folders too, so a test can name a file in a folder that doesn't exist
    // yet.
    static void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    // Resolves anew on each call from the environment of that moment, so a test must change its
    // variables before calling it. The program need not exist at the path given.
    AppFolders Folders() const {
        return ResolveAppFolders(CorvexProgram, m_root / "usr" / "bin" / "corvex");
    }

    fs::path m_root;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The mask drops the file type bits but keeps setuid, setgid and sticky, so a comparison with 0700
// also fails if one of those is set.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

} // namespace

TEST_F(AppFoldersTest, FollowsTheXdgVariables) {
    AppFolders folders = Folders();
    EXPECT_EQ(folders.shareFolder, m_root / "usr" / "share" / "corvex");
    EXPECT_EQ(folders.userFolder, m_root / "data" / "corvex");
    EXPECT_EQ(folders.autoSaveFolder, m_root / "state" / "corvex" / "corvex" / "autosave");
    EXPECT_EQ(folders.settingsFile, m_root / "config" / "Ostrand" / "corvex.ini");
    AppFolders viewer = ResolveAppFolders(LumoraProgram, m_root / "usr" / "bin" / "lumora");
    EXPECT_EQ(viewer.settingsFile, m_root / "config" / "Ostrand" / "lumora.ini");
    // Both programs share one user folder but must keep their automatic saves apart.
    EXPECT_EQ(viewer.userFolder, folders.userFolder);
    EXPECT_NE(viewer.autoSaveFolder, folders.autoSaveFolder);
}

TEST_F(AppFoldersTest, IgnoresEmptyOrRelativeXdgVariables) {
    setenv("XDG_DATA_HOME", "", 1);
    setenv("XDG_STATE_HOME", "relative/state", 1);
    unsetenv("XDG_CONFIG_HOME");
    AppFolders folders = Folders();
    EXPECT_EQ(folders.userFolder, m_root / "home" / ".local" / "share" / "corvex");
    // Going up twice removes the last two parts: state/corvex/corvex/autosave becomes
    // state/corvex.
    EXPECT_EQ(folders.autoSaveFolder.parent_path().parent_path(),
              m_root / "home" / ".local" / "state" / "corvex");
    EXPECT_EQ(folders.configFolder, m_root / "home" / ".config" / "Ostrand");
}

TEST_F(AppFoldersTest, CreatesUserFoldersWithAPrivateAutoSaveFolder) {
    AppFolders folders = Folders();
    ASSERT_TRUE(CreateUserFolders(folders));
    EXPECT_TRUE(fs::is_directory(folders.userFolder));
    EXPECT_TRUE(fs::is_directory(folders.configFolder));
    EXPECT_EQ(ModeOf(folders.autoSaveFolder), 0700u);

    // The folder now exists with a wider mode, so the second call has to narrow it back to 0700
    // and not merely accept it.
    ASSERT_EQ(chmod(folders.autoSaveFolder.c_str(), 0755), 0);
    ASSERT_TRUE(CreateUserFolders(folders));
    EXPECT_EQ(ModeOf(folders.autoSaveFolder), 0700u);
}

TEST_F(AppFoldersTest, RefusesALinkAsPrivateFolder) {
    fs::create_directories(m_root / "elsewhere");
    // The link leads to a real folder, so a check that followed links would accept it.
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "link");
    EXPECT_FALSE(EnsurePrivateFolder(m_root / "link"));
    Touch(m_root / "file");
    EXPECT_FALSE(EnsurePrivateFolder(m_root / "file"));
}

TEST_F(AppFoldersTest, FontDirectorySettingWinsWhenItNamesAnAbsoluteFolder) {
    AppFolders folders = Folders();
    // An absolute path is taken although nothing here creates the folder; an empty or relative
    // setting falls back to the user folder.
    EXPECT_EQ(ResolveDataFolder(folders, "/srv/cad"), fs::path("/srv/cad"));
    EXPECT_EQ(ResolveDataFolder(folders, ""), folders.userFolder);
    EXPECT_EQ(ResolveDataFolder(folders, "relative/fonts"), folders.userFolder);
}

TEST_F(AppFoldersTest, FindsCompanionFilesIgnoringCase) {
    Touch(m_root / "drawings" / "plan.vkt");
    Touch(m_root / "drawings" / "plan.mkt");
    Touch(m_root / "drawings" / "Other.MKT");
    Touch(m_root / "drawings" / "OTHER.mkt");
    fs::path drawings = m_root / "drawings";
    EXPECT_EQ(FindFileIgnoringCase(drawings, "plan.MKT"), drawings / "plan.mkt");
    // Neither file has exactly this spelling, and the expected one is first in byte order: 'T'
    // (0x54) sorts before 't' (0x74). The next line shows that an exact spelling goes first. Both
    // files can exist together only on a case-sensitive file system.
    EXPECT_EQ(FindFileIgnoringCase(drawings, "other.mkt"), drawings / "OTHER.mkt");
    EXPECT_EQ(FindFileIgnoringCase(drawings, "Other.MKT"), drawings / "Other.MKT");
    EXPECT_EQ(FindFileIgnoringCase(drawings, "plan.bak"), std::nullopt);
    // The path leads to an existing file, yet is refused because the argument must be a plain
    // name.
    EXPECT_EQ(FindFileIgnoringCase(drawings, "../drawings/plan.vkt"), std::nullopt);
    EXPECT_EQ(FindFileIgnoringCase(m_root / "missing", "plan.vkt"), std::nullopt);
}

TEST_F(AppFoldersTest, SearchesTheUserFolderBeforeTheShareFolder) {
    AppFolders folders = Folders();
    Touch(folders.shareFolder / "CORVEX.PCT");
    Touch(folders.shareFolder / "R_N_T.QFX");
    EXPECT_EQ(FindShareFile(folders, "corvex.pct"), folders.shareFolder / "CORVEX.PCT");
    Touch(folders.userFolder / "corvex.pct");
    // The share folder holds this exact spelling, but the order of folders outranks the match of
    // case.
    EXPECT_EQ(FindShareFile(folders, "CORVEX.PCT"), folders.userFolder / "corvex.pct");

    fs::path dataFolder = m_root / "fonts";
    // The data folder doesn't exist yet, so the search must pass over it and reach the share
    // folder.
    EXPECT_EQ(FindDataFile(folders, dataFolder, "R_N_T.QFX"), folders.shareFolder / "R_N_T.QFX");
    Touch(dataFolder / "R_N_T.QFX");
    EXPECT_EQ(FindDataFile(folders, dataFolder, "R_N_T.QFX"), dataFolder / "R_N_T.QFX");
    EXPECT_EQ(FindDataFile(folders, dataFolder, "leya.gbs"), std::nullopt);
}

TEST_F(AppFoldersTest, AProgramInABuildTreeFindsThatBuildsShareFolder) {
    EXPECT_TRUE(Folders().buildShareFolder.empty()) << "an installed program has none";
    // CMakeCache.txt marks the root of a build tree, here two levels above the folder holding the
    // program.
    Touch(m_root / "build" / "CMakeCache.txt");
    AppFolders built =
        ResolveAppFolders(CorvexProgram, m_root / "build" / "apps" / "corvex" / "corvex");
    EXPECT_EQ(built.buildShareFolder, m_root / "build" / "share" / "corvex");
}

TEST_F(AppFoldersTest, SearchesTheBuildTreeShareFolderLast) {
    AppFolders folders = Folders();
    // Set by hand, because Folders() resolves an installed path and leaves this field empty.
    folders.buildShareFolder = m_root / "build" / "share" / "corvex";
    Touch(folders.buildShareFolder / "CORVEX.PCT");
    EXPECT_EQ(FindShareFile(folders, "CORVEX.PCT"), folders.buildShareFolder / "CORVEX.PCT");
    Touch(folders.shareFolder / "CORVEX.PCT");
    EXPECT_EQ(FindShareFile(folders, "CORVEX.PCT"), folders.shareFolder / "CORVEX.PCT");
    folders.buildShareFolder.clear();
    EXPECT_EQ(FindShareFile(folders, "R_N_T.QFX"), std::nullopt);
}
