// Two saves of one file at once, as two programs make them, each in a child whose calls of the
// kinds that matter wait for the test (test_support::HeldChild), so that each can be held at a
// fixed point while the other goes on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/save_checks.h"
#include "engine/files/save_names.h"
#include "engine/settings/shell_texts.h"
#include "platform/file_descriptor.h"
#include "platform/file_replacement.h"
#include "shell/document_saving.h"
#include "tests/shell/shell_documents_test_support.h"
#include "tests/support/access_lists.h"
#include "tests/support/btrfs_volume.h"
#include "tests/support/fuse_volumes.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"
#include "tests/support/other_user.h"
#include "tests/support/pid_namespace.h"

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
    FailedAndAbsent = 1, // "failed" with another message, and its drawing is not in the target
    SavedButAbsent = 2,
    FailedButInPlace = 3,
    RefusedWhileHeld = 4, // "failed" with the message of a target another save holds (26572)
    RefusedOvertaken = 5, // "failed" with the message of a save overtaken by another (26954)
};

// A save's outcome as its child tells it: what it said, the last message it showed, and whether
// its drawing was in the target then.
SaveOutcome OutcomeOf(bool saved, const FakeQuestions& questions, const fs::path& target,
                      bool inPlace) {
    if (saved || inPlace) {
        return saved ? (inPlace ? SavedAndInPlace : SavedButAbsent) : FailedButInPlace;
    }
    const std::string said = questions.m_messages.empty() ? "" : questions.m_messages.back();
    if (said == files::TargetHeldRefusal(target).message) {
        return RefusedWhileHeld;
    }
    return said == settings::FormatShellText(settings::SaveOverlapText, target.string())
               ? RefusedOvertaken
               : FailedAndAbsent;
}

// The file systems two saves at once are tried on: one that exchanges names, one that cannot
// (network and many FUSE file systems), and one that has no hard links either (FAT and exFAT
// media through FUSE).
bool RefuseRenameFlagsAndLinks() {
    return test_support::RefuseRenameFlags() && test_support::RefuseLinks();
}
struct FileSystem {
    const char* name;
    bool (*refuse)();
};
constexpr FileSystem FileSystems[] = {
    {"names exchanged", nullptr},
    {"no name exchange", test_support::RefuseRenameFlags},
    {"no name exchange nor links", RefuseRenameFlagsAndLinks},
};

// A save's first try for the lock of target: it stands there until the test lets it go on.
bool IsSaveLockOf(const fs::path& target, const HeldCall& call) {
    return call.kind == HeldCall::Kind::Lock &&
           call.from == platform::SaveLockPath(target).string();
}

// The hidden names in folder: what two saves at once must not leave.
std::set<std::string> HiddenNames(const fs::path& folder) {
    std::set<std::string> hidden;
    for (const std::string& name : test_support::NameSet(folder)) {
        if (name.starts_with('.')) {
            hidden.insert(name);
        }
    }
    return hidden;
}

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
        // A file system that keeps no modes (FAT media through FUSE) refuses the change.
        ASSERT_TRUE(chmod(target.c_str(), mode) == 0 || errno == ENOSYS || errno == EPERM);
    }

    // A save of lines lines (and a picture when pictured) for a held child; its outcome is the
    // child's exit status.
    std::function<int()> HeldSave(const DrawingKind& kind, const fs::path& target, int lines,
                                  bool pictured, const SaveSettings& settings) {
        return [=, this, &kind] {
            FakeQuestions questions;
            const bool saved = Save(kind, target, lines, pictured, settings, questions);
            const bool inPlace = ElementsAt(target) == lines + (pictured ? 1 : 0);
            return OutcomeOf(saved, questions, target, inPlace);
        };
    }

    fs::path Folder(const std::string& name) {
        const fs::path folder = m_folder / name;
        fs::create_directory(folder);
        return folder;
    }

    // HeldSave as a member of the team (TeamFolder), as the team's members save: what they make
    // is the group's to read and write (umask 007), unless mask says otherwise. team: the team's
    // group, the member's other group.
    std::function<int()> HeldTeamSave(uid_t user, const DrawingKind& kind, const fs::path& target,
                                      int lines, const SaveSettings& settings, mode_t mask = 007,
                                      gid_t team = Team) {
        const std::function<int()> save =
            HeldSave(kind, target, lines, kind.kind == SaveKind::Export, settings);
        return [=] {
            if (!test_support::BecomeUser(user, {team})) {
                return 126;
            }
            umask(mask);
            return save();
        };
    }

    // A folder of the team's in the folder users, as a team keeps its drawings: the group's
    // (setgid), and no one else's; empty when it cannot be made so.
    // list, when given, is the folder's default access list.
    static fs::path TeamFolder(const fs::path& users, const std::string& name,
                               const char* list = nullptr) {
        const fs::path folder = users / name;
        std::error_code error;
        fs::create_directory(folder, error);
        if (error || chown(folder.c_str(), 0, Team) != 0 || chmod(folder.c_str(), 02770) != 0 ||
            (list != nullptr && !test_support::SetDefaultList(folder, list))) {
            return {};
        }
        return folder;
    }

    // The team's folder "team" on share, the team's (setgid where setGroup) as its own file
    // system holds it: the folder as the share shows it, empty when it cannot be made so.
    static fs::path TeamFolderOnShare(const test_support::TeamShare& share, bool setGroup) {
        const fs::path underneath = share.Underneath() / "team";
        if (mkdir(underneath.c_str(), 0770) != 0 || chown(underneath.c_str(), 0, Team) != 0 ||
            chmod(underneath.c_str(), setGroup ? 02770 : 0770) != 0) {
            return {};
        }
        return share.Path() / "team";
    }

    // The team's drawing before the saves: OldLines lines, its first member's, the group's to read
    // and write.
    void PutTeamDrawing(const DrawingKind& kind, const fs::path& target) {
        PutOldDrawing(kind, target, 0660);
        ASSERT_EQ(chown(target.c_str(), FirstMember, Team), 0);
    }

    // The n-th drawing "planN" of FirstMember's in folder, of group and mode (0644 where 0, for
    // an access list to be given next).
    fs::path PutOwnersDrawing(const DrawingKind& kind, const fs::path& folder, int n, gid_t group,
                              mode_t mode) {
        const fs::path target = folder / ("plan" + std::to_string(n) + kind.extension);
        mode = mode == 0 ? 0644 : mode;
        PutOldDrawing(kind, target, mode);
        EXPECT_EQ(chown(target.c_str(), FirstMember, group), 0);
        EXPECT_EQ(chmod(target.c_str(), mode), 0);
        return target;
    }

    // Settings whose save waits only a short time for a lock another save holds.
    static SaveSettings Hurried() {
        SaveSettings settings;
        settings.saveLockWait = std::chrono::milliseconds(200);
        return settings;
    }

    // What holds the lock name of a team's drawing beside a member's save, where the machine's
    // list of locks may not show it: a third member's file of mode 0600 under the name, held with
    // flock from outside or not held, or the second member's save standing inside its lock (its
    // name made under umask mask).
    enum class LockHolder { ThirdMembersFile, ThirdMembersHeldFile, Save };
    struct HeldLockName {
        std::optional<HeldChild> save;
        platform::FileDescriptor outside;
    };
    void HoldLockName(LockHolder holder, const fs::path& target, mode_t mask, HeldLockName& held);

    static constexpr gid_t Team = 4242;
    static constexpr uid_t FirstMember = test_support::UnprivilegedUser;
    static constexpr uid_t SecondMember = 4243;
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
// be made), after its file is written (about to take the target's name, or with backups on, its
// temporary name), and with backups on between the renames (the backup in place, the new file
// about to take the target's name).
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
             return call.kind == HeldCall::Kind::Rename &&
                    (backup ? isWritten(call.to) : call.to == target.string());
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

// Two saves of one file at once where no lock can be taken (flock fails ENOLCK) on a file system
// that exchanges names, over a file of one name and of two names, native and DXF 2000, with
// backups and without: the first runs to a fixed point and stands there (after its plan, after
// writing its file, between its renames), the second runs to a fixed point of its own and stands
// there, then the first ends, then the second. Both say "saved" with their drawing in the target
// when they say so; the target ends with the whole drawing of the save that ended last, the
// backup with the whole drawing of the other, the other name with the old drawing, and nothing
// else is left beside them.
TEST_F(ConcurrentSavesTest, TwoSavesOfOneFileAtOnceWithoutLocksEachSaveTheirWholeDrawing) {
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

                        HeldChild held(HeldSave(kind, target, HeldLines, false, settings),
                                       test_support::RefuseLocks);
                        ASSERT_TRUE(held.RunUntil(at[first].at)) << "the first never came there";
                        HeldChild later(HeldSave(kind, target, OtherLines, false, settings),
                                        test_support::RefuseLocks);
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

// Two saves of one file at once on every kind of file system, over a file of one name and of two
// names, native and DXF 2000, with backups and without: the first stands at a fixed point of its
// own (after its plan, after writing its file, between its renames) while the second comes. A
// second that may wait a moment only is refused as the file of another save (26572) and leaves
// everything as it was; one that waits longer saves once the first is done. Every "saved" has its
// drawing in the target when it says so, the backup holds the drawing the target held before,
// the other name the old drawing, and nothing hidden is left.
TEST_F(ConcurrentSavesTest, TwoSavesOfOneFileAtOnceTakeTurnsOnEveryFileSystem) {
    int cases = 0;
    for (const FileSystem& system : FileSystems) {
        // A file of two names is tried where there are hard links and names are exchanged.
        const std::vector<bool> twoNameCases =
            system.refuse == nullptr ? std::vector<bool>{false, true} : std::vector<bool>{false};
        for (const DrawingKind& kind : Kinds) {
            for (const bool twoNames : twoNameCases) {
                for (const bool backup : {false, true}) {
                    SaveSettings settings;
                    settings.backup = backup;
                    SaveSettings hurried = settings;
                    hurried.saveLockWait = std::chrono::milliseconds(200);
                    const std::string name = std::string("plan") + kind.extension;
                    const std::string second = std::string("second") + kind.extension;
                    for (size_t first = 0; first < (backup ? 3u : 2u); ++first) {
                        for (const bool waits : {false, true}) {
                            const fs::path folder = Folder("case" + std::to_string(cases++));
                            const fs::path target = folder / name;
                            const std::vector<HoldPoint> at = HoldPoints(target, backup);
                            SCOPED_TRACE(
                                testing::Message()
                                << system.name << ", " << kind.name
                                << (twoNames ? ", two names" : ", one name")
                                << (backup ? ", backups on, " : ", backups off, ") << "first held "
                                << at[first].name
                                << (waits ? ", the second waits" : ", the second hurries"));
                            PutOldDrawing(kind, target, 0644);
                            const std::vector<uint8_t> old = files::testing::ReadBytes(target);
                            std::error_code linked;
                            if (twoNames) {
                                fs::create_hard_link(target, folder / second, linked);
                            }
                            if (linked) {
                                continue; // the test's own folder holds no hard links
                            }
                            const fs::path tilde = WithLast(target, '~');

                            HeldChild held(HeldSave(kind, target, HeldLines, false, settings),
                                           system.refuse);
                            ASSERT_TRUE(held.RunUntil(at[first].at))
                                << "the first never came there";
                            int last = HeldLines;
                            if (waits) {
                                HeldChild later(HeldSave(kind, target, OtherLines, false, settings),
                                                system.refuse);
                                ASSERT_TRUE(later.RunUntil([&](const HeldCall& call) {
                                    return IsSaveLockOf(target, call);
                                })) << "the second never asked for the lock";
                                EXPECT_EQ(held.Finish(), SavedAndInPlace);
                                EXPECT_EQ(later.Finish(), SavedAndInPlace);
                                last = OtherLines;
                            } else {
                                HeldChild later(HeldSave(kind, target, OtherLines, false, hurried),
                                                system.refuse);
                                EXPECT_EQ(later.Finish(), RefusedWhileHeld);
                                EXPECT_EQ(held.Finish(), SavedAndInPlace);
                            }

                            EXPECT_EQ(ElementsAt(target), last);
                            if (backup) {
                                EXPECT_EQ(ElementsOfCopy(tilde, kind.extension),
                                          waits ? HeldLines : OldLines);
                            }
                            if (twoNames) {
                                EXPECT_EQ(files::testing::ReadBytes(folder / second), old);
                            }
                            EXPECT_EQ(HiddenNames(folder), std::set<std::string>{});
                        }
                    }
                }
            }
        }
    }
}

// The team folders: one whose new files the umask makes the group's, and one whose default access
// list does, naming the second member as well.
constexpr const char* TeamFolderLists[] = {nullptr, "u::rwx,u:4243:rwx,g::rwx,m::rwx,o::---"};

// Two members of a team save one drawing of their team folder at once, on every kind of file
// system, in a folder with a default access list and without, native and DXF 2000 with a picture,
// with backups and without: the first member's save
// stands at a fixed point (after its plan, after writing its file, between its renames) while the
// other member's save comes and waits for its lock. Both say "saved"; the target ends with the
// later drawing, the backup with the earlier, and nothing hidden is left.
TEST_F(ConcurrentSavesTest, TwoUsersOfATeamFolderTakeTurnsOnEveryFileSystem) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    const test_support::FolderForUsers users;
    int cases = 0;
    for (const FileSystem& system : FileSystems) {
        for (const char* list : TeamFolderLists) {
            for (const DrawingKind& kind : Kinds) {
                const int pictures = kind.kind == SaveKind::Export ? 1 : 0;
                for (const bool backup : {false, true}) {
                    SaveSettings settings;
                    settings.backup = backup;
                    for (size_t first = 0; first < (backup ? 3u : 2u); ++first) {
                        const fs::path folder =
                            TeamFolder(users.Path(), "case" + std::to_string(cases++), list);
                        if (folder.empty() && list != nullptr) {
                            continue; // the file system holds no access lists
                        }
                        ASSERT_FALSE(folder.empty());
                        const fs::path target = folder / (std::string("plan") + kind.extension);
                        const std::vector<HoldPoint> at = HoldPoints(target, backup);
                        SCOPED_TRACE(testing::Message()
                                     << system.name << (list ? ", default list, " : ", no list, ")
                                     << kind.name << (backup ? ", backups on, " : ", backups off, ")
                                     << "the first member held " << at[first].name);
                        PutTeamDrawing(kind, target);

                        HeldChild held(HeldTeamSave(FirstMember, kind, target, HeldLines, settings),
                                       system.refuse);
                        ASSERT_TRUE(held.RunUntil(at[first].at)) << "the first never came there";
                        HeldChild later(
                            HeldTeamSave(SecondMember, kind, target, OtherLines, settings),
                            system.refuse);
                        ASSERT_TRUE(later.RunUntil([&](const HeldCall& call) {
                            return IsSaveLockOf(target, call);
                        })) << "the second member never asked for the lock";
                        EXPECT_EQ(held.Finish(), SavedAndInPlace);
                        EXPECT_EQ(later.Finish(), SavedAndInPlace);

                        EXPECT_EQ(ElementsAt(target), OtherLines + pictures);
                        if (backup && pictures == 0) {
                            EXPECT_EQ(ElementsOfCopy(WithLast(target, '~'), kind.extension),
                                      HeldLines);
                        }
                        EXPECT_EQ(ModeOf(target), 0660u);
                        EXPECT_EQ(HiddenNames(folder), std::set<std::string>{});
                    }
                }
            }
        }
    }
}

// The lock's name that a killed save of one member of a team left beside the drawing is taken by
// the next save of another member, who removes it with the save.
TEST_F(ConcurrentSavesTest, ALockNameAKilledSaveOfOneUserLeftIsTakenAndRemovedByAnother) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    const test_support::FolderForUsers users;
    int cases = 0;
    for (const DrawingKind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = TeamFolder(users.Path(), "case" + std::to_string(cases++));
        ASSERT_FALSE(folder.empty());
        const fs::path target = folder / (std::string("plan") + kind.extension);
        const fs::path lockName = platform::SaveLockPath(target);
        PutTeamDrawing(kind, target);
        const std::function<int()> killed =
            HeldTeamSave(FirstMember, kind, target, HeldLines, SaveSettings{});
        ASSERT_TRUE(test_support::KilledWhenReplacing([&] { killed(); }));
        ASSERT_TRUE(fs::exists(lockName)) << "the killed save left no lock name";

        HeldChild later(HeldTeamSave(SecondMember, kind, target, OtherLines, SaveSettings{}));
        ASSERT_TRUE(later.RunUntil([&](const HeldCall& call) {
            return IsSaveLockOf(target, call);
        })) << "the other member never asked for the lock";
        EXPECT_EQ(later.Finish(), SavedAndInPlace);
        EXPECT_FALSE(fs::exists(lockName));
    }
}

// Two and four exports with a picture each to one file at once, the first held as its picture
// takes its name or as its file takes the target's: exports that may wait a moment only are
// refused as the file of another save (26572) and leave no picture; exports that wait longer
// each export in turn. Every export that says "saved" has the picture its file names beside it
// (the file opens with its picture), on every kind of file system, and nothing hidden is left.
TEST_F(ConcurrentSavesTest, ExportsWithPicturesAtOnceEachKeepTheirPictures) {
    const DrawingKind& kind = Kinds[1];
    int cases = 0;
    for (const FileSystem& system : FileSystems) {
        // Four at once where names are exchanged; two on every file system.
        const std::vector<size_t> counts =
            system.refuse == nullptr ? std::vector<size_t>{2, 4} : std::vector<size_t>{2};
        for (const size_t exports : counts) {
            for (const bool atPicture : {true, false}) {
                for (const bool waits : {false, true}) {
                    const fs::path folder = Folder("case" + std::to_string(cases++));
                    const fs::path target = folder / "plan.dxf";
                    SCOPED_TRACE(testing::Message()
                                 << system.name << ", " << exports << " exports, the first held "
                                 << (atPicture ? "at its picture" : "at the target")
                                 << (waits ? ", the others wait" : ", the others hurry"));
                    PutOldDrawing(kind, target, 0644);
                    SaveSettings settings;
                    const SaveSettings hurried = Hurried();
                    const auto step = [&](const HeldCall& call) {
                        // A picture takes its name by a rename, or by a link where names cannot be
                        // kept from replacing.
                        if (atPicture) {
                            return (call.kind == HeldCall::Kind::Rename ||
                                    call.kind == HeldCall::Kind::Link) &&
                                   fs::path(call.to).extension() == ".BMP";
                        }
                        return call.kind == HeldCall::Kind::Rename && call.to == target.string();
                    };
                    HeldChild held(HeldSave(kind, target, HeldLines, true, settings),
                                   system.refuse);
                    ASSERT_TRUE(held.RunUntil(step)) << "the first never came there";
                    std::vector<std::unique_ptr<HeldChild>> others;
                    for (size_t n = 1; n < exports; ++n) {
                        const int lines = HeldLines + static_cast<int>(n);
                        others.push_back(std::make_unique<HeldChild>(
                            HeldSave(kind, target, lines, true, waits ? settings : hurried),
                            system.refuse));
                        if (waits) {
                            ASSERT_TRUE(others.back()->RunUntil([&](const HeldCall& call) {
                                return IsSaveLockOf(target, call);
                            })) << "export "
                                << n << " never asked for the lock";
                        }
                    }
                    if (!waits) {
                        for (std::unique_ptr<HeldChild>& other : others) {
                            EXPECT_EQ(other->Finish(), RefusedWhileHeld);
                        }
                    }
                    EXPECT_EQ(held.Finish(), SavedAndInPlace);
                    if (waits) {
                        for (std::unique_ptr<HeldChild>& other : others) {
                            EXPECT_EQ(other->Finish(), SavedAndInPlace);
                        }
                    }
                    const int last = waits ? HeldLines + static_cast<int>(exports) - 1 : HeldLines;
                    EXPECT_EQ(ElementsAt(target), last + 1) << "the picture is not beside it";
                    EXPECT_EQ(HiddenNames(folder), std::set<std::string>{});
                }
            }
        }
    }
}

// Every temporary a save or export makes (the drawing's, the write name's, the picture's) gives
// nobody more than the drawing it becomes or goes with from its creation on, checked at each call
// of the save. The file saved keeps the target's mode, 0600 and 0644, with backups and without,
// and a new picture gets it too.
TEST_F(ConcurrentSavesTest, TemporariesAreNoMoreOpenThanTheFilesTheyBecome) {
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
                std::map<std::string, mode_t> made; // temporaries created, and the modes seen
                int checked = 0;
                // The lock's name is no temporary, but it too gives nobody more than its access:
                // read and write for whoever may write the target, its maker alone here.
                const std::string lockName = platform::SaveLockPath(target).string();
                while (const std::optional<HeldCall> call =
                           held.RunUntil([](const HeldCall&) { return true; })) {
                    if (call->from == lockName) {
                        if (call->kind == HeldCall::Kind::Lock && fs::exists(lockName)) {
                            EXPECT_EQ(ModeOf(lockName), 0600u);
                        }
                        continue;
                    }
                    for (auto& [path, seen] : made) {
                        if (fs::exists(path)) {
                            seen |= ModeOf(path);
                            ++checked;
                        }
                    }
                    if (call->kind == HeldCall::Kind::Create) {
                        made.emplace(call->from, 0);
                    }
                }
                EXPECT_EQ(held.Finish(), SavedAndInPlace);
                EXPECT_GE(checked, backup ? 2 : 1) << "no temporary was seen";
                for (const auto& [path, seen] : made) {
                    EXPECT_EQ(seen & ~mode, 0u) << path;
                }
                EXPECT_EQ(ModeOf(target), mode);
                if (kind.kind == SaveKind::Export) {
                    EXPECT_EQ(ModeOf(target.parent_path() / "plan_0001.BMP"), mode);
                }
            }
        }
    }
}

// What someone may put under the lock name of a drawing: place puts it there.
struct PlacedName {
    const char* name;
    bool (*place)(const fs::path& lockName, const fs::path& target);
};
constexpr PlacedName PlacedNames[] = {
    // One that every user may open for writing: an open that waits for a reader would hang.
    {"a pipe",
     [](const fs::path& name, const fs::path&) {
         return mkfifo(name.c_str(), 0666) == 0 && chmod(name.c_str(), 0666) == 0;
     }},
    {"a folder",
     [](const fs::path& name, const fs::path&) { return mkdir(name.c_str(), 0777) == 0; }},
    {"a link to the drawing",
     [](const fs::path& name, const fs::path& target) {
         return symlink(target.c_str(), name.c_str()) == 0;
     }},
    {"a file of the user's alone",
     [](const fs::path& name, const fs::path&) {
         const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
         return fd >= 0 && close(fd) == 0;
     }},
};

// PlacedName's place run as user; false when it could not be.
bool PlaceAs(uid_t user, const PlacedName& placed, const fs::path& lockName,
             const fs::path& target) {
    return test_support::TextAsUser(user, [&] {
               return placed.place(lockName, target) ? std::string("placed") : std::string();
           }) == "placed";
}

// PlacedName's place run as a third member of team (the administrator's child becomes them);
// false when it could not be.
bool PlaceAsThirdMember(gid_t team, const PlacedName& placed, const fs::path& lockName,
                        const fs::path& target) {
    constexpr uid_t ThirdMember = 4244;
    return test_support::TextAsUser(0, [&] {
               return test_support::BecomeUser(ThirdMember, {team}) &&
                              placed.place(lockName, target)
                          ? std::string("placed")
                          : std::string();
           }) == "placed";
}

void ConcurrentSavesTest::HoldLockName(LockHolder holder, const fs::path& target, mode_t mask,
                                       HeldLockName& held) {
    const fs::path lockName = platform::SaveLockPath(target);
    if (holder == LockHolder::Save) {
        held.save.emplace(HeldTeamSave(SecondMember, Kinds[0], target, OtherLines, {}, mask));
        ASSERT_TRUE(held.save->RunUntil(HoldPoints(target, false)[0].at))
            << "the other save never came past its lock";
        return;
    }
    ASSERT_TRUE(PlaceAsThirdMember(Team, PlacedNames[3], lockName, target));
    if (holder == LockHolder::ThirdMembersHeldFile) {
        held.outside = platform::FileDescriptor(open(lockName.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(flock(held.outside.Get(), LOCK_EX | LOCK_NB), 0);
    }
}

// The kind of what is under a name (not followed), 0 when nothing is.
mode_t KindOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// In a sticky folder every user may make names in, a neighbour puts a pipe, a folder, a link or a
// file of theirs alone under the lock name of a drawing: the drawing's owner, who may neither open
// nor remove it, is refused as for a file another save holds, once the lock's wait is over (never
// held for ever by a pipe), the drawing is as it was and the neighbour's name is kept.
TEST_F(ConcurrentSavesTest, WhatANeighbourPutsUnderTheLockNameHoldsNoSaveForEverAndIsKept) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    const test_support::FolderForUsers users;
    const fs::path folder = users.Path() / "shared";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const SaveSettings hurried = Hurried();
    const DrawingKind& kind = Kinds[0];
    int cases = 0;
    for (const PlacedName& placed : PlacedNames) {
        SCOPED_TRACE(placed.name);
        const fs::path target = folder / ("plan" + std::to_string(cases++) + kind.extension);
        const fs::path lockName = platform::SaveLockPath(target);
        PutTeamDrawing(kind, target);
        const std::vector<uint8_t> old = files::testing::ReadBytes(target);
        ASSERT_TRUE(PlaceAs(test_support::StrangerUid, placed, lockName, target));
        const mode_t placedKind = KindOf(lockName);

        HeldChild save(HeldTeamSave(FirstMember, kind, target, HeldLines, hurried));
        EXPECT_EQ(save.Finish(), RefusedWhileHeld);
        EXPECT_EQ(files::testing::ReadBytes(target), old);
        EXPECT_EQ(KindOf(lockName), placedKind) << "the neighbour's name was not kept";
    }
}

// Two members of a team save one drawing at once beside what someone put under its lock name, on
// every kind of file system: a pipe, a link and (where names can be exchanged, so that it is
// taken out of the name before it is judged) a file of a third member's alone that no save holds
// are removed, and the two take turns, both saved; a folder, the third member's file while it is
// held, and elsewhere also while it is not, are waited for and both saves are refused with the
// drawing as it was. No save says "saved" without its drawing in the target.
TEST_F(ConcurrentSavesTest, TwoMembersSavingBesideSomethingUnderTheLockNameLoseNoSave) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    struct Case {
        const PlacedName& placed;
        bool held;           // a lock is held on it (the third member's file)
        bool turnsTaken;     // else both saves are refused
        bool byExchangeOnly; // turns are taken only where names can be exchanged
    };
    const Case cases[] = {
        {PlacedNames[0], false, true, false}, {PlacedNames[1], false, false, false},
        {PlacedNames[2], false, true, false}, {PlacedNames[3], false, true, true},
        {PlacedNames[3], true, false, false},
    };
    const test_support::FolderForUsers users;
    const SaveSettings hurried = Hurried();
    const DrawingKind& kind = Kinds[0];
    int n = 0;
    for (const FileSystem& system : FileSystems) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << system.name << ", " << c.placed.name << (c.held ? ", held" : ""));
            const fs::path folder = TeamFolder(users.Path(), "case" + std::to_string(n++));
            ASSERT_FALSE(folder.empty());
            const fs::path target = folder / (std::string("plan") + kind.extension);
            const fs::path lockName = platform::SaveLockPath(target);
            PutTeamDrawing(kind, target);
            ASSERT_TRUE(PlaceAsThirdMember(Team, c.placed, lockName, target));
            platform::FileDescriptor holder;
            if (c.held) {
                holder = platform::FileDescriptor(open(lockName.c_str(), O_RDONLY | O_CLOEXEC));
                ASSERT_EQ(flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
            }

            if (c.turnsTaken && (!c.byExchangeOnly || system.refuse == nullptr)) {
                HeldChild first(HeldTeamSave(FirstMember, kind, target, HeldLines, {}),
                                system.refuse);
                ASSERT_TRUE(first.RunUntil(HoldPoints(target, false)[0].at))
                    << "the first never came past its lock";
                HeldChild second(HeldTeamSave(SecondMember, kind, target, OtherLines, {}),
                                 system.refuse);
                ASSERT_TRUE(second.RunUntil([&](const HeldCall& call) {
                    return IsSaveLockOf(target, call);
                })) << "the second never asked for the lock";
                EXPECT_EQ(first.Finish(), SavedAndInPlace);
                EXPECT_EQ(second.Finish(), SavedAndInPlace);
                EXPECT_EQ(ElementsAt(target), OtherLines);
                EXPECT_EQ(HiddenNames(folder), std::set<std::string>{});
            } else {
                const std::vector<uint8_t> old = files::testing::ReadBytes(target);
                HeldChild first(HeldTeamSave(FirstMember, kind, target, HeldLines, hurried),
                                system.refuse);
                HeldChild second(HeldTeamSave(SecondMember, kind, target, OtherLines, hurried),
                                 system.refuse);
                EXPECT_EQ(first.Finish(), RefusedWhileHeld);
                EXPECT_EQ(second.Finish(), RefusedWhileHeld);
                EXPECT_EQ(files::testing::ReadBytes(target), old);
                EXPECT_NE(KindOf(lockName), 0u);
            }
        }
    }
}

// A save that found a file of a third member's under the lock name with no lock on it stands
// still just before it takes the name over, while a second member's save takes the same file
// over and holds the name: the first, let go, never takes the name the second holds, but waits
// for it and is refused; the second is saved, its drawing in the target, and no hidden name stays.
TEST_F(ConcurrentSavesTest, ASaveNeverTakesOverALockNameAnotherSaveTookSinceItLooked) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    const test_support::FolderForUsers users;
    const fs::path folder = TeamFolder(users.Path(), "team");
    ASSERT_FALSE(folder.empty());
    const DrawingKind& kind = Kinds[0];
    const fs::path target = folder / (std::string("plan") + kind.extension);
    const fs::path lockName = platform::SaveLockPath(target);
    PutTeamDrawing(kind, target);
    ASSERT_TRUE(PlaceAsThirdMember(Team, PlacedNames[3], lockName, target));
    const auto takesOver = [&](const HeldCall& call) {
        return call.kind == HeldCall::Kind::Exchange && call.to == lockName.string();
    };

    HeldChild first(HeldTeamSave(FirstMember, kind, target, HeldLines, Hurried()));
    ASSERT_TRUE(first.RunUntil(takesOver)) << "the first never came to take the name over";
    HeldChild second(HeldTeamSave(SecondMember, kind, target, OtherLines, {}));
    ASSERT_TRUE(second.RunUntil(HoldPoints(target, false)[0].at))
        << "the second never came past its lock";
    EXPECT_EQ(first.Finish(), RefusedWhileHeld);
    EXPECT_EQ(second.Finish(), SavedAndInPlace);
    EXPECT_EQ(ElementsAt(target), OtherLines);
    EXPECT_EQ(HiddenNames(folder), std::set<std::string>{});
}

// Runs as the user who may read a drawing but not write it: opens its lock name read-only and
// tries to lock it, as that user could hold it against every save of the owner. What came of it:
// "refused" (the name could not be opened), "opened" or "held".
std::string ReadersTry(const fs::path& lockName) {
    return test_support::TextAsUser(test_support::StrangerUid,
                                    [&] {
                                        const int fd = open(lockName.c_str(),
                                                            O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                                        if (fd < 0) {
                                            return std::string("refused");
                                        }
                                        const bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
                                        close(fd);
                                        return std::string(held ? "held" : "opened");
                                    })
        .value_or("no reader");
}

// A user who may read a drawing but not write it can at no moment open its lock name, and so
// never hold it against the owner's saves: not as it is made, locked and given its access, nor
// the name a killed save left. The name is made with no more access than it is to have, which
// gives read and write to each class and named user who may write the drawing, nothing to the
// others and never a set-id bit; the owner's saves all go through, and the last removes the name.
TEST_F(ConcurrentSavesTest, AUserWhoMayOnlyReadADrawingCanNeverHoldItsLock) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    struct Case {
        const char* name;
        mode_t mode;
        const char* list;     // the drawing's access list, nullptr for none
        mode_t lockMode;      // what the lock name gets
        const char* lockList; // and its list, nullptr for none
    };
    const Case cases[] = {
        {"0644", 0644, nullptr, 0600, nullptr},
        {"set-uid 4755", 04755, nullptr, 0600, nullptr},
        {"0664", 0664, nullptr, 0660, nullptr},
        {"a named writer", 0, "u::rw-,u:4243:rw-,g::r--,m::rw-,o::r--", 0,
         "u::rw-,u:4243:rw-,g::---,m::rw-,o::---"},
    };
    const test_support::FolderForUsers users;
    const fs::path folder = users.Path() / "owners";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), FirstMember, FirstMember), 0);
    const DrawingKind& kind = Kinds[0];
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = PutOwnersDrawing(kind, folder, n++, FirstMember, c.mode);
        const fs::path lockName = platform::SaveLockPath(target);
        // The access the lock name is to have: a file of the owner's given it by the test.
        const fs::path model = folder / "model";
        std::ofstream(model).close();
        ASSERT_EQ(chown(model.c_str(), FirstMember, FirstMember), 0);
        ASSERT_EQ(chmod(model.c_str(), c.lockMode), 0);
        if (c.list != nullptr && (!test_support::SetAccessList(target, c.list) ||
                                  !test_support::SetAccessList(model, c.lockList))) {
            fs::remove(model);
            continue; // the file system holds no access lists
        }
        const test_support::FileAccessRecord given = test_support::AccessOf(model);
        fs::remove(model);

        for (int save = 0; save < 2; ++save) {
            HeldChild held(HeldTeamSave(FirstMember, kind, target, HeldLines + save, {}));
            int moments = 0;
            while (held.RunUntil([](const HeldCall&) { return true; })) {
                if (!fs::exists(fs::symlink_status(lockName))) {
                    continue;
                }
                ++moments;
                // As made, no more than it is given; then what it is given.
                const test_support::FileAccessRecord now = test_support::AccessOf(lockName);
                EXPECT_TRUE(now == given || (now.owner == FirstMember && now.list.empty() &&
                                             (now.mode & ~given.mode) == 0))
                    << now;
                EXPECT_EQ(ReadersTry(lockName), "refused") << now;
            }
            EXPECT_EQ(held.Finish(), SavedAndInPlace);
            EXPECT_GE(moments, 3) << "the name was not seen made, locked and given its access";
            EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
        }

        const std::function<int()> killed = HeldTeamSave(FirstMember, kind, target, 9, {});
        ASSERT_TRUE(test_support::KilledWhenReplacing([&] { killed(); }));
        EXPECT_EQ(test_support::AccessOf(lockName), given) << "the name a killed save left";
        EXPECT_EQ(ReadersTry(lockName), "refused");
        HeldChild after(HeldTeamSave(FirstMember, kind, target, OtherLines, {}));
        EXPECT_EQ(after.Finish(), SavedAndInPlace);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
    }
}

// A lock held on a drawing's lock name by a process of another user, who opens it read-only, in a
// child that ends when the test lets it go. Where takenForWriting, the process opens and locks the
// name for writing as the administrator before it becomes the user: the machine's list of locks
// then shows the user as the taker of a save's hold, as it does where a save's lock outlives its
// taker in a child and the taker's pid is since a reader's.
class HoldOfAnotherUser {
public:
    HoldOfAnotherUser(uid_t user, std::initializer_list<gid_t> groups, const fs::path& lockName,
                      bool takenForWriting = false) {
        std::array<int, 2> held{};
        if (pipe(held.data()) != 0 || pipe(m_release.data()) != 0) {
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            close(held[0]);
            close(m_release[1]);
            const auto hold = [&](int access) {
                const int fd = open(lockName.c_str(), access | O_NONBLOCK | O_CLOEXEC);
                return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
            };
            const bool holds = takenForWriting
                                   ? hold(O_WRONLY) && test_support::BecomeUser(user, groups)
                                   : test_support::BecomeUser(user, groups) && hold(O_RDONLY);
            const char answer = holds ? 'h' : 'n';
            char ignored = 0;
            _exit(write(held[1], &answer, 1) == 1 && read(m_release[0], &ignored, 1) >= 0 ? 0 : 1);
        }
        close(held[1]);
        close(m_release[0]);
        char answer = 0;
        m_held = m_child > 0 && read(held[0], &answer, 1) == 1 && answer == 'h';
        close(held[0]);
    }
    ~HoldOfAnotherUser() {
        close(m_release[1]);
        if (m_child > 0) {
            waitpid(m_child, nullptr, 0);
        }
    }
    HoldOfAnotherUser(const HoldOfAnotherUser&) = delete;
    HoldOfAnotherUser& operator=(const HoldOfAnotherUser&) = delete;

    bool Held() const { return m_held; }

private:
    std::array<int, 2> m_release{-1, -1};
    pid_t m_child = -1;
    bool m_held = false;
};

// A lock name that an earlier version left with the drawing's read access (a killed save's), held
// by someone who opened it read-only: where that user may not write the drawing, by its mode or
// its access list, the hold is no save's and the owner's save goes through, the name made anew
// for savers only; where the user may write it (a member whose group may, a named writer), it is
// a save's and is waited for, and so is a hold through the name open for writing, whoever the
// machine's list of locks shows as its taker.
TEST_F(ConcurrentSavesTest, AHoldOnAnOldLockNameByOneWhoMayNotWriteTheDrawingStopsNoSave) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    constexpr uid_t Holder = test_support::StrangerUid;
    struct Case {
        const char* name;
        mode_t mode;
        const char* list; // the drawing's access list, nullptr for none
        bool holderInTeam;
        bool saved; // else refused as held
        bool takenForWriting = false;
    };
    const Case cases[] = {
        {"0644, held by another", 0644, nullptr, false, true},
        {"0664, held by a member", 0664, nullptr, true, false},
        {"0664, held by another", 0664, nullptr, false, true},
        {"a named reader", 0, "u::rw-,u:54321:r--,g::rw-,m::rw-,o::---", true, true},
        {"a named writer", 0, "u::rw-,u:54321:rw-,g::r--,m::rw-,o::---", false, false},
        {"a named writer, masked", 0, "u::rw-,u:54321:rw-,g::r--,m::r--,o::---", false, true},
        {"0644, taken for writing, shown as another's", 0644, nullptr, false, false, true},
    };
    const test_support::FolderForUsers users;
    const fs::path folder = users.Path() / "owners";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chown(folder.c_str(), FirstMember, Team), 0);
    const SaveSettings hurried = Hurried();
    const DrawingKind& kind = Kinds[0];
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = PutOwnersDrawing(kind, folder, n++, Team, c.mode);
        const fs::path lockName = platform::SaveLockPath(target);
        if (c.list != nullptr && !test_support::SetAccessList(target, c.list)) {
            continue; // the file system holds no access lists
        }
        std::ofstream(lockName).close();
        ASSERT_EQ(chown(lockName.c_str(), FirstMember, Team), 0);
        ASSERT_EQ(chmod(lockName.c_str(), 0666), 0);
        const std::vector<uint8_t> old = files::testing::ReadBytes(target);
        const HoldOfAnotherUser hold(Holder, {c.holderInTeam ? Team : Holder}, lockName,
                                     c.takenForWriting);
        ASSERT_TRUE(hold.Held());

        HeldChild save(HeldTeamSave(FirstMember, kind, target, HeldLines, hurried));
        if (c.saved) {
            EXPECT_EQ(save.Finish(), SavedAndInPlace);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
        } else {
            EXPECT_EQ(save.Finish(), RefusedWhileHeld);
            EXPECT_EQ(files::testing::ReadBytes(target), old);
            EXPECT_TRUE(fs::exists(lockName));
        }
    }
}

// On a share whose own program lets every user write whatever the modes it shows say (sshfs for
// every user), a member's hold on the lock name is a save's, though the drawing shows as the
// administrator's and read-only for the member: the other member's save waits for it and is
// refused, the drawing as it was.
TEST_F(ConcurrentSavesTest, OnAShareThatDecidesAccessItselfAMembersHoldIsASaves) {
    const test_support::SftpShare share;
    if (!share.Refusal().empty()) {
        GTEST_SKIP() << share.Refusal();
    }
    const SaveSettings hurried = Hurried();
    const DrawingKind& kind = Kinds[0];
    const fs::path target = share.Path() / (std::string("plan") + kind.extension);
    const fs::path lockName = platform::SaveLockPath(target);
    PutOldDrawing(kind, target, 0644);
    std::ofstream(lockName).close();
    ASSERT_EQ(chmod(lockName.c_str(), 0600), 0);
    const std::vector<uint8_t> old = files::testing::ReadBytes(target);
    const HoldOfAnotherUser hold(SecondMember, {Team}, lockName);
    ASSERT_TRUE(hold.Held());

    HeldChild save(HeldTeamSave(FirstMember, kind, target, HeldLines, hurried));
    EXPECT_EQ(save.Finish(), RefusedWhileHeld);
    EXPECT_EQ(files::testing::ReadBytes(target), old);
    EXPECT_TRUE(fs::exists(lockName));
}

// On a file system that keeps its locks in its own program (a cluster file system's client),
// where the machine's list of locks shows none of them: a save beside another save that holds the
// lock waits and is refused, the drawing as it was and the name kept; a save that waits for it
// takes its turn once it ends, both saved.
TEST_F(ConcurrentSavesTest, OnAFileSystemThatKeepsItsOwnLocksEveryHoldIsASaves) {
    const test_support::LockKeepingVolume volume(LOCK_KEEPING_FS);
    if (!volume.Refusal().empty()) {
        GTEST_SKIP() << volume.Refusal();
    }
    const DrawingKind& kind = Kinds[0];
    const fs::path target = volume.Path() / (std::string("plan") + kind.extension);
    PutOldDrawing(kind, target, 0644);
    const std::vector<uint8_t> old = files::testing::ReadBytes(target);

    HeldChild holder(HeldSave(kind, target, HeldLines, false, {}));
    ASSERT_TRUE(holder.RunUntil(HoldPoints(target, false)[0].at))
        << "the holder never came past its lock";
    HeldChild refused(HeldSave(kind, target, OtherLines, false, Hurried()));
    EXPECT_EQ(refused.Finish(), RefusedWhileHeld);
    EXPECT_EQ(files::testing::ReadBytes(target), old);
    EXPECT_TRUE(fs::exists(platform::SaveLockPath(target)));

    HeldChild waiting(HeldSave(kind, target, OtherLines, false, {}));
    ASSERT_TRUE(waiting.RunUntil([&](const HeldCall& call) { return IsSaveLockOf(target, call); }))
        << "the waiting save never asked for the lock";
    EXPECT_EQ(holder.Finish(), SavedAndInPlace);
    EXPECT_EQ(waiting.Finish(), SavedAndInPlace);
    EXPECT_EQ(ElementsAt(target), OtherLines);
}

// A member's save run in a PID namespace of its own with its own /proc (a container, a sandboxed
// program), where the machine's list of locks leaves out every lock taken outside: beside another
// member's save that holds the lock, and beside a file of a third member's under the lock name
// that a process outside holds, it waits and is refused, the drawing as it was and the name kept.
TEST_F(ConcurrentSavesTest, ASaveInAPidNamespaceOfItsOwnCountsTheHoldsItCannotSee) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    const test_support::FolderForUsers users;
    const DrawingKind& kind = Kinds[0];
    for (const bool thirdMembersFile : {false, true}) {
        SCOPED_TRACE(thirdMembersFile ? "a third member's file, held" : "another save's hold");
        const fs::path folder = TeamFolder(users.Path(), thirdMembersFile ? "file" : "save");
        ASSERT_FALSE(folder.empty());
        const fs::path target = folder / (std::string("plan") + kind.extension);
        const fs::path lockName = platform::SaveLockPath(target);
        PutTeamDrawing(kind, target);
        const std::vector<uint8_t> old = files::testing::ReadBytes(target);
        HeldLockName held;
        ASSERT_NO_FATAL_FAILURE(
            HoldLockName(thirdMembersFile ? LockHolder::ThirdMembersHeldFile : LockHolder::Save,
                         target, 007, held));

        const test_support::NamespaceRun run = test_support::RunInOwnPidNamespace(
            HeldTeamSave(FirstMember, kind, target, HeldLines, Hurried()));
        if (!run.refusal.empty()) {
            GTEST_SKIP() << run.refusal;
        }
        EXPECT_EQ(run.result, std::optional<int>(RefusedWhileHeld));
        EXPECT_EQ(files::testing::ReadBytes(target), old);
        EXPECT_TRUE(fs::exists(lockName));
        if (held.save) {
            EXPECT_EQ(held.save->Finish(), SavedAndInPlace);
        }
    }
}

// Whether call is a step of a save's change of what is under the lock name: a file made beside
// it, names exchanged, moved or linked to or from it, or the name's own file locked.
bool IsLockStep(const fs::path& lockName, const HeldCall& call) {
    const auto ofLock = [&](const std::string& path) {
        return path == lockName.string() || path.starts_with(lockName.string() + ".");
    };
    if (call.kind == HeldCall::Kind::ModeChange || call.kind == HeldCall::Kind::Lock) {
        return call.from == lockName.string();
    }
    return ofLock(call.from) || ofLock(call.to);
}

// Where a held save stands towards the lock of target, as its calls tell it.
struct LockTrack {
    int steps = 0;        // its lock steps so far
    bool inside = false;  // it has begun writing, and not yet taken the name out
    bool leaving = false; // it stands still as it is to take the name out
};

// What is under the lock name before two saves held at each of their lock steps come, and
// the members whose saves come, first and second.
struct LockNameStart {
    const char* name;
    uid_t owner; // of the file there
    mode_t mode; // its mode, of the team's group
    uid_t first;
    uid_t second;
};

// Two members' saves of one drawing, each of which changes what is under its lock name (takes
// over a file it cannot open, renews a file it opened and locked, makes the name, removes it as
// it ends), held at each pair of their lock steps: the first stands at its i-th step while the
// second runs to its j-th (or to where it waits for the first), then the first ends, then the
// second. Never are both writing at once, both save, and no name is left beside the drawing but
// hidden ones with random characters, which the abandoned-file sweep removes.
TEST_F(ConcurrentSavesTest, ChangesOfTheLockNameByTwoSavesNeverLetBothIn) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a second user needs the administrator to become";
    }
    constexpr uid_t ThirdMember = 4244;
    // A member's file of mode 0600 (an earlier version's, or a name a killed save left under
    // umask 077): its owner renews it, the other member takes it over; a third member's is taken
    // over by both; one of the team's, 0660, is renewed by both.
    const LockNameStart starts[] = {
        {"takeover against takeover", ThirdMember, 0600, FirstMember, SecondMember},
        {"renewal against takeover", FirstMember, 0600, FirstMember, SecondMember},
        {"takeover against renewal", FirstMember, 0600, SecondMember, FirstMember},
        {"renewal against renewal", FirstMember, 0660, FirstMember, SecondMember},
    };
    // More than the steps of a save's change of the name and of its removal (a lock file made
    // and exchanged in, or the name locked, then a place made and the name taken out to it).
    constexpr int MaxSteps = 8;
    // A save that makes no call for this long waits for the other.
    constexpr std::chrono::milliseconds Waiting{150};
    const test_support::FolderForUsers users;
    const DrawingKind& kind = Kinds[0];
    int n = 0;
    for (const LockNameStart& start : starts) {
        bool firstCame = true;
        for (int i = 1; i <= MaxSteps && firstCame; ++i) {
            bool secondCame = true;
            for (int j = 1; j <= MaxSteps && secondCame; ++j) {
                SCOPED_TRACE(testing::Message() << start.name << ", the first held at its step "
                                                << i << ", the second at its step " << j);
                const fs::path folder = TeamFolder(users.Path(), "case" + std::to_string(n++));
                ASSERT_FALSE(folder.empty());
                const fs::path target = folder / (std::string("plan") + kind.extension);
                const fs::path lockName = platform::SaveLockPath(target);
                PutTeamDrawing(kind, target);
                std::ofstream(lockName).close();
                ASSERT_EQ(chown(lockName.c_str(), start.owner, Team), 0);
                ASSERT_EQ(chmod(lockName.c_str(), start.mode), 0);

                LockTrack first;
                LockTrack second;
                int overlaps = 0;
                const auto planning = HoldPoints(target, false)[0].at;
                // Follows own's calls; stops at its stop-th lock step, or where stop is 0, at the
                // lock name's flock of a try after the first (the save waits for the other).
                const auto follow = [&](LockTrack& own, const LockTrack& other, int stop) {
                    return [&, stop, asked = false](const HeldCall& call) mutable {
                        if (planning(call) && !own.inside) {
                            overlaps += other.inside ? 1 : 0;
                            own.inside = true;
                        }
                        const bool step = IsLockStep(lockName, call);
                        const bool ask =
                            call.kind == HeldCall::Kind::Lock && call.from == lockName.string();
                        own.steps += step ? 1 : 0;
                        const bool stops = stop > 0 ? step && own.steps == stop : ask && asked;
                        asked = asked || ask;
                        // Let go as it takes the name out at its end, it has left the lock.
                        const bool out =
                            call.kind == HeldCall::Kind::Rename && call.from == lockName.string();
                        own.inside = own.inside && !(out && !stops);
                        own.leaving = out && stops;
                        return stops;
                    };
                };
                HeldChild one(HeldTeamSave(start.first, kind, target, HeldLines, {}));
                firstCame = one.RunUntil(follow(first, second, i)).has_value();
                HeldChild other(HeldTeamSave(start.second, kind, target, OtherLines, {}));
                secondCame = other.RunUntil(follow(second, first, j), Waiting).has_value();
                // Each in turn until it waits for the other or ends.
                for (int turn = 0; turn < 400 && !(one.Ended() && other.Ended()); ++turn) {
                    HeldChild& save = turn % 2 == 0 ? one : other;
                    if (!save.Ended()) {
                        LockTrack& track = turn % 2 == 0 ? first : second;
                        track.inside = track.inside && !track.leaving;
                        save.RunUntil(follow(track, turn % 2 == 0 ? second : first, 0), Waiting);
                    }
                }
                EXPECT_EQ(one.Finish(), SavedAndInPlace);
                EXPECT_EQ(other.Finish(), SavedAndInPlace);

                EXPECT_EQ(overlaps, 0) << "both saves were writing at once";
                EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
                for (const std::string& name : HiddenNames(folder)) {
                    EXPECT_TRUE(platform::IsUniqueName(name, lockName.filename().string() + "."))
                        << name;
                }
            }
        }
    }
}

// On a btrfs subvolume, whose files the machine's list of locks names by the device of the whole
// file system and not by the subvolume's that stat gives, the list shows no lock of a save's, its
// own neither: beside a third member's file of mode 0600 under the lock name, held with flock or
// not, and beside another member's save that holds the lock (its name made under umask 077), a
// member's save waits and is refused, the drawing as it was and the name kept; the holding save
// then saves.
TEST_F(ConcurrentSavesTest, OnABtrfsSubvolumeWhatTheListOfLocksCannotShowIsHeld) {
    const test_support::BtrfsVolume volume;
    if (!volume.Refusal().empty()) {
        GTEST_SKIP() << volume.Refusal();
    }
    const std::pair<const char*, LockHolder> cases[] = {
        {"a third member's file", LockHolder::ThirdMembersFile},
        {"a third member's file, held", LockHolder::ThirdMembersHeldFile},
        {"another member's save", LockHolder::Save},
    };
    const DrawingKind& kind = Kinds[0];
    for (const auto& [name, holder] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = TeamFolder(volume.Subvolume(), name);
        ASSERT_FALSE(folder.empty());
        const fs::path target = folder / (std::string("plan") + kind.extension);
        const fs::path lockName = platform::SaveLockPath(target);
        PutTeamDrawing(kind, target);
        const std::vector<uint8_t> old = files::testing::ReadBytes(target);
        HeldLockName held;
        ASSERT_NO_FATAL_FAILURE(HoldLockName(holder, target, 077, held));
        struct stat before {};
        ASSERT_EQ(lstat(lockName.c_str(), &before), 0);

        HeldChild refused(HeldTeamSave(FirstMember, kind, target, HeldLines, Hurried()));
        EXPECT_EQ(refused.Finish(), RefusedWhileHeld);
        EXPECT_EQ(files::testing::ReadBytes(target), old);
        EXPECT_TRUE(platform::NamesFile(lockName, before)) << "the name was not kept";
        if (held.save) {
            EXPECT_EQ(held.save->Finish(), SavedAndInPlace);
            EXPECT_EQ(ElementsAt(target), OtherLines);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
        }
    }
}

// A member's save of a drawing killed while it holds the lock leaves the lock name with the
// access it was made with, which every member who may save the drawing may open: the next save
// of another member, and the maker's own, are both saved, and the name is gone. On a team share
// that shows every file as one member's and refuses the others any change of access (a new
// drawing), and on one that shows each file's own owner and group but judges access by modes
// alone, in a folder without the set-group-id bit, by members of the team by a supplementary
// group only (a drawing of the team's).
TEST_F(ConcurrentSavesTest, AKilledSavesLockNameOnATeamShareStopsNoMember) {
    struct Case {
        const char* name;
        bool forced;   // every file shown as the share's owner's and group's
        bool existing; // the drawing exists, the team's
    };
    const Case cases[] = {
        {"one owner shown, a new drawing", true, false},
        {"owners shown, a team's drawing, no set-group-id folder", false, true},
    };
    const DrawingKind& kind = Kinds[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TeamShare share({}, c.forced);
        if (!share.Refusal().empty()) {
            GTEST_SKIP() << share.Refusal();
        }
        const fs::path folder = TeamFolderOnShare(share, false);
        ASSERT_FALSE(folder.empty());
        const fs::path underneath = share.Underneath() / "team";
        const fs::path target = folder / (std::string("plan") + kind.extension);
        const fs::path lockName = platform::SaveLockPath(target);
        if (c.existing) {
            PutOldDrawing(kind, target, 0660);
            ASSERT_EQ(chown((underneath / target.filename()).c_str(), FirstMember, Team), 0);
        }
        const gid_t team = c.forced ? test_support::TeamShareGroup : Team;
        const std::function<int()> killed =
            HeldTeamSave(FirstMember, kind, target, HeldLines, SaveSettings{}, 007, team);
        ASSERT_TRUE(test_support::KilledWhenReplacing([&] { killed(); }));
        ASSERT_TRUE(fs::exists(fs::symlink_status(lockName))) << "the killed save left no name";

        HeldChild other(HeldTeamSave(SecondMember, kind, target, OtherLines, Hurried(), 007, team));
        EXPECT_EQ(other.Finish(), SavedAndInPlace);
        HeldChild maker(HeldTeamSave(FirstMember, kind, target, HeldLines, Hurried(), 007, team));
        EXPECT_EQ(maker.Finish(), SavedAndInPlace);
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
    }
}

// On a team share, whose file system gives each name of a file a node of its own and renames no
// name only while it is free, a member's save of a new drawing that holds its lock keeps another
// member's save out: that one waits and is refused, the holder saves.
TEST_F(ConcurrentSavesTest, OnATeamShareAMembersHeldLockKeepsTheOthersOut) {
    const DrawingKind& kind = Kinds[0];
    for (const bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "one owner shown" : "owners shown");
        const test_support::TeamShare share({}, forced);
        if (!share.Refusal().empty()) {
            GTEST_SKIP() << share.Refusal();
        }
        const fs::path folder = TeamFolderOnShare(share, true);
        ASSERT_FALSE(folder.empty());
        const fs::path target = folder / (std::string("plan") + kind.extension);
        const gid_t team = forced ? test_support::TeamShareGroup : Team;

        HeldChild holder(
            HeldTeamSave(FirstMember, kind, target, HeldLines, SaveSettings{}, 007, team));
        ASSERT_TRUE(holder.RunUntil(HoldPoints(target, false)[0].at))
            << "the holder never came past its lock";
        HeldChild refused(
            HeldTeamSave(SecondMember, kind, target, OtherLines, Hurried(), 007, team));
        EXPECT_EQ(refused.Finish(), RefusedWhileHeld);
        EXPECT_EQ(holder.Finish(), SavedAndInPlace);
        EXPECT_EQ(ElementsAt(target), HeldLines);
        EXPECT_FALSE(fs::exists(fs::symlink_status(platform::SaveLockPath(target))));
    }
}

} // namespace
} // namespace shell
