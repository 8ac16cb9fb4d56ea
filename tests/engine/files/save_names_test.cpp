/*
 * Exercises the naming, locking and companion-file helpers behind saving a drawing, against real
 * files in a folder made afresh for each test. The name makers rewrite the path handed to them, so
 * the tests build a path, call and compare the same string. A claim object keeps a temporary name
 * reserved for as long as it lives, which makes scopes and resets part of what is tested. Target
 * checks are run against a lock of this process and one of a child process. The memo tests go
 * through raw bytes, because case, encoding and length of the files matter.
 */
#include "engine/files/save_names.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "engine/files/document_lock.h"
#include "engine/model/drawing_state.h"
#include "platform/file_replacement.h"
#include "tests/engine/model/drawing_test_support.h"
#include "tests/support/long_names.h"

// POSIX leaves this declaration to the program; it hands the child started below the test's own
// environment.
extern char** environ;

namespace files {
namespace {

namespace fs = std::filesystem;

class SaveNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and m_folder is
        // taken from it only afterwards.
        std::string folder = ::testing::TempDir() + "save_names_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The temporary stream is closed at the end of the statement, so the bytes can be read by the
    // next call. An existing file is replaced.
    void Put(const std::string& name, std::string_view text) {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so a match with non-empty text also
    // shows that the file exists.
    std::string Read(const std::string& name) {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Path(const std::string& name) { return (m_folder / name).string(); }

    fs::path m_folder;
};

// The part after the last dot is brought to three characters: "v" keeps its one letter and gets
// two fill characters, while a name without a dot gets the dot and three of them.
TEST_F(SaveNamesTest, TildeAndTemporaryNamesKeepTwoCharactersOfTheExtension) {
    struct Case {
        const char* name;
        const char* tilde;
        const char* temporary;
    };
    const Case cases[] = {
        {"plan.vkt", "plan.vk~", "plan.vk_"},
        {"plan.v", "plan.v~~", "plan.v__"},
        {"plan", "plan.~~~", "plan.___"},
        {"a.b.VKT", "a.b.VK~", "a.b.VK_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tilde = Path(c.name);
        EXPECT_TRUE(MakeTildeBackupName(tilde));
        EXPECT_EQ(tilde, Path(c.tilde));
        std::string temporary = Path(c.name);
        WriteNameClaim claim;
        EXPECT_EQ(MakeUnderscoreBackupName(temporary, claim), 0);
        EXPECT_EQ(temporary, Path(c.temporary));
    }
    // The tilde name has no alternatives: once it is taken the call fails, where the temporary
    // name would move on to a digit.
    Put("plan.vk~", "old backup");
    std::string tilde = Path("plan.vkt");
    EXPECT_FALSE(MakeTildeBackupName(tilde));
}

TEST_F(SaveNamesTest, TheTemporaryNameStepsThroughTheDigitsUntilNoneIsFree) {
    std::string expected = "plan.vk_";
    // The expected name runs one step behind the digit: the round for '0' expects plan.vk_, the
    // round for '9' expects plan.vk8. Ten files then exist, and the next call returns 1 with the
    // path left as it was given.
    for (char digit = '0'; digit <= '9'; ++digit) {
        std::string path = Path("plan.vkt");
        // This claim ends with the round, so it is the file put under the name that makes the next
        // round step on.
        WriteNameClaim claim;
        ASSERT_EQ(MakeUnderscoreBackupName(path, claim), 0);
        EXPECT_EQ(path, Path(expected));
        Put(expected, "taken");
        expected = std::string("plan.vk") + digit;
    }
    std::string path = Path("plan.vkt");
    WriteNameClaim claim;
    EXPECT_EQ(MakeUnderscoreBackupName(path, claim), 1);
    EXPECT_EQ(path, Path("plan.vkt"));
}

// A temporary name one save holds is passed over by a second save at once, although nothing is
// under the name yet; once given up it is free again, and its hidden mark is gone. A mark a killed
// save left (older than the program, held by nobody) is taken over.
TEST_F(SaveNamesTest, ATemporaryNameAnotherSaveHoldsIsPassedOver) {
    std::string first = Path("plan.vkt");
    // Held in an optional so that the claim can be ended in the middle of the test, while the
    // second claim ends with its block.
    std::optional<WriteNameClaim> firstClaim(std::in_place);
    ASSERT_EQ(MakeUnderscoreBackupName(first, *firstClaim), 0);
    EXPECT_EQ(first, Path("plan.vk_"));
    EXPECT_FALSE(fs::exists(first)) << "the name itself stays free for the writer";
    {
        std::string second = Path("plan.vkt");
        WriteNameClaim secondClaim;
        ASSERT_EQ(MakeUnderscoreBackupName(second, secondClaim), 0);
        EXPECT_EQ(second, Path("plan.vk0"));
    }
    firstClaim.reset();
    EXPECT_EQ(test_support::NameSet(m_folder), std::set<std::string>{});

    // The mark is laid by hand at the path derived from the temporary name, and must exist before
    // the hidden files are aged.
    Put(platform::ReplacementSiblingPath(Path("plan.vk_")).filename().string(), "");
    test_support::AgeHiddenFiles(m_folder);
    std::string again = Path("plan.vkt");
    WriteNameClaim claim;
    ASSERT_EQ(MakeUnderscoreBackupName(again, claim), 0);
    EXPECT_EQ(again, Path("plan.vk_"));
}

// True means refused. A bare name passes, a known extension passes in either case, and a doubled
// dot is refused even before a known extension.
TEST(SaveNames, TypedNamesAreCheckedForTheirDotsAndTheGreaterThanSign) {
    const std::pair<const char*, bool> cases[] = {
        {"plan", false},         {"plan.vkt", false}, {"plan.jww", false}, {"plan.DXF", false},
        {"a.b.zms", false},      {"a>b", true},       {"plan.txt", true},  {"plan.", true},
        {".hidden", true},       {"", true},          {"plan..vkt", true}, {"図面.vkt", false},
        {"図面.テキスト", true},
    };
    for (const auto& [name, invalid] : cases) {
        EXPECT_EQ(IsInvalidSaveName(name), invalid) << name;
    }
}

TEST_F(SaveNamesTest, ATargetIsHeldWhileAnotherDocumentOrProgramLocksIt) {
    EXPECT_EQ(CheckSaveTarget(m_folder / "none.vkt"), SaveTargetState::Missing);
    Put("plan.vkt", "drawing");
    EXPECT_EQ(CheckSaveTarget(m_folder / "plan.vkt"), SaveTargetState::Writable);
    EXPECT_EQ(CheckSaveTarget(m_folder), SaveTargetState::OpenFailed);

    model::DocumentState document{};
    // A lock taken in this same process for another document already counts as held. It is
    // released again below, so that the later HeldByOther can only come from the child.
    ASSERT_NE(LockDocumentFile(m_folder / "plan.vkt", document), NoLockHandle);
    EXPECT_EQ(CheckSaveTarget(m_folder / "plan.vkt"), SaveTargetState::HeldByOther);
    UnlockDocumentFile(document);

    // util-linux flock holds the file from another process until it is stopped.
    const std::string target = Path("plan.vkt");
    // The sleep bounds how long the lock can outlive a test that stops before the kill.
    const char* argv[] = {"/usr/bin/flock", target.c_str(), "/bin/sleep", "30", nullptr};
    // In a process group of its own, so that the holder and its command stop together.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its own pid, which the
    // negative pid in the kill below relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t holder = 0;
    const int spawned =
        posix_spawn(&holder, argv[0], nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);
    SaveTargetState state = SaveTargetState::Writable;
    // The child needs time to start and take the lock, so the state is polled for up to 200 x 10
    // ms, about two seconds, and the first change ends the wait.
    for (int i = 0; i < 200 && state == SaveTargetState::Writable; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = CheckSaveTarget(target);
    }
    EXPECT_EQ(state, SaveTargetState::HeldByOther);
    // The sleep inherits the locked descriptor, so stopping flock alone would leave the file held.
    // The waitpid then collects the child.
    kill(-holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Read("plan.vkt"), "drawing");
}

TEST_F(SaveNamesTest, CompanionsAreFoundInAnyCaseAndNeverReplaced) {
    Put("old.mkt", "memo");
    Put("old.Zms", "cam");
    EXPECT_TRUE(CopyMemoFile(m_folder / "new.vkt", m_folder / "old.vkt"));
    EXPECT_TRUE(CopyCamSettingsFile(m_folder / "new.vkt", m_folder / "old.vkt"));
    EXPECT_EQ(Read("new.MKT"), "memo");
    EXPECT_EQ(Read("new.ZMS"), "cam");

    Put("kept.mkt", "the user's own");
    Put("kept.zms", "own settings");
    EXPECT_FALSE(CopyMemoFile(m_folder / "kept.vkt", m_folder / "old.vkt"));
    EXPECT_FALSE(CopyCamSettingsFile(m_folder / "kept.vkt", m_folder / "old.vkt"));
    EXPECT_EQ(Read("kept.mkt"), "the user's own");
    EXPECT_EQ(Read("kept.zms"), "own settings");
    // On a file system that tells case apart, a copy under the upper-case extension would have
    // left two memos beside one drawing.
    EXPECT_FALSE(fs::exists(m_folder / "kept.MKT"));

    // An older drawing's memo is its "MET" file; a drawing without companions copies nothing.
    Put("older.MET", "older memo");
    EXPECT_TRUE(CopyMemoFile(m_folder / "third.vkt", m_folder / "older.vuz"));
    EXPECT_EQ(Read("third.MKT"), "older memo");
    EXPECT_FALSE(CopyMemoFile(m_folder / "fourth.vkt", m_folder / "bare.vkt"));
    EXPECT_FALSE(CopyMemoFile(m_folder / "fifth.vkt", {}));
    EXPECT_FALSE(fs::exists(m_folder / "fourth.MKT"));
}

TEST_F(SaveNamesTest, MemosAreWrittenWholeInPlaceOfTheOldAndReadBackBounded) {
    // The memo already there has a lower-case extension; the new text must land under that name
    // instead of in a second file.
    Put("plan.mkt", "old memo");
    EXPECT_EQ(WriteSavePanelMemo(m_folder / "plan.vkt", "\x8a\xbf\x8e\x9a memo"), 0);
    EXPECT_EQ(Read("plan.mkt"), "\x8a\xbf\x8e\x9a memo");
    EXPECT_FALSE(fs::exists(m_folder / "plan.MKT"));
    EXPECT_EQ(WriteSaveMemo(m_folder / "plan.vuz", "older"), 0);
    EXPECT_EQ(Read("plan.MET"), "older");
    EXPECT_EQ(WriteSavePanelMemo(m_folder / "missing/plan.vkt", "x"), 1);

    Put("ctrlz.MKT", std::string("text\x1a"));
    EXPECT_EQ(ReadSaveMemo(m_folder / "ctrlz.MKT"), "text");
    EXPECT_EQ(ReadSaveMemo(m_folder / "none.MKT"), std::nullopt);

    // A memo beyond the bound is cut before a double-byte character it would split.
    std::string large(MaxMemoBytes - 1, 'a');
    // The file is now MaxMemoBytes + 3 long. A plain cut at the bound would keep the lead byte
    // 0x8a without its partner, so one byte less comes back.
    large += "\x8a\xbf\x8e\x9a";
    Put("large.MKT", large);
    const std::optional<std::string> read = ReadSaveMemo(m_folder / "large.MKT");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::string(MaxMemoBytes - 1, 'a'));
    // A 70000-byte memo (beyond a 16-bit size) comes back whole.
    Put("long.MKT", std::string(70000, 'm'));
    EXPECT_EQ(ReadSaveMemo(m_folder / "long.MKT")->size(), 70000u);
}

// A memo file is read under the wait cursor, down again once it is read; a memo file that is not
// there shows none.
TEST_F(SaveNamesTest, AMemoIsReadUnderTheWaitCursor) {
    model::testing::RecordingViewUpdates views;
    model::InstallViewUpdateSink(&views);
    Put("plan.MKT", "memo");
    EXPECT_EQ(ReadSaveMemo(m_folder / "plan.MKT"), "memo");
    EXPECT_EQ(views.m_calls, (std::vector<model::testing::ViewCall>{{"wait"}, {"restore"}}));
    views.m_calls.clear();
    EXPECT_EQ(ReadSaveMemo(m_folder / "none.MKT"), std::nullopt);
    EXPECT_TRUE(views.m_calls.empty());
    // The sink is a pointer to a local object and has to be taken out before that object ends. The
    // checks above are EXPECTs, so a failed one still reaches this line.
    model::InstallViewUpdateSink(nullptr);
}

} // namespace
} // namespace files
