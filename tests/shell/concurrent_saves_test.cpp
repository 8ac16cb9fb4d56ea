// Two saves of one file at once, as two programs make them, each in a child whose calls of the
// kinds that matter wait for the test (test_support::HeldChild), so that each can be held at a
// fixed point while the other goes on.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/save_names.h"
#include "platform/file_replacement.h"
#include "shell/document_saving.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using documents_testing::FakeQuestions;
using documents_testing::ShellDocumentsFixture;
using test_support::HeldCall;
using test_support::HeldChild;

constexpr int OldLines = 2;   // the drawing the target holds before the two saves
constexpr int HeldLines = 3;  // the save that comes to its fixed point first and ends first
constexpr int OtherLines = 4; // the save that comes to its point second and ends last

// What a held save's child tells by its exit status.
enum SaveOutcome {
    SavedAndInPlace = 0, // "saved", and the target held its drawing when it said so
    FailedAndAbsent = 1, // "failed", and its drawing is not in the target
    SavedButAbsent = 2,
    FailedButInPlace = 3,
};

// The drawing kinds two saves at once are tried with: a native drawing saved by Save, and a
// DXF 2000 file written by Export.
struct DrawingKind {
    const char* name;
    const char* extension;
    SaveKind kind;
};
constexpr DrawingKind Kinds[] = {
    {"native", ".vkt", SaveKind::Save},
    {"DXF 2000", ".dxf", SaveKind::Export},
};

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The name with its extension's last character replaced: the tilde backup, the first temporary
// name.
fs::path WithLast(const fs::path& path, char last) {
    std::string name = path.string();
    name.back() = last;
    return name;
}

class ConcurrentSavesTest : public ShellDocumentsFixture {
protected:
    // A save of a drawing of lines lines to target by the kind's command; true when it said
    // "saved". The questions answered are the test's own.
    bool Save(const DrawingKind& kind, const fs::path& target, int lines, bool pictured,
              const SaveSettings& settings, FakeQuestions& questions) {
        std::unique_ptr<Document> document =
            pictured ? PicturedDocument(lines, 0x3C) : ModifiedDocument(lines);
        document->SetPathName(target, false, false);
        questions.m_paths = {target};
        const bool saved = SaveDocument(*document, kind.kind, questions, settings);
        files::UnlockDocumentFile(document->Context().block.state);
        return saved;
    }

    // The target as it stands before the saves: a drawing of OldLines lines, of mode.
    void PutOldDrawing(const DrawingKind& kind, const fs::path& target, mode_t mode) {
        FakeQuestions questions;
        ASSERT_TRUE(Save(kind, target, OldLines, false, {}, questions));
        ASSERT_EQ(chmod(target.c_str(), mode), 0);
    }

    // A save of lines lines (and a picture when pictured) for a held child; its outcome is the
    // child's exit status.
    std::function<int()> HeldSave(const DrawingKind& kind, const fs::path& target, int lines,
                                  bool pictured, const SaveSettings& settings) {
        return [=, this, &kind] {
            FakeQuestions questions;
            const bool saved = Save(kind, target, lines, pictured, settings, questions);
            const bool inPlace = ElementsAt(target) == lines + (pictured ? 1 : 0);
            return saved ? (inPlace ? SavedAndInPlace : SavedButAbsent)
                         : (inPlace ? FailedButInPlace : FailedAndAbsent);
        };
    }

    fs::path Folder(const std::string& name) {
        const fs::path folder = m_folder / name;
        fs::create_directory(folder);
        return folder;
    }
};

// A fixed point of a save, as the call it stands still at.
struct HoldPoint {
    const char* name;
    std::function<bool(const HeldCall&)> at;
};

// The temporary names of target ("plan.vk_", "plan.vk0" ... "plan.vk8").
std::vector<std::string> WriteNames(const fs::path& target) {
    std::vector<std::string> names;
    for (const char last : std::string_view("_012345678")) {
        names.push_back(WithLast(target, last).string());
    }
    return names;
}

// The points of a save to target, which writes under one of its temporary names with backups on
// and under the target's own without: after its plan (the temporary its writer fills is about to
// be made), after its file is written (about to take the target's name, or with backups on, the
// file under the temporary name about to take the target's access), and with backups on between
// the renames (the backup in place, the new file about to take the target's name).
std::vector<HoldPoint> HoldPoints(const fs::path& target, bool backup) {
    const std::vector<std::string> written =
        backup ? WriteNames(target) : std::vector<std::string>{target.string()};
    const auto isWritten = [=](const std::string& path) {
        return std::find(written.begin(), written.end(), path) != written.end();
    };
    // The writer's temporary: with random characters added, as the fixed hidden name of a
    // temporary name marks its claim; without backups the target's fixed one while it is free.
    const auto writersTemporary = [=](const std::string& path) {
        for (const std::string& name : written) {
            const std::string fixed = platform::ReplacementSiblingPath(name).string();
            if (path.starts_with(fixed + ".") || (!backup && path == fixed)) {
                return true;
            }
        }
        return false;
    };
    std::vector<HoldPoint> points = {
        {"after planning",
         [=](const HeldCall& call) {
             return call.kind == HeldCall::Kind::Create && writersTemporary(call.from);
         }},
        {"after writing its file",
         [=](const HeldCall& call) {
             return backup ? call.kind == HeldCall::Kind::ModeChange && isWritten(call.from)
                           : call.kind == HeldCall::Kind::Rename && call.to == target.string();
         }},
    };
    if (backup) {
        points.push_back({"between the renames", [=](const HeldCall& call) {
                              return (call.kind == HeldCall::Kind::Exchange ||
                                      call.kind == HeldCall::Kind::Rename) &&
                                     isWritten(call.from) && call.to == target.string();
                          }});
    }
    return points;
}

// Two saves of one file at once, over a file of one name and of two names, native and DXF 2000,
// with backups and without: the first runs to a fixed point and stands there (after its plan,
// after writing its file, between its renames), the second runs to a fixed point of its own and
// stands there, then the first ends, then the second. Both say "saved" with their drawing in the
// target when they say so; the target ends with the whole drawing of the save that ended last,
// the backup with the whole drawing of the other, the other name with the old drawing, and
// nothing else is left beside them.
TEST_F(ConcurrentSavesTest, TwoSavesOfOneFileAtOnceEachSaveTheirWholeDrawing) {
    int cases = 0;
    for (const DrawingKind& kind : Kinds) {
        for (const bool twoNames : {false, true}) {
            for (const bool backup : {false, true}) {
                SaveSettings settings;
                settings.backup = backup;
                const std::string name = std::string("plan") + kind.extension;
                const std::string second = std::string("second") + kind.extension;
                const size_t points = backup ? 3 : 2;
                for (size_t first = 0; first < points; ++first) {
                    for (size_t other = 0; other < points; ++other) {
                        const fs::path folder = Folder("case" + std::to_string(cases++));
                        const fs::path target = folder / name;
                        const std::vector<HoldPoint> at = HoldPoints(target, backup);
                        SCOPED_TRACE(testing::Message()
                                     << kind.name << (twoNames ? ", two names" : ", one name")
                                     << (backup ? ", backups on, " : ", backups off, ")
                                     << "first held " << at[first].name << ", second held "
                                     << at[other].name);
                        PutOldDrawing(kind, target, 0644);
                        const std::vector<uint8_t> old = files::testing::ReadBytes(target);
                        std::set<std::string> expected = {name};
                        if (twoNames) {
                            fs::create_hard_link(target, folder / second);
                            expected.insert(second);
                        }
                        const fs::path tilde = WithLast(target, '~');
                        if (backup) {
                            expected.insert(tilde.filename().string());
                        }

                        HeldChild held(HeldSave(kind, target, HeldLines, false, settings));
                        ASSERT_TRUE(held.RunUntil(at[first].at)) << "the first never came there";
                        HeldChild later(HeldSave(kind, target, OtherLines, false, settings));
                        ASSERT_TRUE(later.RunUntil(at[other].at)) << "the second never came there";
                        EXPECT_EQ(held.Finish(), SavedAndInPlace);
                        EXPECT_EQ(later.Finish(), SavedAndInPlace);

                        EXPECT_EQ(ElementsAt(target), OtherLines);
                        if (backup) {
                            EXPECT_EQ(ElementsOfCopy(tilde, kind.extension), HeldLines);
                        }
                        if (twoNames) {
                            EXPECT_EQ(files::testing::ReadBytes(folder / second), old);
                        }
                        EXPECT_EQ(test_support::NameSet(folder), expected);
                    }
                }
            }
        }
    }
}

// Every temporary a save or export makes (the drawing's, the write name's, the picture's) is its
// owner's alone from its creation until it is complete, checked at each call of the save: it is
// still so when it is about to take its final access. The file saved keeps the target's mode,
// 0600 and 0644, with backups and without.
TEST_F(ConcurrentSavesTest, TemporariesAreTheOwnersAloneUntilComplete) {
    int cases = 0;
    for (const DrawingKind& kind : Kinds) {
        for (const bool backup : {false, true}) {
            for (const mode_t mode : {mode_t{0600}, mode_t{0644}}) {
                SCOPED_TRACE(testing::Message() << kind.name << (backup ? ", backups on" : "")
                                                << ", mode " << std::oct << mode);
                const fs::path target = Folder("case" + std::to_string(cases++)) /
                                        (std::string("plan") + kind.extension);
                PutOldDrawing(kind, target, mode);
                SaveSettings settings;
                settings.backup = backup;
                HeldChild held(
                    HeldSave(kind, target, HeldLines, kind.kind == SaveKind::Export, settings));
                std::set<std::string> made;     // temporaries created and not yet complete
                std::set<std::string> complete; // those that took their final access
                int checked = 0;
                while (const std::optional<HeldCall> call =
                           held.RunUntil([](const HeldCall&) { return true; })) {
                    for (const std::string& path : made) {
                        if (!complete.contains(path) && fs::exists(path)) {
                            EXPECT_EQ(ModeOf(path), 0600u) << path;
                        }
                    }
                    if (call->kind == HeldCall::Kind::Create) {
                        made.insert(call->from);
                    }
                    if (call->kind == HeldCall::Kind::ModeChange) {
                        EXPECT_EQ(ModeOf(call->from), 0600u)
                            << "about to take its access: " << call->from;
                        complete.insert(call->from);
                        ++checked;
                    }
                }
                EXPECT_EQ(held.Finish(), SavedAndInPlace);
                EXPECT_GE(checked, backup ? 2 : 1) << "the temporaries took no access";
                EXPECT_EQ(ModeOf(target), mode);
            }
        }
    }
}

} // namespace
} // namespace shell
