// Saves that wait, hold or are held up: by a file another document or program holds, by file
// locks that cannot be taken, by the boxes a save shows its user, and under the wait cursor.

#include "shell/document_saving.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/save_checks.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/dialog_texts.h"
#include "engine/settings/shell_texts.h"
#include "platform/companion_files.h"
#include "platform/file_descriptor.h"
#include "platform/file_replacement.h"
#include "platform/save_lock.h"
#include "tests/shell/document_saving_test_support.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/long_names.h"
#include "tests/support/run_program.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::DocumentSavingTest;
using documents_testing::FakeQuestions;
using documents_testing::ReadText;

// An export stands still once its pictures are written, not yet in their places, for as long as
// another program takes to open and save another drawing of the folder (one whose work files are
// all of an earlier run): the export's temporaries stay, and it goes through with its pictures.
TEST_F(DocumentSavingTest, AnotherProgramsSaveLeavesARunningExportsPicturesAlone) {
    const fs::path other = m_folder / "other.vkt";
    SavedFile(other);
    m_settings.backup = true;
    const auto openAndSaveOther = [&] {
        std::unique_ptr<Document> opened = Opened(other);
        FakeQuestions questions;
        const bool saved = opened && SaveDocument(*opened, SaveKind::Save, questions, m_settings);
        _exit(saved ? 0 : 1);
    };
    const auto write = [&](int written, platform::CompanionFiles& pictures) {
        platform::WriteAll(written, "plan");
        if (!pictures.Add("plan_0001.BMP", {"first ", "picture"}) ||
            !pictures.Add("plan_0002.BMP", {"second picture"})) {
            return false;
        }
        test_support::AgeHiddenFiles(m_folder);
        const pid_t child = fork();
        if (child == 0) {
            openAndSaveOther();
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    const platform::CompanionSave saved = platform::SaveWithCompanions(
        m_folder / "plan.dxf", platform::CompanionFiles::Existing::KeepOthers, write);
    EXPECT_EQ(saved.step, platform::CompanionSaveStep::Done) << saved.error;
    EXPECT_EQ(ReadText(m_folder / "plan_0001.BMP"), "first picture");
    EXPECT_EQ(ReadText(m_folder / "plan_0002.BMP"), "second picture");
    EXPECT_EQ(ReadText(m_folder / "plan.dxf"), "plan");
    EXPECT_EQ(test_support::NameSet(m_folder),
              (std::set<std::string>{"other.vkt", "other.vk~", "plan.dxf", "plan_0001.BMP",
                                     "plan_0002.BMP"}));
}

// A save over an existing file and an export with a picture over one where no file lock can be
// taken at all (the next test runs this one with flock failing with ENOLCK, as on a network mount
// whose lock service is down; alone it runs with locks that work): a lock that fails for such a
// cause tells of no holder, so the document opens holding its file, and both go through without a
// question.
TEST_F(DocumentSavingTest, SavesOverExistingFilesGoOnWhereNoLockCanBeTaken) {
    const platform::FileDescriptor probe(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (flock(probe.Get(), LOCK_EX | LOCK_NB) != 0 && errno == ENOLCK) {
        std::cout << "flock: ENOLCK\n";
    }
    m_settings.backup = true;
    const fs::path target = m_folder / "plan.vkt";
    const std::vector<uint8_t> first = SavedFile(target, 2);
    std::unique_ptr<Document> document = Opened(target);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Context().block.state.fileLockWord, 1);
    ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, m_questions, m_settings));
    EXPECT_TRUE(m_questions.m_messages.empty()) << m_questions.m_messages.front();
    EXPECT_TRUE(m_questions.m_questions.empty()) << m_questions.m_questions.front();
    EXPECT_EQ(files::testing::ReadBytes(m_folder / "plan.vk~"), first);
    files::UnlockDocumentFile(document->Context().block.state);

    const fs::path exported = m_folder / "plan.dxf";
    std::ofstream(exported) << "old drawing";
    std::unique_ptr<Document> pictured = PicturedDocument(3, 0x33);
    FakeQuestions questions;
    questions.m_paths = {exported};
    ASSERT_TRUE(SaveDocument(*pictured, SaveKind::Export, questions, m_settings));
    EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
    EXPECT_EQ(ElementsAt(exported), 4);
    EXPECT_EQ(ReadText(m_folder / "plan.dx~"), "old drawing");
}

// The test above, run by its own program with every flock failing with ENOLCK (a preloaded shim).
TEST_F(DocumentSavingTest, SavesOverExistingFilesGoOnWhenFlockGivesEnolck) {
    const char* given = getenv("ASAN_OPTIONS");
    const std::optional<std::string> sanitizer =
        given ? std::optional<std::string>(given) : std::nullopt;
    const std::string options = sanitizer.value_or("") + ":verify_asan_link_order=0";
    setenv("LD_PRELOAD", FLOCK_FAILS_SHIM, 1);
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    const test_support::ProgramRun run = test_support::RunProgram(
        {"/proc/self/exe",
         "--gtest_filter=DocumentSavingTest.SavesOverExistingFilesGoOnWhereNoLockCanBeTaken"});
    unsetenv("LD_PRELOAD");
    if (sanitizer) {
        setenv("ASAN_OPTIONS", sanitizer->c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("flock: ENOLCK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

TEST_F(DocumentSavingTest, AFileHeldByAnotherDocumentIsNotWrittenOver) {
    const fs::path held = m_folder / "held.vkt";
    SavedFile(held);
    std::unique_ptr<Document> first = Opened(held);
    ASSERT_TRUE(HoldsLock(*first));
    const std::vector<uint8_t> before = files::testing::ReadBytes(held);
    const std::string heldText = settings::FormatShellText(settings::TargetHeldText, held.string());

    std::unique_ptr<Document> other = ModifiedDocument(5);
    m_questions.m_paths = {held};
    EXPECT_FALSE(SaveDocument(*other, SaveKind::SaveAs, m_questions, m_settings));
    EXPECT_EQ(m_questions.m_messages, std::vector<std::string>{heldText});
    EXPECT_EQ(files::testing::ReadBytes(held), before);
    EXPECT_TRUE(other->IsModified());

    // A second document on the same file could not lock it: while the first holds it, its save
    // is refused; once the first let go, it asks before writing over the other's changes.
    std::unique_ptr<Document> second = Opened(held);
    ASSERT_EQ(second->Context().block.state.fileLockWord, 0);
    FakeQuestions questions;
    EXPECT_FALSE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_messages, std::vector<std::string>{heldText});
    files::UnlockDocumentFile(first->Context().block.state);

    const std::string otherEdit =
        settings::FormatShellText(settings::OverwriteOtherEditText, held.string());
    questions.m_yes = false;
    EXPECT_FALSE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_questions, std::vector<std::string>{otherEdit});
    EXPECT_EQ(files::testing::ReadBytes(held), before);
    questions.m_yes = true;
    EXPECT_TRUE(SaveDocument(*second, SaveKind::Save, questions, m_settings));
    EXPECT_EQ(questions.m_questions.size(), 2u);
    EXPECT_TRUE(HoldsLock(*second));
    files::UnlockDocumentFile(second->Context().block.state);
}

// The wait cursor as the views show it: how many times it is up now, the fewest it ever was, and
// each call in turn.
class CursorViews final : public model::NullViewUpdateSink {
public:
    void ShowWaitCursor() override {
        ++m_depth;
        m_calls.emplace_back("wait");
    }
    void RestoreCursor() override {
        --m_depth;
        m_lowest = std::min(m_lowest, m_depth);
        m_calls.emplace_back("restore");
    }

    int m_depth = 0;
    int m_lowest = 0;
    std::vector<std::string> m_calls;
};

// The test's views in place of the fixture's for as long as the scope lasts.
class InstalledViews {
public:
    InstalledViews(model::ViewUpdateSink& views, model::ViewUpdateSink& fixtures)
        : m_fixtures(fixtures) {
        model::InstallViewUpdateSink(&views);
    }
    ~InstalledViews() { model::InstallViewUpdateSink(&m_fixtures); }
    InstalledViews(const InstalledViews&) = delete;
    InstalledViews& operator=(const InstalledViews&) = delete;

private:
    model::ViewUpdateSink& m_fixtures;
};

// Answers as FakeQuestions does and notes how far the wait cursor was up at each dialog, box and
// question, and whether a save held the lock of target then, and the text of each box and question
// in turn; and how far it was up when the save names the folder of its target.
class CursorQuestions : public FakeQuestions {
public:
    CursorQuestions(const CursorViews& views, fs::path target)
        : m_views(views), m_target(std::move(target)) {}

    std::optional<fs::path> ChooseSavePath(int titleId, const fs::path& suggested) override {
        NoteBox();
        return FakeQuestions::ChooseSavePath(titleId, suggested);
    }
    void ShowMessage(const std::string& text) override {
        NoteBox();
        m_shown.push_back(text);
        FakeQuestions::ShowMessage(text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        NoteBox();
        m_shown.push_back(text);
        return FakeQuestions::AskYesNo(text, caption);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        NoteBox();
        m_shown.push_back(text);
        FakeQuestions::ShowError(text, caption);
    }
    void RememberSaveFolder(SaveKind kind, const std::string& folder) override {
        m_lockedDepths.push_back(m_views.m_depth);
        FakeQuestions::RememberSaveFolder(kind, folder);
    }

    std::vector<int> m_boxDepths;
    int m_boxesUnderLock = 0;
    std::vector<int> m_lockedDepths;
    std::vector<std::string> m_shown;

private:
    void NoteBox() {
        m_boxDepths.push_back(m_views.m_depth);
        platform::SaveLock probe;
        if (probe.Take(m_target, std::chrono::milliseconds(0)) == platform::SaveLockState::Busy) {
            ++m_boxesUnderLock;
        }
    }

    const CursorViews& m_views;
    fs::path m_target;
};

// Gives every temporary name of target ("plan.vk_", "plan.vk0" ... "plan.vk8") a file, so that a
// save with backups on finds none free.
void TakeEveryTemporaryName(const fs::path& target) {
    for (const char last : std::string_view("_012345678")) {
        std::string name = target.string();
        name.back() = last;
        files::testing::WriteBytes(name, {2});
    }
}

// The wait cursor is up from the save's checks of its target to its end, over every road (Save of
// an existing file, Save As to a new name, a DXF export) with backups on and off, on every stop:
// it comes after the overwrite question, so a No leaves it down; a read-only target, a target
// another document holds, a write that fails and every temporary name taken (the save goes on
// without backup) each show their box with the cursor lifted and the save's lock let go, and once
// the save has ended the cursor is down again, shown as often as restored. While the save holds
// its lock the cursor is up.
TEST_F(DocumentSavingTest, TheWaitCursorCoversTheSaveAndEveryBoxWaitsWithoutItOrTheLock) {
    struct Road {
        const char* name;
        SaveKind kind;
        const char* extension;
    };
    const Road roads[] = {
        {"save", SaveKind::Save, ".vkt"},
        {"save as", SaveKind::SaveAs, ".vkt"},
        {"DXF export", SaveKind::Export, ".dxf"},
    };
    enum class Stop { None, OverwriteNo, ReadOnly, NoTemporaryName, WriteFails, HeldByOther };
    struct StopCase {
        const char* name;
        Stop stop;
        bool saved;
        bool locked; // the save came as far as its lock
    };
    const StopCase stops[] = {
        {"no stop", Stop::None, true, true},
        {"the overwrite question answered No", Stop::OverwriteNo, false, false},
        {"a read-only target", Stop::ReadOnly, false, false},
        {"every temporary name taken", Stop::NoTemporaryName, true, true},
        {"a write that fails", Stop::WriteFails, false, true},
        {"a target another document holds", Stop::HeldByOther, false, true},
    };
    int cases = 0;
    for (const Road& road : roads) {
        for (const bool backup : {false, true}) {
            for (const StopCase& stop : stops) {
                SCOPED_TRACE(testing::Message()
                             << road.name << (backup ? ", backups on, " : ", ") << stop.name);
                const fs::path folder = m_folder / ("case" + std::to_string(cases++));
                fs::create_directory(folder);
                const fs::path target = folder / (std::string("plan") + road.extension);
                // Save As goes to a new name; every other road, and every stop, to a file there.
                if (road.kind != SaveKind::SaveAs || stop.stop != Stop::None) {
                    SavedFile(target);
                }
                std::unique_ptr<Document> holder;
                std::vector<std::string> expected; // the start of each message shown
                switch (stop.stop) {
                case Stop::None:
                case Stop::OverwriteNo:
                    break;
                case Stop::ReadOnly:
                    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
                    expected = {
                        settings::FormatShellText(settings::ReadOnlyTargetText, target.string())};
                    break;
                case Stop::NoTemporaryName:
                    TakeEveryTemporaryName(target);
                    if (backup) {
                        expected = {std::string(settings::ShellText(settings::NoBackupNameText))};
                    }
                    break;
                case Stop::WriteFails:
                    expected = {target.string() + "\n\n" +
                                std::string(settings::DialogText(25514))};
                    break;
                case Stop::HeldByOther:
                    holder = ModifiedDocument();
                    ASSERT_NE(files::LockDocumentFile(target, holder->Context().block.state),
                              files::NoLockHandle);
                    expected = {
                        settings::FormatShellText(settings::TargetHeldText, target.string())};
                    break;
                }

                std::unique_ptr<Document> document =
                    ModifiedDocument(stop.stop == Stop::WriteFails ? 2000 : 3);
                if (road.kind == SaveKind::Save) {
                    document->SetPathName(target, false, false);
                }
                SaveSettings saving = m_settings;
                saving.backup = backup;
                saving.confirmOverwrite = stop.stop == Stop::OverwriteNo;
                CursorViews views;
                CursorQuestions questions(views, target);
                questions.m_paths = {target};
                questions.m_yes = stop.stop != Stop::OverwriteNo;
                bool saved = false;
                {
                    const InstalledViews installed(views, m_views);
                    std::optional<test_support::FileSizeLimit> full;
                    if (stop.stop == Stop::WriteFails) {
                        full.emplace(1024);
                    }
                    saved = SaveDocument(*document, road.kind, questions, saving);
                }
                files::UnlockDocumentFile(document->Context().block.state);
                if (holder) {
                    files::UnlockDocumentFile(holder->Context().block.state);
                }

                EXPECT_EQ(saved, stop.saved);
                ASSERT_EQ(questions.m_messages.size(), expected.size());
                for (size_t n = 0; n < expected.size(); ++n) {
                    EXPECT_TRUE(questions.m_messages[n].starts_with(expected[n]))
                        << questions.m_messages[n];
                }
                if (stop.stop == Stop::OverwriteNo) {
                    EXPECT_EQ(questions.m_questions.size(), 1u);
                    EXPECT_EQ(views.m_calls, std::vector<std::string>{});
                } else {
                    ASSERT_FALSE(views.m_calls.empty()) << "the wait cursor was never shown";
                    EXPECT_EQ(views.m_calls.front(), "wait");
                }
                EXPECT_EQ(questions.m_boxDepths, std::vector<int>(questions.m_boxDepths.size(), 0));
                EXPECT_EQ(questions.m_boxesUnderLock, 0) << "a box waited with the lock held";
                EXPECT_EQ(questions.m_lockedDepths,
                          stop.locked ? std::vector<int>{1} : std::vector<int>{});
                EXPECT_EQ(views.m_depth, 0) << "the wait cursor was left up";
                EXPECT_EQ(views.m_lowest, 0) << "the cursor was restored more than shown";
            }
        }
    }
}

// A document opened while another document held its file, saved to that file with backups on and
// every temporary name taken: the user reads that no backup is kept (21027) before the question
// whether to write over the other's changes (26574), each with the wait cursor lifted and the lock
// free, and the folder is stored for the next dialog before the question. Answered No, nothing is
// written; Yes, the drawing is written in place.
TEST_F(DocumentSavingTest, NoBackupIsToldBeforeTheOtherChangesQuestionAndTheFolderIsStoredFirst) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "answered Yes" : "answered No");
        const fs::path folder = m_folder / (yes ? "yes" : "no");
        fs::create_directory(folder);
        const fs::path target = folder / "plan.vkt";
        SavedFile(target);
        TakeEveryTemporaryName(target);
        const std::vector<uint8_t> before = files::testing::ReadBytes(target);
        std::unique_ptr<Document> document = ModifiedDocument(3);
        document->SetPathName(target, false, false);
        {
            // Opened while another document held the file: it has no lock of its own.
            std::unique_ptr<Document> other = Opened(target);
            files::LockDocumentFile(target, document->Context().block.state);
            files::UnlockDocumentFile(other->Context().block.state);
        }
        ASSERT_EQ(document->Context().block.state.fileLockWord, 0);
        SaveSettings saving = m_settings;
        saving.backup = true;
        CursorViews views;
        CursorQuestions questions(views, target);
        questions.m_yes = yes;
        bool saved = false;
        {
            const InstalledViews installed(views, m_views);
            saved = SaveDocument(*document, SaveKind::Save, questions, saving);
        }
        files::UnlockDocumentFile(document->Context().block.state);

        EXPECT_EQ(saved, yes);
        EXPECT_EQ(
            questions.m_shown,
            (std::vector<std::string>{
                std::string(settings::ShellText(settings::NoBackupNameText)),
                settings::FormatShellText(settings::OverwriteOtherEditText, target.string())}));
        EXPECT_EQ(questions.m_boxDepths, (std::vector<int>{0, 0}));
        EXPECT_EQ(questions.m_boxesUnderLock, 0) << "a box waited with the lock held";
        EXPECT_EQ(questions.m_folders, (std::vector<std::pair<SaveKind, std::string>>{
                                           {SaveKind::Save, folder.string()}}));
        if (yes) {
            EXPECT_EQ(ElementsAt(target), 3);
        } else {
            EXPECT_EQ(files::testing::ReadBytes(target), before);
        }
        EXPECT_EQ(views.m_depth, 0) << "the wait cursor was left up";
    }
}

// Answers as FakeQuestions does, but stands in the box or question of the text held, the first
// time it shows, until the test says to go on: it writes a byte to told once the box is up and
// reads one from goOn before it answers.
class HeldBoxQuestions : public FakeQuestions {
public:
    HeldBoxQuestions(std::string held, int told, int goOn)
        : m_held(std::move(held)), m_told(told), m_goOn(goOn) {}

    void ShowMessage(const std::string& text) override {
        Hold(text);
        FakeQuestions::ShowMessage(text);
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        Hold(text);
        return FakeQuestions::AskYesNo(text, caption);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        Hold(text);
        FakeQuestions::ShowError(text, caption);
    }

private:
    void Hold(const std::string& text) {
        if (text != m_held || m_wasHeld) {
            return;
        }
        m_wasHeld = true;
        char byte = 'b';
        if (write(m_told, &byte, 1) == 1) {
            [[maybe_unused]] const ssize_t went = read(m_goOn, &byte, 1);
        }
    }

    std::string m_held;
    int m_told;
    int m_goOn;
    bool m_wasHeld = false;
};

// A save run in a child process, as another program's (saves work on the one drawing state),
// its outcome the child's exit status. A child still running when the test ends is killed.
class ForkedSave {
public:
    explicit ForkedSave(const std::function<int()>& work) {
        m_child = fork();
        if (m_child == 0) {
            _exit(work());
        }
    }
    ~ForkedSave() {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    ForkedSave(const ForkedSave&) = delete;
    ForkedSave& operator=(const ForkedSave&) = delete;

    // The child's exit status once it has ended; -1 when it did not exit by itself.
    int Wait() {
        int status = 0;
        const bool ended = m_child > 0 && waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_child = -1;
};

// What a save in a child tells by its exit status.
enum ChildOutcome {
    ChildSaved = 0,
    ChildFailed = 1,
    ChildRefusedWhileHeld = 2, // with the refusal of a target another save holds (26572)
};

int OutcomeOf(bool saved, const FakeQuestions& questions, const fs::path& target) {
    if (saved) {
        return ChildSaved;
    }
    const std::vector<std::string>& shown = questions.m_messages;
    return std::find(shown.begin(), shown.end(), files::TargetHeldRefusal(target).message) !=
                   shown.end()
               ? ChildRefusedWhileHeld
               : ChildFailed;
}

// A byte from fd; false when the writer closed it first, or wrote nothing for longer than any
// save takes.
bool ReadByte(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    return poll(&waiting, 1, 120'000) == 1 && read(fd, &byte, 1) == 1;
}

// A save whose box waits for its user holds no lock meanwhile: while the first save of a file
// shows that no temporary name is free (21027, backups on) or asks whether to write over the
// changes of another (26574, for a document that could not lock its own file), a second save of
// the file, which waits a moment only for a save that holds the lock, saves at once. The first
// then goes on and saves, and the file ends with its drawing, as the save that ended last.
TEST_F(DocumentSavingTest, ASaveWhoseBoxIsOpenDoesNotHoldUpAnotherSaveOfTheFile) {
    constexpr int OldLines = 2;
    constexpr int FirstLines = 3;
    constexpr int SecondLines = 4;
    struct Case {
        const char* name;
        bool backup;
        bool everyTemporaryNameTaken; // else the first's document could not lock its file
    };
    const Case cases[] = {
        {"no temporary name free", true, true},
        {"the document's own file written over", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_folder / ("held" + std::to_string(n++));
        fs::create_directory(folder);
        const fs::path target = folder / "plan.vkt";
        SavedFile(target, OldLines);
        if (c.everyTemporaryNameTaken) {
            TakeEveryTemporaryName(target);
        }
        SaveSettings saving = m_settings;
        saving.backup = c.backup;
        SaveSettings hurried = saving;
        hurried.saveLockWait = std::chrono::milliseconds(200);
        const std::string held =
            c.everyTemporaryNameTaken
                ? std::string(settings::ShellText(settings::NoBackupNameText))
                : settings::FormatShellText(settings::OverwriteOtherEditText, target.string());

        int inBox[2];
        int goOn[2];
        ASSERT_EQ(pipe(inBox), 0);
        const platform::FileDescriptor boxRead(inBox[0]);
        platform::FileDescriptor boxWrite(inBox[1]);
        ASSERT_EQ(pipe(goOn), 0);
        platform::FileDescriptor goOnRead(goOn[0]);
        const platform::FileDescriptor goOnWrite(goOn[1]);
        ForkedSave first([&] {
            std::unique_ptr<Document> document = ModifiedDocument(FirstLines);
            document->SetPathName(target, false, false);
            if (!c.everyTemporaryNameTaken) {
                // Opened while another document held the file: it has no lock of its own.
                std::unique_ptr<Document> other = Opened(target);
                files::LockDocumentFile(target, document->Context().block.state);
                files::UnlockDocumentFile(other->Context().block.state);
            }
            HeldBoxQuestions questions(held, inBox[1], goOn[0]);
            const bool saved = SaveDocument(*document, SaveKind::Save, questions, saving);
            return OutcomeOf(saved, questions, target);
        });
        boxWrite = platform::FileDescriptor();
        goOnRead = platform::FileDescriptor();
        ASSERT_TRUE(ReadByte(boxRead.Get())) << "the first save never showed its box";

        ForkedSave second([&] {
            std::unique_ptr<Document> document = ModifiedDocument(SecondLines);
            document->SetPathName(target, false, false);
            FakeQuestions questions;
            const bool saved = SaveDocument(*document, SaveKind::Save, questions, hurried);
            return OutcomeOf(saved, questions, target);
        });
        EXPECT_EQ(second.Wait(), ChildSaved) << "the second save was held up by the first's box";
        EXPECT_EQ(ElementsAt(target), SecondLines);

        ASSERT_EQ(write(goOnWrite.Get(), "g", 1), 1);
        EXPECT_EQ(first.Wait(), ChildSaved);
        EXPECT_EQ(ElementsAt(target), FirstLines);
    }
}

} // namespace
} // namespace shell
