// Every save road over every kind of target (a file of one name or two, a link, the longest
// names a folder takes) and saves killed half-way: what the target, its other names and its
// folder hold afterwards.

#include "shell/document_saving.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/file_dialog_rules.h"
#include "engine/files/save_names.h"
#include "engine/settings/dialog_texts.h"
#include "tests/exchange/dwg/dwgfile/dwg_corpus_support.h"
#include "tests/shell/document_saving_test_support.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/fuse_volumes.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"
#include "tests/support/test_paths.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::DocumentSavingTest;
using documents_testing::FakeQuestions;
using documents_testing::ReadText;

// Runs work in a child process that a write past limit bytes kills, as a program killed in the
// middle of a save; true when the child was killed so.
bool KilledByFileSize(const std::function<void()>& work, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        work();
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
}

enum class Road { Save, SaveAs, DxfExport, DwgExport, Recovery, TwoNames };

struct RoadCase {
    const char* name;
    Road road;
    const char* extension;
};

// The roads of the save commands: Save, Save As, and the exports as DXF 2000 and DWG.
constexpr RoadCase CommandRoads[] = {
    {"save", Road::Save, ".vkt"},
    {"save as", Road::SaveAs, ".vkt"},
    {"DXF 2000 export", Road::DxfExport, ".dxf"},
    {"DWG export", Road::DwgExport, ".dwg"},
};

// $HOME a folder in which nothing can be made (a read-only mount where the test may mount one,
// else a folder without write permission, which binds every user but root) and $XDG_STATE_HOME
// unset, for the life of the scope. Usable() says whether $HOME refuses a new file.
class ReadOnlyHome {
public:
    explicit ReadOnlyHome(const fs::path& home) : m_home(home) {
        for (const char* name : {"HOME", "XDG_STATE_HOME"}) {
            const char* value = getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        fs::create_directories(home);
        const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        m_mounted = unshare(flags) == 0 &&
                    mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!m_mounted) {
            fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
        }
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_STATE_HOME");
    }
    ~ReadOnlyHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        if (m_mounted) {
            umount(m_home.c_str());
        }
        fs::permissions(m_home, fs::perms::owner_all);
    }
    ReadOnlyHome(const ReadOnlyHome&) = delete;
    ReadOnlyHome& operator=(const ReadOnlyHome&) = delete;

    bool Usable() const {
        std::error_code error;
        return !fs::create_directories(m_home / ".local" / "state", error);
    }

private:
    fs::path m_home;
    bool m_mounted = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Every save road writes its file beside the target and renames it into place, whatever the target
// is: a file of one name, of two names, or a symbolic link (written where it leads), with backups
// on, $HOME read-only and $XDG_STATE_HOME unset. The file reads back whole with its picture, the
// other name keeps the whole old file, the link stays a link, and nothing is beside the files but
// the backup and the pictures.
TEST_F(DocumentSavingTest, EveryRoadSavesEveryKindOfTargetByRename) {
    const ReadOnlyHome home(m_folder / "home");
    if (!home.Usable()) {
        GTEST_SKIP() << "no folder that refuses the test's files";
    }
    m_settings.backup = true;
    enum class Names { One, Two, Link };
    int cases = 0;
    for (const RoadCase& r : CommandRoads) {
        for (const Names names : {Names::One, Names::Two, Names::Link}) {
            SCOPED_TRACE(testing::Message() << r.name << ", names " << static_cast<int>(names));
            const fs::path folder = m_folder / ("case" + std::to_string(cases++));
            fs::create_directory(folder);
            const std::string name = std::string("plan") + r.extension;
            const fs::path target = folder / name;
            // Where the file is written: the target, or the end of the link in a folder of its own.
            const fs::path real = names == Names::Link ? folder / "real" / name : target;
            fs::create_directories(real.parent_path());
            std::unique_ptr<Document> old = ModifiedDocument(2);
            FakeQuestions first;
            first.m_paths = {real};
            ASSERT_TRUE(SaveDocument(*old,
                                     r.road == Road::Save || r.road == Road::SaveAs
                                         ? SaveKind::SaveAs
                                         : SaveKind::Export,
                                     first, m_settings));
            files::UnlockDocumentFile(old->Context().block.state);
            const std::vector<uint8_t> before = files::testing::ReadBytes(real);
            std::set<std::string> expected = {name};
            if (names == Names::Two) {
                fs::create_hard_link(target, folder / ("second" + std::string(r.extension)));
                expected.insert("second" + std::string(r.extension));
            }
            if (names == Names::Link) {
                fs::create_symlink(real, target);
                expected.insert("real");
            }
            std::unique_ptr<Document> document = PicturedDocument(4, 0x5A);
            FakeQuestions questions;
            questions.m_paths = {target};
            bool saved = false;
            if (r.road == Road::Save) {
                document->SetPathName(target, false, false);
                saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
            } else {
                saved = SaveDocument(*document,
                                     r.road == Road::SaveAs ? SaveKind::SaveAs : SaveKind::Export,
                                     questions, m_settings);
            }
            ASSERT_TRUE(saved);
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            EXPECT_EQ(ElementsAt(real), 5) << "four lines and the picture";
            std::string tilde = real.filename().string();
            files::MakeTildeBackupName(tilde);
            EXPECT_EQ(files::testing::ReadBytes(real.parent_path() / tilde), before);
            std::set<std::string> beside = {name, tilde};
            if (r.road == Road::DxfExport || r.road == Road::DwgExport) {
                beside.insert("plan_0001.BMP");
            }
            if (names == Names::Two) {
                EXPECT_EQ(files::testing::ReadBytes(folder / ("second" + std::string(r.extension))),
                          before);
            }
            if (names == Names::Link) {
                EXPECT_TRUE(fs::is_symlink(target));
                EXPECT_EQ(test_support::NameSet(real.parent_path()), beside);
            } else {
                expected.insert(beside.begin(), beside.end());
            }
            EXPECT_EQ(test_support::NameSet(folder), expected);
            files::UnlockDocumentFile(document->Context().block.state);
        }
    }
}

// A save of a file with two names killed, with backups and without: while it writes, as its file
// is to take a name by rename, as the backup road gives the previous file its hidden second name,
// and with SIGKILL at moments spread over the whole save. Both names always hold a whole drawing,
// the name saved the old or the new one and the other name the old one, and so does every name
// the backup road gave a drawing; the next save leaves nothing of the killed one beside the file.
TEST_F(DocumentSavingTest, ASaveOfAFileWithTwoNamesKilledAtAnyPointLosesNothing) {
    constexpr int OldLines = 2;
    constexpr int NewLines = 3000;
    constexpr int Moments = 12;
    const fs::path target = m_folder / "plan.vkt";
    const fs::path second = m_folder / "second.vkt";
    std::unique_ptr<Document> newer = ModifiedDocument(NewLines);
    newer->SetPathName(target, false, false);
    for (const bool backup : {false, true}) {
        SaveSettings saving = m_settings;
        saving.backup = backup;
        const auto save = [&] {
            FakeQuestions questions;
            SaveDocument(*newer, SaveKind::Save, questions, saving);
        };
        // The save as a child runs it whole, from its start to its end.
        SavedFile(target, OldLines);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_FALSE(test_support::KilledAfter(save, std::chrono::minutes(1)));
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        std::vector<std::pair<std::string, std::function<bool()>>> kills = {
            {"while writing",
             [&] { return KilledByFileSize(save, files::testing::ReadBytes(target).size() / 2); }},
            {"as a file takes a name", [&] { return test_support::KilledWhenReplacing(save); }},
        };
        if (backup) {
            kills.emplace_back("as the previous file takes a second name",
                               [&] { return test_support::KilledWhenLinking(save); });
        }
        for (int moment = 0; moment < Moments; ++moment) {
            kills.emplace_back("after " + std::to_string(moment) + "/" +
                                   std::to_string(Moments - 1) + " of the save",
                               [&, moment] {
                                   test_support::KilledAfter(save, whole * moment / (Moments - 1));
                                   return true;
                               });
        }
        for (const auto& [label, kill] : kills) {
            SCOPED_TRACE(testing::Message() << (backup ? "with backups, " : "") << label);
            for (const std::string& name : test_support::NameSet(m_folder)) {
                fs::remove(m_folder / name);
            }
            const std::vector<uint8_t> old = SavedFile(target, OldLines);
            fs::create_hard_link(target, second);
            ASSERT_TRUE(kill());
            const int shown = ElementsAt(target);
            EXPECT_TRUE(shown == OldLines || shown == NewLines) << shown;
            EXPECT_EQ(files::testing::ReadBytes(second), old);
            std::set<std::string> visible;
            for (const std::string& name : test_support::NameSet(m_folder)) {
                if (!name.starts_with('.')) {
                    visible.insert(name);
                    const int held = ElementsOfCopy(m_folder / name);
                    EXPECT_TRUE(held == OldLines || held == NewLines) << name << ": " << held;
                }
            }
            test_support::AgeHiddenFiles(m_folder);
            std::unique_ptr<Document> next = ModifiedDocument(5);
            next->SetPathName(target, false, false);
            FakeQuestions questions;
            ASSERT_TRUE(SaveDocument(*next, SaveKind::Save, questions, saving));
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            files::UnlockDocumentFile(next->Context().block.state);
            if (backup) {
                visible.insert("plan.vk~");
            }
            EXPECT_EQ(test_support::NameSet(m_folder), visible) << "a work file was left";
        }
    }
}

// A save killed between its two renames leaves the previous file under the target's name and the
// backup's at once. The next save keeps it as the backup and leaves nothing hidden beside it, also
// on a share over SFTP, which numbers each name of a file apart.
TEST_F(DocumentSavingTest, ABackupThatIsAlsoTheTargetStaysTheBackup) {
    const test_support::SftpShare share;
    std::vector<fs::path> folders = {m_folder};
    if (share.Refusal().empty()) {
        folders.push_back(share.Path());
    }
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder);
        const fs::path target = folder / "plan.vkt";
        const fs::path tilde = folder / "plan.vk~";
        const std::vector<uint8_t> old = SavedFile(target);
        fs::create_hard_link(target, tilde);
        std::unique_ptr<Document> document = ModifiedDocument(4);
        document->SetPathName(target, false, false);
        m_settings.backup = true;
        FakeQuestions questions;
        ASSERT_TRUE(SaveDocument(*document, SaveKind::Save, questions, m_settings));
        files::UnlockDocumentFile(document->Context().block.state);
        EXPECT_EQ(ElementsAt(target), 4);
        EXPECT_EQ(files::testing::ReadBytes(tilde), old);
        EXPECT_EQ(test_support::NameSet(folder), (std::set<std::string>{"plan.vkt", "plan.vk~"}));
        EXPECT_TRUE(questions.m_messages.empty());
    }
}

// An export of a.dwg killed as its file was to take its place, its picture already at its name;
// then a.dxf exported from the same drawing, which names that picture as its own; then a.dwg
// opened, and exported again from another drawing with another picture: a.dxf keeps its picture,
// which no open or save takes or writes over.
TEST_F(DocumentSavingTest, APictureAKilledExportLeftStaysWithTheFileThatNamesIt) {
    const fs::path dwg = m_folder / "a.dwg";
    const fs::path dxf = m_folder / "a.dxf";
    const auto exportTo = [&](Document& document, const fs::path& target) {
        FakeQuestions questions;
        questions.m_paths = {target};
        return SaveDocument(document, SaveKind::Export, questions, m_settings);
    };
    std::unique_ptr<Document> plain = ModifiedDocument(2);
    ASSERT_TRUE(exportTo(*plain, dwg));
    std::unique_ptr<Document> pictured = PicturedDocument(3, 0x11);
    ASSERT_TRUE(test_support::KilledWhenReplacing([&] { exportTo(*pictured, dwg); }));
    const fs::path picture = m_folder / "a_0001.BMP";
    ASSERT_TRUE(fs::exists(picture)) << "the picture had not taken its name";
    const std::vector<uint8_t> placed = files::testing::ReadBytes(picture);

    ASSERT_TRUE(exportTo(*pictured, dxf));
    EXPECT_NE(ReadText(dxf).find("a_0001.BMP"), std::string::npos);
    test_support::AgeHiddenFiles(m_folder);
    EXPECT_EQ(ElementsAt(dwg), 2);
    std::unique_ptr<Document> another = PicturedDocument(3, 0x22);
    ASSERT_TRUE(exportTo(*another, dwg));
    EXPECT_EQ(files::testing::ReadBytes(picture), placed);
    EXPECT_TRUE(fs::exists(m_folder / "a_0002.BMP"));
    EXPECT_EQ(ElementsAt(dxf), 4);
}

// The hidden names in folder: what a save left beside its files.
std::vector<std::string> HiddenNames(const fs::path& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : test_support::NameSet(folder)) {
        if (name.starts_with('.')) {
            hidden.push_back(name);
        }
    }
    return hidden;
}

// On a FAT32 volume through the FUSE FAT driver, whose open file can show its writer bytes from
// before the writer went back over them, the DWG exports of every release and the DXF export are
// saved with their pictures, under a new name and over the file they wrote, without a message:
// each opens whole with its picture beside it, nothing hidden is left, LibreDWG reads the DWG
// files and the DXF file passes the ezdxf audit.
TEST_F(DocumentSavingTest, EveryExportIsSavedWholeOnAFat32Volume) {
    const test_support::Fat32Volume volume;
    if (!volume.Refusal().empty()) {
        GTEST_SKIP() << volume.Refusal();
    }
    const struct {
        const char* name;
        const char* file;
        int dialogType;
        bool picture; // an R13 file holds none
    } exports[] = {
        {"DWG 2000", "plan.dwg", files::ExportDwg2000Type, true},
        {"DWG R14", "plan.dwg", files::ExportDwgR14Type, true},
        {"DWG R13", "plan.dwg", files::ExportDwgR13Type, false},
        {"DXF 2000", "plan.dxf", 0, true},
    };
    int cases = 0;
    for (const auto& e : exports) {
        const fs::path folder = volume.Path() / ("case" + std::to_string(cases++));
        ASSERT_TRUE(fs::create_directory(folder));
        const fs::path target = folder / e.file;
        for (const int lines : {4, 5}) {
            SCOPED_TRACE(testing::Message() << e.name << (lines == 4 ? ", new" : ", over it"));
            std::unique_ptr<Document> document =
                e.picture ? PicturedDocument(lines, 0x5A) : ModifiedDocument(lines);
            FakeQuestions questions;
            questions.m_paths = {target};
            questions.m_dialogType = e.dialogType;
            ASSERT_TRUE(SaveDocument(*document, SaveKind::Export, questions, m_settings));
            files::UnlockDocumentFile(document->Context().block.state);
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            EXPECT_EQ(ElementsAt(target), lines + (e.picture ? 1 : 0));
            EXPECT_EQ(fs::exists(folder / "plan_0001.BMP"), e.picture);
            EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{});
            if (e.dialogType != 0) {
                EXPECT_FALSE(dwg_test::PeerOutput(target).empty())
                    << "LibreDWG could not read the file";
            } else {
                EXPECT_EQ(documents_testing::EzdxfAudit(target),
                          "0 " + std::to_string(lines) + "\n");
            }
        }
    }
}

class LongNameSavingTest : public DocumentSavingTest {
protected:
    void SetUp() override {
        DocumentSavingTest::SetUp();
        m_settings.backup = true;
    }

    // A folder of its own for one case.
    fs::path CaseFolder() {
        const fs::path folder = m_folder / ("case" + std::to_string(m_cases++));
        fs::create_directory(folder);
        return folder;
    }

    // The sample drawing, which holds a picture, opened (its lock given up).
    std::unique_ptr<Document> DrawingWithPicture() {
        const fs::path source = m_folder / "sample.vkt";
        fs::copy_file(fs::path(test_support::TestDataFolder()) / "engine/files/sample_drawing.vkt",
                      source, fs::copy_options::skip_existing);
        std::unique_ptr<Document> document = Opened(source);
        if (document) {
            files::UnlockDocumentFile(document->Context().block.state);
        }
        return document;
    }

    int m_cases = 0;
};

// Every save road writes a file under names up to the longest a folder takes, in Latin letters
// and in Japanese: the file reads back whole, a second name keeps the old file, and nothing of
// the save is left beside it (the backup and the second name are the only other files).
TEST_F(LongNameSavingTest, EveryRoadSavesUnderTheLongestNames) {
    std::vector<RoadCase> roads(std::begin(CommandRoads), std::end(CommandRoads));
    roads.push_back({"auto-save and recovery", Road::Recovery, ".vkt"});
    roads.push_back({"file with two names", Road::TwoNames, ".vkt"});
    for (const size_t bytes : test_support::LongNameBytes) {
        for (const bool japanese : {false, true}) {
            for (const RoadCase& r : roads) {
                SCOPED_TRACE(testing::Message() << r.name << ", " << bytes << " bytes"
                                                << (japanese ? ", Japanese" : ""));
                const fs::path folder = CaseFolder();
                const std::string name = test_support::LongName(bytes, japanese, r.extension);
                const fs::path target = folder / name;
                std::set<std::string> expected = {name};
                FakeQuestions questions;
                std::unique_ptr<Document> document = ModifiedDocument(4);
                bool saved = false;
                std::vector<uint8_t> old;
                switch (r.road) {
                case Road::Save:
                case Road::TwoNames:
                    old = SavedFile(target);
                    if (r.road == Road::TwoNames) {
                        fs::create_hard_link(target, folder / "second.vkt");
                        expected.insert("second.vkt");
                    }
                    expected.insert(name.substr(0, name.size() - 1) + "~");
                    document->SetPathName(target, false, false);
                    saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
                    break;
                case Road::SaveAs:
                    questions.m_paths = {target};
                    saved = SaveDocument(*document, SaveKind::SaveAs, questions, m_settings);
                    break;
                case Road::DxfExport:
                case Road::DwgExport:
                    questions.m_paths = {target};
                    saved = SaveDocument(*document, SaveKind::Export, questions, m_settings);
                    break;
                case Road::Recovery: {
                    document->SetPathName(target, false, false);
                    document = RecoveredAfterAKill(*document, CaseFolder());
                    ASSERT_NE(document, nullptr);
                    saved = SaveDocument(*document, SaveKind::Save, questions, m_settings);
                    break;
                }
                }
                EXPECT_TRUE(saved);
                EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
                EXPECT_EQ(ElementsAt(target), 4);
                if (r.road == Road::TwoNames) {
                    EXPECT_EQ(files::testing::ReadBytes(folder / "second.vkt"), old);
                }
                EXPECT_EQ(test_support::NameSet(folder), expected);
                files::UnlockDocumentFile(document->Context().block.state);
            }
        }
    }
}

// Saves and exports killed half-way, in a drawing's write, a picture's, or once the pictures had
// taken their names but the file had not yet taken its place: the next open removes nothing and
// shows the old drawing; the next save of the file leaves none of their hidden files beside it,
// and the pictures the killed export placed stay, named by the export that follows. (The
// export's name is shorter: a picture's path holds it whole and must stay within the length the
// pictures' names are made for.)
TEST_F(LongNameSavingTest, WhatAKilledSaveLeftStaysThroughAnOpenAndGoesWithTheNextSave) {
    enum class Kill { NativeWrite, ExportWrite, ExportPlaced };
    const std::pair<const char*, Kill> kills[] = {
        {"a native save killed while writing", Kill::NativeWrite},
        {"an export killed while writing", Kill::ExportWrite},
        {"an export killed with its pictures placed", Kill::ExportPlaced},
    };
    std::unique_ptr<Document> pictured = DrawingWithPicture();
    ASSERT_NE(pictured, nullptr);
    for (const auto& [label, kill] : kills) {
        for (const bool thenSave : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << label << (thenSave ? ", then saved" : ", then opened"));
            const fs::path folder = CaseFolder();
            const bool native = kill == Kill::NativeWrite;
            const std::string name = native ? test_support::LongName(250, true, ".vkt")
                                            : test_support::LongName(120, true, ".dxf");
            const fs::path target = folder / name;
            std::set<std::string> before = {name};
            if (native) {
                SavedFile(target, 2);
            } else {
                // A drawing without pictures first: the killed export gives its pictures names
                // that were free.
                std::unique_ptr<Document> plain = ModifiedDocument(2);
                FakeQuestions first;
                first.m_paths = {target};
                ASSERT_TRUE(SaveDocument(*plain, SaveKind::Export, first, m_settings));
                fs::create_hard_link(target, folder / "second.dxf");
                before.insert("second.dxf");
            }
            const std::vector<uint8_t> old = files::testing::ReadBytes(target);
            std::unique_ptr<Document> big = ModifiedDocument(2000);
            big->SetPathName(target, false, false);
            const auto save = [&] {
                FakeQuestions questions;
                questions.m_paths = {target};
                SaveDocument(native ? *big : *pictured, native ? SaveKind::Save : SaveKind::Export,
                             questions, m_settings);
            };
            if (kill == Kill::ExportPlaced) {
                // The child ends as the file is to take its place, its pictures in theirs.
                ASSERT_TRUE(test_support::KilledWhenReplacing(save));
            } else {
                ASSERT_TRUE(KilledByFileSize(save, 8 * 1024));
            }
            ASSERT_FALSE(HiddenNames(folder).empty()) << "the kill left nothing";
            const std::set<std::string> left = test_support::NameSet(folder);
            std::set<std::string> pictures;
            std::copy_if(left.begin(), left.end(), std::inserter(pictures, pictures.end()),
                         [](const std::string& n) { return n.ends_with(".BMP"); });
            EXPECT_EQ(pictures.empty(), kill != Kill::ExportPlaced);
            test_support::AgeHiddenFiles(folder);
            if (!thenSave) {
                EXPECT_EQ(ElementsAt(target), 2);
                EXPECT_EQ(files::testing::ReadBytes(target), old);
                EXPECT_EQ(test_support::NameSet(folder), left);
                continue;
            }
            FakeQuestions questions;
            questions.m_paths = {target};
            EXPECT_TRUE(SaveDocument(native ? *big : *pictured,
                                     native ? SaveKind::Save : SaveKind::Export, questions,
                                     m_settings));
            EXPECT_TRUE(questions.m_messages.empty()) << questions.m_messages.front();
            before.insert(name.substr(0, name.size() - 1) + "~");
            std::set<std::string> found = test_support::NameSet(folder);
            for (const std::string& picture : pictures) {
                EXPECT_TRUE(found.contains(picture)) << picture;
            }
            const size_t written =
                std::erase_if(found, [](const std::string& n) { return n.ends_with(".BMP"); });
            EXPECT_EQ(written > 0, !native);
            EXPECT_EQ(found, before);
            files::UnlockDocumentFile(big->Context().block.state);
        }
    }
    files::UnlockDocumentFile(pictured->Context().block.state);
}

// A name longer than a folder takes is refused with the message of a name or disk the file cannot
// have (25514) and nothing else: no file, no other message, the document as it was.
TEST_F(LongNameSavingTest, ANameTheFileSystemRefusesGetsTheNameOrDiskMessageOnly) {
    for (const auto& [kind, extension] :
         {std::pair{SaveKind::SaveAs, ".vkt"}, std::pair{SaveKind::Export, ".dxf"},
          std::pair{SaveKind::Export, ".dwg"}}) {
        SCOPED_TRACE(extension);
        const fs::path folder = CaseFolder();
        const fs::path target = folder / test_support::LongName(NAME_MAX + 1, true, extension);
        std::unique_ptr<Document> document = ModifiedDocument(3);
        FakeQuestions questions;
        questions.m_paths = {target};
        EXPECT_FALSE(SaveDocument(*document, kind, questions, m_settings));
        EXPECT_EQ(questions.m_messages,
                  std::vector<std::string>{target.string() + "\n\n" +
                                           std::string(settings::DialogText(25514))});
        EXPECT_TRUE(test_support::NameSet(folder).empty());
        EXPECT_TRUE(document->IsModified());
        EXPECT_TRUE(document->Path().empty());
    }
}

} // namespace
} // namespace shell
