/*
 * Runs the recent file list and its count setting against a real ini file in a temporary folder.
 * The fixture attaches that file as the program's profile, and the count, Save and Load take no
 * file argument but work through it. A test can therefore write through the list, reopen the
 * profile as a new start would, and check what a second list reads.
 */
#include "shell/recent_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "tests/support/run_program.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable string rather than a path
        // or a literal.
        std::string folder = ::testing::TempDir() + "recent_files_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        OpenProfile();
    }
    void TearDown() override {
        // The profile was given the address of m_file, so it is detached while that object still
        // exists.
        platform::AttachProfile(nullptr);
        fs::remove_all(m_folder);
    }
    // A fresh start of the program on the settings file.
    void OpenProfile() {
        // Replaces the IniFile object and loads it anew, so later reads come from what reached the
        // disk; the new object must then be attached.
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        platform::AttachProfile(&*m_file);
    }
    std::vector<std::string> Paths(std::initializer_list<const char*> names) {
        std::vector<std::string> paths;
        for (const char* name : names) {
            paths.push_back((m_folder / name).string());
        }
        return paths;
    }

    fs::path m_folder;
    std::optional<platform::IniFile> m_file;
};

TEST_F(RecentFilesTest, TheCountComesFromMaxMruAndIsWrittenBack) {
    // No ini file exists yet, so the default of 10 is returned and also stored under the key.
    EXPECT_EQ(LoadRecentFileCount(), 10);
    EXPECT_EQ(m_file->Find("Condition", "MaxMRU"), "10");
    // Stored counts are held to 0 through 16: "40" gives 16 and "-3" gives 0.
    const std::pair<const char*, int> cases[] = {{"4", 4}, {"0", 0}, {"40", 16}, {"-3", 0}};
    for (const auto& [stored, count] : cases) {
        ASSERT_TRUE(platform::ProfilePutText("Condition", "MaxMRU", stored));
        EXPECT_EQ(LoadRecentFileCount(), count) << stored;
    }
}

TEST_F(RecentFilesTest, NewestComesFirstAndTheOldestFallsOutBeyondTheLimit) {
    RecentFileList list(3);
    for (const std::string& path : Paths({"a.vkt", "b.vkt", "c.vkt"})) {
        list.Add(path);
    }
    EXPECT_EQ(list.Entries(), Paths({"c.vkt", "b.vkt", "a.vkt"}));
    // Adding a path already listed moves it to the front without a duplicate, so d.vkt then pushes
    // out b.vkt, not a.vkt.
    list.Add((m_folder / "a.vkt").string());
    EXPECT_EQ(list.Entries(), Paths({"a.vkt", "c.vkt", "b.vkt"}));
    list.Add((m_folder / "d.vkt").string());
    EXPECT_EQ(list.Entries(), Paths({"d.vkt", "a.vkt", "c.vkt"}));
    // The index counts from zero: in d, a, c it takes out a.vkt.
    list.Remove(1);
    EXPECT_EQ(list.Entries(), Paths({"d.vkt", "c.vkt"}));
    // An empty path is ignored.
    list.Add("");
    EXPECT_EQ(list.Entries().size(), 2u);

    RecentFileList none(0);
    none.Add((m_folder / "a.vkt").string());
    EXPECT_TRUE(none.Entries().empty());
}

// The section as written is read back by another ini reader, and by the next start.
TEST_F(RecentFilesTest, TheSectionIsReadBackByConfigparserAndTheNextStart) {
    RecentFileList list(4);
    for (const std::string& path : Paths({"a.vkt", "図面.vkt", "c.dxf"})) {
        list.Add(path);
    }
    ASSERT_TRUE(list.Save());
    // Setting optionxform to str keeps the case of the keys, which configparser would lower, and
    // without interpolation a percent sign in a path stays plain text.
    const test_support::ProgramRun run =
        test_support::RunProgram({"/usr/bin/python3", "-c",
                                  "import sys, configparser\n"
                                  "parser = configparser.ConfigParser(interpolation=None)\n"
                                  "parser.optionxform = str\n"
                                  "parser.read(sys.argv[1], encoding='utf-8')\n"
                                  "for key, value in parser['Recent File List'].items():\n"
                                  "    print(key + '=' + value)\n",
                                  (m_folder / "corvex.ini").string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> written = Paths({"c.dxf", "図面.vkt", "a.vkt"});
    EXPECT_EQ(run.out,
              "File1=" + written[0] + "\nFile2=" + written[1] + "\nFile3=" + written[2] + "\n");

    // One entry fewer empties the key it no longer uses; the next start reads the rest.
    list.Remove(0);
    ASSERT_TRUE(list.Save());
    OpenProfile();
    // File3 was written by the first save, so it stays as an empty value; File4 never had an
    // entry, even with a limit of 4, so it is absent.
    EXPECT_EQ(m_file->Find("Recent File List", "File3"), "");
    EXPECT_FALSE(m_file->Find("Recent File List", "File4"));
    RecentFileList next(4);
    next.Load();
    EXPECT_EQ(next.Entries(), Paths({"図面.vkt", "a.vkt"}));

    // A smaller limit reads only as many entries.
    RecentFileList smaller(1);
    smaller.Load();
    EXPECT_EQ(smaller.Entries(), Paths({"図面.vkt"}));
}

} // namespace
} // namespace shell
