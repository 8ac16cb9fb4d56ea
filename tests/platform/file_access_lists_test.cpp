#include "platform/file_access_lists.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/file_replacement.h"
#include "tests/support/access_lists.h"
#include "tests/support/killed_save.h"
#include "tests/support/long_names.h"
#include "tests/support/other_user.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::AccessOf;
using test_support::CaseFolder;
using test_support::FileAccessRecord;
using test_support::FolderKind;

// The bytes of a file the test wrote.
std::string ReadText(const fs::path& path) {
    return ReadSmallFile(path, 1 << 16).bytes;
}

class FileAccessListsTest : public testing::Test {
protected:
    // The test program's temporary folder is its own.
    void SetUp() override { fs::create_directory(m_folder); }
    void TearDown() override { fs::remove_all(m_folder); }

    // A folder of kind for one case; skips the test where the file system holds no lists.
    fs::path Folder(const FolderKind& kind) {
        const CaseFolder folder(m_folder / ("case" + std::to_string(m_cases++)), kind);
        if (!folder.Made()) {
            m_skipped =
                std::string("the test's file system holds no access lists (") + kind.name + ")";
        }
        return folder.Path();
    }

    const fs::path m_folder = fs::path(testing::TempDir()) / "file_access_lists";
    int m_cases = 0;
    std::string m_skipped;
};

// A shared file written under a new name gets exactly what a file created there with mode 0666
// gets, whole or piece by piece: the umask where the folder has no default list, else the list
// masked by 0666 whatever the umask. A private one is its owner's alone, without a list.
TEST_F(FileAccessListsTest, ANewFileGetsWhatItsFolderGivesAFileMadeThere) {
    for (const mode_t mask : test_support::TableUmasks) {
        for (const FolderKind& kind : test_support::FolderKinds) {
            SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask << ", " << kind.name);
            const fs::path folder = Folder(kind);
            if (!m_skipped.empty()) {
                GTEST_SKIP() << m_skipped;
            }
            const test_support::ScopedUmask scope(mask);
            const FileAccessRecord touched = test_support::NewFileAccessIn(folder);
            ASSERT_TRUE(ReplaceFileContents(folder / "whole", "new", FileAccess::Shared));
            FileReplacement pieces(folder / "pieces", FileAccess::Shared);
            ASSERT_TRUE(pieces.Write("ne") && pieces.Write("w") && pieces.Commit());
            ASSERT_TRUE(ReplaceFileContents(folder / "private", "mine", FileAccess::Private));
            EXPECT_EQ(AccessOf(folder / "whole"), touched);
            EXPECT_EQ(AccessOf(folder / "pieces"), touched);
            EXPECT_EQ(AccessOf(folder / "private"),
                      (FileAccessRecord{getuid(), touched.group, 0600, ""}));
        }
    }
}

// A replaced file keeps its own list, and with it who may read it: the named user still does, the
// group, whose entry gives nothing, still does not (a mode of the list's mask would let it).
TEST_F(FileAccessListsTest, AReplacedFileKeepsItsOwnList) {
    for (const FolderKind& kind : test_support::FolderKinds) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = Folder(kind);
        const fs::path target = folder / "listed";
        ASSERT_TRUE(ReplaceFileContents(target, "old", FileAccess::Shared));
        if (!m_skipped.empty() || !test_support::SetAccessList(target, test_support::OwnList)) {
            GTEST_SKIP() << "the test's file system holds no access lists";
        }
        const FileAccessRecord before = AccessOf(target);
        ASSERT_TRUE(ReplaceFileContents(target, "new", FileAccess::Private));
        EXPECT_EQ(ReadText(target), "new");
        EXPECT_EQ(AccessOf(target), before);
        EXPECT_NE(test_support::ReadsAs(target, test_support::NobodyUid(), 65534), false);
        EXPECT_NE(test_support::ReadsAs(target, test_support::StrangerUid, before.group), true);
    }
}

// A file's set-id and sticky bits stay with it beside its list.
TEST_F(FileAccessListsTest, AReplacedFileKeepsItsSpecialBitsBesideItsList) {
    const fs::path target = m_folder / "special";
    ASSERT_TRUE(ReplaceFileContents(target, "old", FileAccess::Shared));
    ASSERT_EQ(chmod(target.c_str(), 02640), 0);
    const FileAccessRecord before = AccessOf(target);
    ASSERT_TRUE(ReplaceFileContents(target, "new", FileAccess::Shared));
    EXPECT_EQ(AccessOf(target), before);
}

// Where modes, owners and lists cannot be set, files are written all the same under new names,
// private or shared, in folders with and without default lists, and over existing files (which
// such a file system keeps without lists): the file system keeps what it keeps.
TEST_F(FileAccessListsTest, FilesAreWrittenWhereAccessCannotBeChanged) {
    for (const FolderKind& kind : test_support::FolderKinds) {
        SCOPED_TRACE(kind.name);
        const fs::path folder = Folder(kind);
        if (!m_skipped.empty()) {
            GTEST_SKIP() << m_skipped;
        }
        const fs::path existing = m_folder / "existing";
        ASSERT_TRUE(ReplaceFileContents(existing, "old", FileAccess::Shared));
        EXPECT_EQ(test_support::RunWithout(
                      test_support::RefuseAccessChanges,
                      [&] {
                          return ReplaceFileContents(folder / "new", "new", FileAccess::Shared) &&
                                 ReplaceFileContents(folder / "private", "new",
                                                     FileAccess::Private) &&
                                 ReplaceFileContents(existing, "new", FileAccess::Shared);
                      }),
                  0);
        EXPECT_EQ(test_support::NameSet(folder), (std::set<std::string>{"new", "private"}));
        for (const fs::path& file : {folder / "new", folder / "private", existing}) {
            EXPECT_EQ(ReadText(file), "new") << file;
        }
    }
}

// A file whose own list cannot be given to the new file is not replaced, where the file system
// refuses every change of access, where it takes modes but no lists, and where extended
// attributes are read-only (EACCES): a mode alone would give the file's group the list's mask.
// Nor is a file of no more than a mode replaced where the new file, made in a folder whose
// default list names a user, holds that user and cannot lose it: the mode would give them the
// old group's access. Where the user owns the new file, whatever the refusal, the save fails
// with the error that says the file's access cannot be kept there, before a byte of it is
// written, and the old file keeps its bytes and access; nothing is left beside it.
TEST_F(FileAccessListsTest, AListThatCannotBeGivenFailsTheSaveRatherThanWidenIt) {
    const struct {
        bool (*refuse)();
        int error;
        const FolderKind& folder;
        const char* list; // the old file's
    } refusals[] = {
        {test_support::RefuseAccessChanges, ENOSYS, test_support::FolderKinds[0],
         test_support::OwnList},
        {test_support::RefuseAccessLists, EOPNOTSUPP, test_support::FolderKinds[0],
         test_support::OwnList},
        {test_support::RefuseAccessChangesToTheOwner, EPERM, test_support::FolderKinds[0],
         test_support::OwnList},
        {test_support::RefuseAttributeWrites, EACCES, test_support::FolderKinds[0],
         test_support::OwnList},
        {test_support::RefuseAttributeWrites, EACCES, test_support::FolderKinds[2],
         "u::rw-,g::rw-,o::---"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(testing::Message() << refusal.error << ", " << refusal.folder.name);
        const fs::path folder = Folder(refusal.folder);
        const fs::path target = folder / "listed";
        ASSERT_TRUE(ReplaceFileContents(target, "old", FileAccess::Shared));
        if (!m_skipped.empty() || !test_support::SetAccessList(target, refusal.list)) {
            GTEST_SKIP() << "the test's file system holds no access lists";
        }
        const FileAccessRecord before = AccessOf(target);
        EXPECT_EQ(
            test_support::RunWithout(refusal.refuse,
                                     [&] {
                                         FileReplacement replacement(target, FileAccess::Shared);
                                         const bool written =
                                             replacement.Write("new") && replacement.Commit();
                                         return !written &&
                                                replacement.Error() == AccessNotKeptError;
                                     }),
            0);
        EXPECT_EQ(ReadText(target), "old");
        EXPECT_EQ(AccessOf(target), before);
        EXPECT_EQ(test_support::NameSet(folder), std::set<std::string>{"listed"});
    }
}

// On a volume that gives every file one owner who is not the saving user (FAT and exFAT media
// mounted for every user, shares of one shown owner), which refuses that user every change of
// access (EPERM), files are written all the same: private or shared, new or over a file of no
// more than a mode, in folders with and without default lists. They keep the volume's owner and
// what it gives them. A file with a list of its own that the volume shows is never written over
// without it: it keeps its bytes and its list, and the write fails.
TEST_F(FileAccessListsTest, FilesAVolumeGivesToItsOwnerAreWrittenWithTheAccessItGives) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "files of another owner than their maker need the administrator to make";
    }
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    for (const FolderKind& kind : test_support::FolderKinds) {
        SCOPED_TRACE(kind.name);
        const CaseFolder folder(users.Path() / ("case" + std::to_string(m_cases++)), kind);
        if (!folder.Made()) {
            continue; // the file system holds no access lists
        }
        ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
        const fs::path existing = folder.Path() / "existing";
        ASSERT_TRUE(ReplaceFileContents(existing, "old", FileAccess::Shared));
        ASSERT_EQ(chown(existing.c_str(), test_support::VolumeOwner, test_support::VolumeOwner), 0);
        const bool hasList = test_support::SetAccessList(existing, test_support::OwnList);
        const FileAccessRecord before = AccessOf(existing);
        // A file of no more than a mode, whatever the folder's default list gave it.
        const fs::path plain = folder.Path() / "plain";
        ASSERT_TRUE(ReplaceFileContents(plain, "old", FileAccess::Shared));
        ASSERT_EQ(chown(plain.c_str(), test_support::VolumeOwner, test_support::VolumeOwner), 0);
        test_support::SetAccessList(plain, "u::rw-,g::r--,o::---");
        EXPECT_EQ(test_support::RunWithout(
                      test_support::GiveFilesToVolumeOwner,
                      [&] {
                          return ReplaceFileContents(folder.Path() / "new", "new",
                                                     FileAccess::Shared) &&
                                 ReplaceFileContents(folder.Path() / "private", "new",
                                                     FileAccess::Private) &&
                                 ReplaceFileContents(plain, "new", FileAccess::Shared) &&
                                 ReplaceFileContents(existing, "new", FileAccess::Shared) !=
                                     hasList;
                      }),
                  0);
        EXPECT_EQ(test_support::NameSet(folder.Path()),
                  (std::set<std::string>{"existing", "new", "plain", "private"}));
        for (const char* name : {"new", "private", "plain"}) {
            EXPECT_EQ(ReadText(folder.Path() / name), "new") << name;
            EXPECT_EQ(AccessOf(folder.Path() / name).owner, test_support::VolumeOwner) << name;
        }
        EXPECT_EQ(ReadText(existing), hasList ? "old" : "new");
        if (hasList) {
            EXPECT_EQ(AccessOf(existing), before);
        }
    }
}

// A new file is made with what its folder gives a file made there, and no other file is made for
// it. The lock name of a new file reads that access off an empty file made without a name where
// the file system makes such files, so that a save killed at any moment leaves no name behind;
// where it makes none (FUSE and network file systems), off one made under a hidden name and
// removed at once. Either way nothing is left beside them.
TEST_F(FileAccessListsTest, ANewFilesAccessIsReadOffAFileWithoutANameWhereThereCanBeOne) {
    for (const FolderKind& kind : test_support::FolderKinds) {
        for (bool (*refuse)() :
             {static_cast<bool (*)()>(nullptr), test_support::RefuseUnnamedFiles}) {
            SCOPED_TRACE(testing::Message()
                         << kind.name << (refuse != nullptr ? ", no unnamed files" : ""));
            const fs::path folder = Folder(kind);
            if (!m_skipped.empty()) {
                GTEST_SKIP() << m_skipped;
            }
            const FileAccessRecord touched = test_support::NewFileAccessIn(folder);
            size_t namedProbes = 0;
            test_support::HeldChild save(
                [&] {
                    const FileDescriptor lock(open((folder / ".lock").c_str(),
                                                   O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
                    const bool locked = GiveLockAccess(lock.Get(), folder / "other");
                    unlink((folder / ".lock").c_str());
                    return locked && ReplaceFileContents(folder / "new", "new", FileAccess::Shared)
                               ? 0
                               : 1;
                },
                refuse);
            save.RunUntil([&](const test_support::HeldCall& call) {
                namedProbes +=
                    call.kind == test_support::HeldCall::Kind::Create &&
                    IsUniqueName(fs::path(call.from).filename().string(), AccessProbePrefix);
                return false;
            });
            EXPECT_EQ(save.Finish(), 0);
            EXPECT_EQ(namedProbes, refuse != nullptr ? 1u : 0u);
            EXPECT_EQ(AccessOf(folder / "new"), touched);
            EXPECT_EQ(test_support::NameSet(folder), std::set<std::string>{"new"});
        }
    }
}

// At no moment of a save is a file of it open to a user the finished file keeps out, not even
// empty (whoever opens it then may read what is written later): a drawing of mode 0640 saved over
// in a team folder whose default list names a user the drawing does not let in, directly and
// under a temporary name that is to take its place; and a new file saved privately there.
TEST_F(FileAccessListsTest, NoFileOfASaveIsOpenAtAnyMomentToThoseTheFinishedFileKeepsOut) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a read as another user needs the administrator";
    }
    const fs::path folder = Folder(test_support::FolderKinds[2]);
    if (!m_skipped.empty()) {
        GTEST_SKIP() << m_skipped;
    }
    const fs::path target = folder / "plan.vkt";
    ASSERT_TRUE(ReplaceFileContents(target, "old", FileAccess::Shared));
    ASSERT_TRUE(test_support::SetAccessList(target, "u::rw-,g::r--,o::---"));
    const FileAccessRecord before = AccessOf(target);
    const struct {
        const char* name;
        fs::path written;
        FileAccess access;
    } saves[] = {
        {"the drawing", target, FileAccess::Shared},
        {"its temporary name", folder / "plan.vk_", FileAccess::Of(target)},
        {"a private file", folder / "private", FileAccess::Private},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        test_support::HeldChild held([&] {
            return ReplaceFileContents(save.written, "new", save.access) ? 0 : 1;
        });
        int moments = 0;
        while (held.RunUntil([](const test_support::HeldCall&) { return true; })) {
            ++moments;
            for (const std::string& name : test_support::NameSet(folder)) {
                if (folder / name != target) {
                    EXPECT_NE(test_support::ReadsAs(folder / name, test_support::NobodyUid(),
                                                    65534),
                              true)
                        << name << " at moment " << moments;
                }
            }
        }
        EXPECT_EQ(held.Finish(), 0);
        EXPECT_GE(moments, 2);
        EXPECT_EQ(ReadText(save.written), "new");
        EXPECT_EQ(AccessOf(save.written).list, save.access.kind == FileAccess::Private
                                                   ? std::string()
                                                   : before.list);
        EXPECT_EQ(test_support::ReadsAs(save.written, test_support::NobodyUid(), 65534), false);
    }
}

// Another user of a shared folder who makes in advance every name a save's process could be
// expected to read a new file's access off (the process's id and a count) stops no save: the new
// file gets what the folder gives a file made there.
TEST_F(FileAccessListsTest, NamesMadeInAdvanceStopNoNewFile) {
    for (int count = 0; count < 100; ++count) {
        const fs::path taken =
            m_folder / (".corvex-access." + std::to_string(getpid()) + "." + std::to_string(count));
        const FileDescriptor made(open(taken.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ASSERT_GE(made.Get(), 0);
        ASSERT_TRUE(geteuid() != 0 || fchown(made.Get(), test_support::UnprivilegedUser,
                                             test_support::UnprivilegedUser) == 0);
    }
    const FileAccessRecord touched = test_support::NewFileAccessIn(m_folder);
    ASSERT_TRUE(ReplaceFileContents(m_folder / "new", "new", FileAccess::Shared));
    EXPECT_EQ(AccessOf(m_folder / "new"), touched);
}

// A user who saves over a file of a group they are not in cannot give the new file that group: the
// group it gets instead (the user's own) has no more than everyone else had, never the old group's
// access.
TEST_F(FileAccessListsTest, AGroupThatCannotBeKeptGetsNoMoreThanEveryoneElse) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a file of a group its owner is not in needs the administrator to make";
    }
    constexpr gid_t OtherGroup = 65533;
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    ASSERT_EQ(chown(users.Path().c_str(), test_support::UnprivilegedUser, OtherGroup), 0);
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case& c : {Case{0660, 0600}, Case{0664, 0644}, Case{0666, 0666}, Case{0640, 0600}}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.before);
        const fs::path path = users.Path() / "plan.vkt";
        ASSERT_TRUE(ReplaceFileContents(path, "old", FileAccess::Shared));
        ASSERT_EQ(chown(path.c_str(), test_support::UnprivilegedUser, OtherGroup), 0);
        ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        const std::optional<std::string> saved =
            test_support::TextAsUser(test_support::UnprivilegedUser, [&] {
                return ReplaceFileContents(path, "new", FileAccess::Shared) ? "saved" : "failed";
            });
        EXPECT_EQ(saved, "saved");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, test_support::UnprivilegedUser);
        EXPECT_EQ(info.st_mode & 07777, c.after);
        EXPECT_EQ(ReadText(path), "new");
    }
}

// A lock name made by a user beside a file gives read and write to each class and named entry of
// the file's list that may write it (as far as the mask lets it), and nothing to the others, never
// a set-id bit: where the name's owner or group is not the file's, the maker keeps read and write
// as owner, and the file's owner and group get theirs as named entries. A new file's is what its
// folder gives a new file there.
TEST_F(FileAccessListsTest, ALockNameGivesReadAndWriteToThoseWhoMayWriteItsFileAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "files of other users need the administrator to make";
    }
    constexpr uid_t Maker = test_support::UnprivilegedUser;
    constexpr uid_t Member = 4243;
    constexpr gid_t Team = 4242;
    struct Case {
        const char* name;
        uid_t owner; // of the file; 0: the file is missing, saved anew
        gid_t group;
        mode_t mode;
        const char* list;     // the file's, or the folder's default list for a new file
        mode_t lockMode;      // what the lock name gets
        const char* lockList; // and its list, "" for none
    };
    const Case cases[] = {
        {"the maker's 0664", Maker, Maker, 0664, nullptr, 0660, ""},
        {"the maker's set-uid 4755", Maker, Maker, 04755, nullptr, 0600, ""},
        {"another user's 0664 of a team", Member, Team, 0664, nullptr, 0660,
         "u::rw-,u:4243:rw-,g::---,g:4242:rw-,m::rw-,o::---"},
        {"another user's set-uid 4755", Member, Team, 04755, nullptr, 0660,
         "u::rw-,u:4243:rw-,g::---,m::rw-,o::---"},
        {"named writers the mask stops", Maker, Maker, 0, "u::rw-,u:4244:rw-,g::rw-,m::r--,o::rw-",
         0606, "u::rw-,u:4244:---,g::---,m::---,o::rw-"},
        {"a new file where the umask gives 0644", 0, 0, 0, nullptr, 0600, ""},
        {"a new file of a team's default list", 0, 0, 0, "u::rwx,u:4243:rwx,g::rwx,m::rwx,o::r-x",
         0660, "u::rw-,u:4243:rw-,g::rw-,m::rw-,o::---"},
    };
    const test_support::FolderForUsers users;
    ASSERT_FALSE(users.Path().empty());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = users.Path() / ("case" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        const fs::path target = folder / "plan.vkt";
        if (c.owner != 0) {
            ASSERT_TRUE(ReplaceFileContents(target, "plan", FileAccess::Shared));
            ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        }
        if (c.list != nullptr && !(c.owner != 0 ? test_support::SetAccessList(target, c.list)
                                                : test_support::SetDefaultList(folder, c.list))) {
            continue; // the file system holds no access lists
        }
        const fs::path lockName = SaveLockPath(target);
        const std::optional<std::string> given = test_support::TextAsUser(Maker, [&] {
            umask(022);
            const FileDescriptor fd(
                open(lockName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            return fd.Get() >= 0 && GiveLockAccess(fd.Get(), target) ? "given" : "refused";
        });
        EXPECT_EQ(given, "given");
        const FileAccessRecord lock = AccessOf(lockName);
        EXPECT_EQ(lock.owner, Maker);
        EXPECT_EQ(lock.mode, c.lockMode) << lock;
        EXPECT_EQ(lock.list, c.lockList) << lock;
    }
}

} // namespace
} // namespace platform
