#include "platform/companion_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/regular_file.h"
#include "tests/support/long_names.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class CompanionFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "companion_files_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Read(const std::string& name) const {
        std::ifstream file(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    long Count() const {
        return std::distance(fs::directory_iterator(m_folder), fs::directory_iterator());
    }

    fs::path m_folder;
};

// The files wait under hidden names until MoveIn; a save that never gets there leaves the files
// of those names as they were and no temporary behind.
TEST_F(CompanionFilesTest, FilesTakeTheirNamesOnlyWhenMovedIn) {
    Put("plan_0001.BMP", "old picture");
    {
        CompanionFiles failed(m_folder);
        ASSERT_TRUE(failed.Add("plan_0001.BMP", {"new ", "picture"}));
        ASSERT_TRUE(failed.Add("plan_0002.BMP", {"second"}));
        EXPECT_EQ(Read("plan_0001.BMP"), "old picture");
    }
    EXPECT_EQ(Read("plan_0001.BMP"), "old picture");
    EXPECT_EQ(Count(), 1);

    CompanionFiles saved(m_folder);
    ASSERT_TRUE(saved.Add("plan_0001.BMP", {"first try"}));
    ASSERT_TRUE(saved.Add("plan_0001.BMP", {"new ", "picture"}));
    ASSERT_TRUE(saved.Add("plan_0002.BMP", {"second"}));
    EXPECT_TRUE(saved.MoveIn().empty());
    EXPECT_EQ(Read("plan_0001.BMP"), "new picture");
    EXPECT_EQ(Read("plan_0002.BMP"), "second");
    EXPECT_EQ(Count(), 2);
}

// A link or a folder under a name, planted before the save or while it runs, is left as it is,
// and so is the file a link leads to; the name is returned as not written.
TEST_F(CompanionFilesTest, ALinkOrAFolderUnderTheNameIsLeftAlone) {
    Put("private.txt", "private");
    fs::create_symlink(m_folder / "private.txt", m_folder / "early_0001.BMP");
    CompanionFiles pictures(m_folder);
    EXPECT_FALSE(pictures.Add("early_0001.BMP", {"picture"}));
    ASSERT_TRUE(pictures.Add("late_0001.BMP", {"picture"}));
    ASSERT_TRUE(pictures.Add("folder_0001.BMP", {"picture"}));
    fs::create_symlink(m_folder / "private.txt", m_folder / "late_0001.BMP");
    fs::create_directory(m_folder / "folder_0001.BMP");
    EXPECT_EQ(pictures.MoveIn(),
              (std::vector<std::string>{(m_folder / "late_0001.BMP").string(),
                                        (m_folder / "folder_0001.BMP").string()}));
    EXPECT_EQ(Read("private.txt"), "private");
    EXPECT_TRUE(fs::is_symlink(m_folder / "early_0001.BMP"));
    EXPECT_TRUE(fs::is_symlink(m_folder / "late_0001.BMP"));
    EXPECT_TRUE(fs::is_directory(m_folder / "folder_0001.BMP"));
    EXPECT_EQ(Count(), 4) << "a temporary was left";
}

// A file and its companion are saved as one: whichever step fails (the writer, a companion whose
// name a folder has, the check of the written file), the target and the companion's name keep what
// they had and no temporary is left; only a save whose every step succeeded puts both in place.
TEST_F(CompanionFilesTest, AFileAndItsCompanionsAreSavedAsOne) {
    struct Case {
        const char* name;
        bool writes;
        bool blocked;
        bool checks;
        CompanionSaveStep step;
    };
    const Case cases[] = {
        {"writer fails", false, false, true, CompanionSaveStep::NotWritten},
        {"companion blocked", true, true, true, CompanionSaveStep::CompanionsNotWritten},
        {"check fails", true, false, false, CompanionSaveStep::NotCheckedBack},
        {"all succeed", true, false, true, CompanionSaveStep::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("plan.dxf", "old plan");
        if (c.blocked) {
            fs::create_directory(m_folder / "plan_0001.BMP");
        }
        const long before = Count();
        const auto write = [&](int written, CompanionFiles& companions) {
            WriteAll(written, "new plan");
            companions.Add("plan_0001.BMP", {"new ", "picture"});
            return c.writes;
        };
        const auto check = [&](int written) {
            const std::optional<std::vector<uint8_t>> bytes = ReadOpenFile(written);
            return c.checks && bytes && std::string(bytes->begin(), bytes->end()) == "new plan";
        };
        const CompanionSave saved = SaveWithCompanions(
            m_folder / "plan.dxf", CompanionFiles::Existing::Replace, write, check);
        EXPECT_EQ(saved.step, c.step);
        const bool done = c.step == CompanionSaveStep::Done;
        EXPECT_EQ(Read("plan.dxf"), done ? "new plan" : "old plan");
        EXPECT_EQ(fs::is_regular_file(m_folder / "plan_0001.BMP"), done);
        EXPECT_EQ(Count(), before + (done ? 1 : 0)) << "a temporary was left";
        if (c.blocked) {
            EXPECT_EQ(saved.companions,
                      std::vector<std::string>{(m_folder / "plan_0001.BMP").string()});
        }
        if (done) {
            EXPECT_EQ(Read("plan_0001.BMP"), "new picture");
        }
        fs::remove_all(m_folder / "plan_0001.BMP");
    }
}

// The check reads the written file as a new reader of it does: through a new open of its own,
// for reading, of the very file written. Where the temporary's name leads to another file by the
// time of the check, that file is never read, and nothing takes the target's place.
TEST_F(CompanionFilesTest, TheCheckReadsANewOpenOfTheVeryFileWritten) {
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "the name redirected" : "the name kept");
        Put("plan.dxf", "old plan");
        Put("planted", "planted");
        struct stat written {};
        const auto write = [&](int fd, CompanionFiles&) {
            if (!WriteAll(fd, "new plan") || fstat(fd, &written) != 0) {
                return false;
            }
            const fs::path name = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
            return !redirected || rename((m_folder / "planted").c_str(), name.c_str()) == 0;
        };
        std::vector<std::string> read;
        const auto check = [&](int fd) {
            struct stat opened {};
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
            EXPECT_TRUE(fstat(fd, &opened) == 0 && SameFile(opened, written));
            const std::optional<std::vector<uint8_t>> bytes = ReadOpenFile(fd);
            read.emplace_back(bytes ? std::string(bytes->begin(), bytes->end()) : "");
            return true;
        };
        const CompanionSave saved = SaveWithCompanions(
            m_folder / "plan.dxf", CompanionFiles::Existing::Replace, write, check);
        EXPECT_EQ(saved.step,
                  redirected ? CompanionSaveStep::NotCheckedBack : CompanionSaveStep::Done);
        EXPECT_EQ(read,
                  redirected ? std::vector<std::string>{} : std::vector<std::string>{"new plan"});
        EXPECT_EQ(Read("plan.dxf"), redirected ? "old plan" : "new plan");
        for (const std::string& name : test_support::NameSet(m_folder)) {
            fs::remove(m_folder / name);
        }
    }
}

// A companion of the longest name companions may have is saved, and so are its temporaries: under
// the fixed hidden name and, while another save under way holds that, under the one with a random
// tail.
TEST_F(CompanionFilesTest, ACompanionOfTheLongestNameIsSavedWhateverItsTemporaryIsNamed) {
    const std::string name = std::string(CompanionFiles::LongestName() - 9, 'p') + "_0001.BMP";
    for (const bool fixedNameHeld : {false, true}) {
        SCOPED_TRACE(fixedNameHeld);
        const std::string held = ReplacementSiblingPath(m_folder / name).filename().string();
        if (fixedNameHeld) {
            Put(held, "another save's");
        }
        CompanionFiles companions(m_folder);
        ASSERT_TRUE(companions.Add(name, {"picture"})) << strerror(companions.Error());
        EXPECT_TRUE(companions.MoveIn().empty());
        EXPECT_EQ(Read(name), "picture");
        EXPECT_EQ(Count(), fixedNameHeld ? 2 : 1) << "a temporary was left";
        fs::remove(m_folder / name);
        fs::remove(m_folder / held);
    }
}

// A save's temporaries, its pictures' among them, stay locked until they have their names,
// however long the save stands still: the clean-up of killed saves never takes them.
TEST_F(CompanionFilesTest, TemporariesStayTheSavesUntilTheyHaveTheirNames) {
    const fs::path owner = m_folder / "plan.dxf";
    FileReplacement file(owner, FileAccess::Shared);
    CompanionFiles pictures(m_folder, CompanionFiles::Existing::KeepOthers);
    ASSERT_TRUE(file.Write("plan") && pictures.Add("plan_0001.BMP", {"one"}) &&
                pictures.Add("plan_0002.BMP", {"two"}));
    test_support::AgeHiddenFiles(m_folder);
    EXPECT_EQ(Count(), 3);
    for (const std::string& name : test_support::NameSet(m_folder)) {
        EXPECT_FALSE(RemoveAbandonedFile(m_folder / name)) << name;
    }
    ASSERT_TRUE(pictures.MoveIn().empty());
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(test_support::NameSet(m_folder),
              (std::set<std::string>{"plan.dxf", "plan_0001.BMP", "plan_0002.BMP"}));
}

} // namespace
} // namespace platform
