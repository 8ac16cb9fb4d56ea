#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_access_lists.h"
#include "tests/support/access_lists.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/long_names.h"
#include "tests/support/small_disk.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileReplacementTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "file_replacement_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

struct ModeCase {
    mode_t mask;
    FileAccess access;
    int existingMode; // -1: no file yet
    mode_t expected;
};

// New documents and outputs get 0666 less the umask, private files 0600 whatever the umask, and a
// replaced file keeps its mode, for whole files, files written piece by piece and the temporary
// sibling a PDF file is written to, which has that mode from its creation on.
TEST_F(FileReplacementTest, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    const ModeCase cases[] = {
        {022, FileAccess::Shared, -1, 0644},   {077, FileAccess::Shared, -1, 0600},
        {002, FileAccess::Shared, -1, 0664},   {022, FileAccess::Private, -1, 0600},
        {000, FileAccess::Private, -1, 0600},  {022, FileAccess::Shared, 0640, 0640},
        {077, FileAccess::Shared, 0664, 0664}, {022, FileAccess::Private, 0644, 0644},
    };
    int n = 0;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "umask " << std::oct << c.mask << " existing " << c.existingMode);
        const fs::path whole = m_folder / ("whole" + std::to_string(n));
        const fs::path pieces = m_folder / ("pieces" + std::to_string(n));
        const fs::path sibling = m_folder / ("sibling" + std::to_string(n));
        ++n;
        for (const fs::path& path : {whole, pieces, sibling}) {
            if (c.existingMode >= 0) {
                ASSERT_TRUE(ReplaceFileContents(path, "old", FileAccess::Private));
                fs::permissions(path, static_cast<fs::perms>(c.existingMode));
            }
        }
        const test_support::ScopedUmask mask(c.mask);
        ASSERT_TRUE(ReplaceFileContents(whole, "new", c.access));
        EXPECT_EQ(ModeOf(whole), c.expected);

        FileReplacement replacement(pieces, c.access);
        ASSERT_TRUE(replacement.Write("ne") && replacement.Write("w") && replacement.Commit());
        EXPECT_EQ(ModeOf(pieces), c.expected);

        CreatedFile created = CreateReplacementSibling(sibling, c.access);
        ASSERT_GE(created.fd, 0);
        const FileDescriptor held(created.fd);
        EXPECT_EQ(created.path.rfind((m_folder / ".").string(), 0), 0u) << created.path;
        EXPECT_EQ(ModeOf(created.path), c.expected) << "as created";
        ASSERT_TRUE(TakeFinalAccess(created.fd, sibling, c.access));
        EXPECT_EQ(ModeOf(created.path), c.expected);
    }
}

// Sets a file's modification time to an hour before now, as a save killed in an earlier run left
// it.
void MakeOld(const fs::path& path) {
    const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// A save killed mid-write leaves ".<name>.corvex-save"; the next save takes that name over, so
// kills never pile up files. A sibling as young as the running program is another save's.
TEST_F(FileReplacementTest, TheTemporarySiblingHasOneNameThatTheNextSaveTakesOver) {
    const fs::path target = m_folder / "drawing.vkt";
    const fs::path sibling = ReplacementSiblingPath(target);
    EXPECT_EQ(sibling, m_folder / ".drawing.vkt.corvex-save");

    ASSERT_TRUE(ReplaceFileContents(sibling, "killed half", FileAccess::Private));
    MakeOld(sibling);
    ASSERT_TRUE(ReplaceFileContents(target, "new", FileAccess::Shared));
    EXPECT_FALSE(fs::exists(sibling));
    EXPECT_EQ(FilesIn(m_folder), 1u);

    ASSERT_TRUE(ReplaceFileContents(sibling, "under way", FileAccess::Private));
    {
        FileReplacement replacement(target, FileAccess::Shared);
        ASSERT_TRUE(replacement.Write("newer") && replacement.Commit());
    }
    EXPECT_EQ(ReadSmallFile(sibling, 100).bytes, "under way");
    EXPECT_EQ(ReadSmallFile(target, 100).bytes, "newer");
    EXPECT_EQ(FilesIn(m_folder), 2u);
}

// A link placed under the sibling's name is neither followed nor removed.
TEST_F(FileReplacementTest, ALinkUnderTheSiblingNameIsLeftAlone) {
    const fs::path target = m_folder / "drawing.vkt";
    const fs::path elsewhere = m_folder / "elsewhere";
    ASSERT_TRUE(ReplaceFileContents(elsewhere, "keep", FileAccess::Private));
    fs::create_symlink(elsewhere, ReplacementSiblingPath(target));
    ASSERT_TRUE(ReplaceFileContents(target, "new", FileAccess::Shared));
    EXPECT_TRUE(fs::is_symlink(ReplacementSiblingPath(target)));
    EXPECT_EQ(ReadSmallFile(elsewhere, 100).bytes, "keep");
}

ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// The kinds of target a save meets: a symbolic link keeps leading to the real file, which gets the
// contents and keeps its mode; a file with a second name gets the new contents under the name
// saved, the other name keeping the old ones; a link whose end is missing is replaced by the
// file.
TEST_F(FileReplacementTest, LinkedTargetsAreWrittenWhereTheyLead) {
    const fs::path real = m_folder / "real.vkt";
    const fs::path link = m_folder / "link.vkt";
    const fs::path second = m_folder / "second.vkt";
    const fs::path dangling = m_folder / "dangling.vkt";
    ASSERT_TRUE(ReplaceFileContents(real, "old", FileAccess::Shared));
    fs::permissions(real, static_cast<fs::perms>(0640));
    fs::create_symlink(real, link);
    fs::create_hard_link(real, second);
    fs::create_symlink(m_folder / "nowhere.vkt", dangling);
    const ino_t inode = InodeOf(real);

    ASSERT_TRUE(ReplaceFileContents(link, "through the link", FileAccess::Shared));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadSmallFile(real, 100).bytes, "through the link");
    EXPECT_EQ(ReadSmallFile(second, 100).bytes, "old");
    EXPECT_EQ(InodeOf(second), inode) << "the other name keeps the old file";
    EXPECT_EQ(ModeOf(real), 0640u);

    FileReplacement pieces(second, FileAccess::Shared);
    ASSERT_TRUE(pieces.Write("by the ") && pieces.Write("second name") && pieces.Commit());
    EXPECT_EQ(ReadSmallFile(second, 100).bytes, "by the second name");
    EXPECT_EQ(ReadSmallFile(real, 100).bytes, "through the link");
    EXPECT_EQ(ModeOf(second), 0640u);

    ASSERT_TRUE(ReplaceFileContents(dangling, "new", FileAccess::Shared));
    EXPECT_EQ(ReadSmallFile(dangling, 100).bytes, "new");
    EXPECT_EQ(FilesIn(m_folder), 4u) << "no temporary file is left";
}

// A file of many pieces is handed to the disk while it is written: it comes out whole, and a disk
// that fills up after the disk has started on it fails the save, with the old file left as it was
// and no temporary behind.
TEST_F(FileReplacementTest, AFileHandedToTheDiskWhileWrittenIsWholeOrNotThereAtAll) {
    const fs::path path = m_folder / "large.dxf";
    constexpr size_t Pieces = 100;
    constexpr size_t PieceBytes = 256 * 1024 + 7;
    std::string expected;
    {
        FileReplacement replacement(path, FileAccess::Shared);
        for (size_t i = 0; i < Pieces; ++i) {
            const std::string piece(PieceBytes, static_cast<char>('a' + i % 26));
            ASSERT_TRUE(replacement.Write(piece)) << i;
            expected += piece;
        }
        ASSERT_TRUE(replacement.Commit());
    }
    EXPECT_TRUE(ReadSmallFile(path, expected.size()).bytes == expected);

    bool written = true;
    bool diskFull = false;
    {
        test_support::FileSizeLimit full(expected.size() / 2);
        FileReplacement replacement(path, FileAccess::Shared);
        for (size_t i = 0; i < Pieces && written; ++i) {
            written = replacement.Write(std::string(PieceBytes, 'z'));
        }
        written = written && replacement.Commit();
        diskFull = replacement.DiskFull();
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(diskFull);
    EXPECT_TRUE(ReadSmallFile(path, expected.size()).bytes == expected);
    EXPECT_EQ(FilesIn(m_folder), 1u) << "no temporary file is left";
}

// A file without write permission counts as read-only even for root, who could write it anyway.
TEST_F(FileReplacementTest, ReadOnlyFilesAreToldApart) {
    const struct {
        const char* name;
        int mode; // -1: no file
        bool readOnly;
    } cases[] = {
        {"writable", 0644, false},
        {"owner read-only", 0444, true},
        {"no rights", 0000, true},
        {"missing", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder / c.name;
        if (c.mode >= 0) {
            ASSERT_TRUE(ReplaceFileContents(path, "x", FileAccess::Shared));
            fs::permissions(path, static_cast<fs::perms>(c.mode));
        }
        EXPECT_EQ(IsReadOnlyFile(path), c.readOnly);
    }
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file with two names on a disk that fills up at any point of the save: the name saved ends with
// the whole new contents or the whole old ones, the other name always with the old ones, and no
// work file is left.
TEST_F(FileReplacementTest, AFileWithTwoNamesIsNeverLeftHalfWrittenByAFullDisk) {
    const fs::path disk = m_folder / "disk";
    test_support::SmallDisk small(disk, 2 * 1024 * 1024);
    if (!small.Mounted()) {
        GTEST_SKIP() << "no mount namespace for a small disk";
    }
    const fs::path target = disk / "plan.vkt";
    const fs::path second = disk / "second.vkt";
    const std::string old(60 * 1024, 'o');
    const std::string fresh(100 * 1024, 'n');
    int failed = 0;
    for (size_t freeKb = 0; freeKb <= 400; freeKb += 10) {
        SCOPED_TRACE(testing::Message() << freeKb << " KB free");
        small.Empty();
        ASSERT_TRUE(ReplaceFileContents(target, old, FileAccess::Shared));
        fs::create_hard_link(target, second);
        small.LeaveFree(disk / "filler", freeKb * 1024);

        const bool written = ReplaceFileContents(target, fresh, FileAccess::Shared);
        EXPECT_TRUE(ReadSmallFile(target, fresh.size()).bytes == (written ? fresh : old));
        EXPECT_TRUE(ReadSmallFile(second, fresh.size()).bytes == old);
        EXPECT_EQ(NamesIn(disk), (std::vector<std::string>{"filler", "plan.vkt", "second.vkt"}));
        failed += written ? 0 : 1;
    }
    EXPECT_GT(failed, 0) << "the disk never filled up";
    EXPECT_LT(failed, 41) << "no save went through";
}

// Two saves of one file at once: one that stands still (its temporary older than the other
// program) keeps its temporary, and each puts its own whole contents in place.
TEST_F(FileReplacementTest, ASaveThatStandsStillKeepsItsTemporaryFromAnotherSave) {
    const fs::path target = m_folder / "drawing.vkt";
    FileReplacement paused(target, FileAccess::Shared);
    ASSERT_TRUE(paused.Write("the first save's "));
    MakeOld(ReplacementSiblingPath(target));

    FileReplacement other(target, FileAccess::Shared);
    ASSERT_TRUE(other.Write("half of the second save"));
    ASSERT_TRUE(paused.Write("whole contents"));
    EXPECT_TRUE(paused.Commit());
    EXPECT_EQ(ReadSmallFile(target, 100).bytes, "the first save's whole contents");

    ASSERT_TRUE(other.Write(", then the rest"));
    EXPECT_TRUE(other.Commit());
    EXPECT_EQ(ReadSmallFile(target, 100).bytes, "half of the second save, then the rest");
    EXPECT_EQ(FilesIn(m_folder), 1u);
}

// A pipe or a device under the target's name is refused and left as it is.
TEST_F(FileReplacementTest, ATargetThatIsNoRegularFileIsRefused) {
    const fs::path pipe = m_folder / "pipe.vkt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReplaceFileContents(pipe, "drawing", FileAccess::Shared));
    FileReplacement pieces(pipe, FileAccess::Shared);
    EXPECT_FALSE(pieces.IsOpen());
    EXPECT_FALSE(pieces.Write("drawing") || pieces.Commit());
    struct stat info {};
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(FilesIn(m_folder), 1u);
}

// Where the user may (root), a replaced file keeps its owner and group.
TEST_F(FileReplacementTest, AReplacedFileKeepsItsOwnerWherePermitted) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a file away needs root";
    }
    const fs::path path = m_folder / "theirs.vkt";
    ASSERT_TRUE(ReplaceFileContents(path, "old", FileAccess::Shared));
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(ReplaceFileContents(path, "new", FileAccess::Shared));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// Someone who may write the folder moves the temporary away and puts a link to a file of the
// user's under its name: the save goes on writing through its descriptor (and the path of the
// descriptor), the linked file is never touched, and the save is not reported as done.
TEST_F(FileReplacementTest, ATemporaryRedirectedByAnotherUserIsNeverWrittenThrough) {
    for (const bool severalNames : {false, true}) {
        SCOPED_TRACE(severalNames ? "a file with two names" : "a file with one name");
        const fs::path target = m_folder / "plan.dxf";
        const fs::path victim = m_folder / "private.txt";
        ASSERT_TRUE(ReplaceFileContents(target, "old", FileAccess::Shared));
        ASSERT_TRUE(ReplaceFileContents(victim, "private", FileAccess::Private));
        if (severalNames) {
            fs::create_hard_link(target, m_folder / "second.dxf");
        }
        FileReplacement file(target, FileAccess::Shared);
        ASSERT_TRUE(file.Write("new "));
        const fs::path temporary = ReplacementSiblingPath(target);
        fs::rename(temporary, m_folder / "moved");
        fs::create_symlink(victim, temporary);
        ASSERT_TRUE(file.Write("contents"));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error(), EAGAIN);
        EXPECT_EQ(ReadSmallFile(victim, 100).bytes, "private");
        EXPECT_EQ(ReadSmallFile(m_folder / "moved", 100).bytes, "new contents");
        EXPECT_EQ(ReadSmallFile(target, 100).bytes, "old");
        EXPECT_TRUE(fs::is_symlink(temporary));
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            fs::remove(entry.path());
        }
    }
}

// A program killed with SIGKILL at any moment while it saves a file with two names, over and over:
// each name holds the whole old or the whole new contents (the other name always the old), and
// the next save, once the killed one is of an earlier run, leaves nothing of it beside the file.
TEST_F(FileReplacementTest, ASaveOfAFileWithTwoNamesKilledAnywhereLeavesWholeFiles) {
    const fs::path target = m_folder / "plan.dxf";
    const fs::path second = m_folder / "second.dxf";
    const std::string old(1024 * 1024, 'o');
    const std::string fresh(3 * 1024 * 1024, 'n');
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(ReplaceFileContents(target, old, FileAccess::Shared));
        fs::remove(second);
        fs::create_hard_link(target, second);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            [[maybe_unused]] const ssize_t told = write(ready[1], "s", 1);
            for (;;) {
                ReplaceFileContents(target, fresh, FileAccess::Shared);
                ReplaceFileContents(target, old, FileAccess::Shared);
            }
        }
        close(ready[1]);
        char signal = 0;
        ASSERT_EQ(read(ready[0], &signal, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(round * 2500));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string bytes = ReadSmallFile(target, fresh.size()).bytes;
        EXPECT_TRUE(bytes == old || bytes == fresh) << bytes.size() << " bytes";
        EXPECT_TRUE(ReadSmallFile(second, fresh.size()).bytes == old);
        test_support::AgeHiddenFiles(m_folder);
        ASSERT_TRUE(ReplaceFileContents(target, "next", FileAccess::Shared));
        EXPECT_EQ(NamesIn(m_folder), (std::vector<std::string>{"plan.dxf", "second.dxf"}));
    }
}

// The clean-up of killed saves takes only the temporaries of the files it is given, by their exact
// names, and the empty files saves read a new file's access off, and of those only the ones that
// predate the program and that no save holds: hidden files of other kinds, of other files and of
// pictures, and a user's own files of like names stay.
TEST_F(FileReplacementTest, OnlyAbandonedTemporariesOfTheGivenFilesGo) {
    const fs::path target = m_folder / "plan.vkt";
    struct Case {
        const char* name;
        bool old;
        bool goes;
    };
    const Case cases[] = {
        {".plan.vkt.corvex-save", true, true},
        {".plan.vkt.corvex-save.Ab12Cd", true, true},
        {".plan.vk~.corvex-save.x9Y8z7", true, true},
        {".plan.vkt.corvex-save.Ab12C", true, false},
        {".plan.vkt.corvex-save.Ab-2Cd", true, false},
        {".plan.vkt.corvex-save.Ab12Cd.txt", true, false},
        {".plan.vkt.corvex-saved-copy.txt", true, false},
        {".holiday_2024.BMP.corvex-saved-copy.txt", true, false},
        {".plan_0001.BMP.corvex-save", true, false},
        {".other.vkt.corvex-save", true, false},
        {"plan.vkt.corvex-save", true, false},
        {".plan.vk_.corvex-save", false, false},
        {".corvex-access.Ab12Cd", true, true},
        {".corvex-access.x9Y8z7", false, false},
        {".corvex-access.Ab12C", true, false},
        {".corvex-access.Ab12Cd.vkt", true, false},
        {"corvex-access.Ab12Cd", true, false},
    };
    for (const Case& c : cases) {
        std::ofstream(m_folder / c.name, std::ios::binary) << "left";
        if (c.old) {
            MakeOld(m_folder / c.name);
        }
    }
    // A save under way of the temporary name, paused for an hour, and one paused as it reads a
    // new file's access off an empty file.
    FileReplacement paused(m_folder / "plan.vk0", FileAccess::Shared);
    ASSERT_TRUE(paused.Write("under way"));
    MakeOld(ReplacementSiblingPath(m_folder / "plan.vk0"));
    const CreatedFile probe = CreateUniqueFile(m_folder.string(), AccessProbePrefix, "", 0600);
    const FileDescriptor heldProbe(probe.fd);
    ASSERT_GE(heldProbe.Get(), 0);
    MakeOld(probe.path);
    const std::set<std::string> before = test_support::NameSet(m_folder);
    RemoveAbandonedSiblings(
        {target, m_folder / "plan.vk~", m_folder / "plan.vk_", m_folder / "plan.vk0"});
    std::set<std::string> expected = before;
    for (const Case& c : cases) {
        if (c.goes) {
            expected.erase(c.name);
        }
    }
    EXPECT_EQ(test_support::NameSet(m_folder), expected);
    EXPECT_TRUE(paused.Commit());
}

// Whether text is whole UTF-8 characters, none cut at either end.
bool IsWholeUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const size_t length = lead < 0x80    ? 1
                              : lead >= 0xF0 ? 4
                              : lead >= 0xE0 ? 3
                              : lead >= 0xC0 ? 2
                                             : 0;
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// Whatever the length of a file's name, its temporary sibling (with room for the random tail of a
// second one) fits the longest name a folder takes, in whole characters, is the same at every
// call and differs from that of a name that differs only where it leaves it out. A file of such a
// name with a second name is replaced, what killed saves of it left (under the fixed name and
// under one with a random tail) goes with the next save, and nothing is left beside it.
TEST_F(FileReplacementTest, EveryFileNameHasHiddenWorkNamesThatFit) {
    const fs::path second = m_folder / "second.dxf";
    for (const size_t bytes : test_support::LongNameBytes) {
        for (const bool japanese : {false, true}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes" << (japanese ? ", Japanese" : ""));
            const std::string name = test_support::LongName(bytes, japanese, ".dxf");
            ASSERT_EQ(name.size(), bytes);
            const fs::path target = m_folder / name;
            std::string other = name;
            other.replace((bytes - 30) / 3 * 3, 3, "abc");
            const fs::path sibling = ReplacementSiblingPath(target);
            const std::string hiddenName = sibling.filename().string();
            EXPECT_LE(hiddenName.size() + 1 + UniqueNameLength, size_t{NAME_MAX}) << hiddenName;
            EXPECT_TRUE(IsWholeUtf8(hiddenName)) << hiddenName;
            EXPECT_EQ(sibling.parent_path(), m_folder);
            EXPECT_EQ(sibling, ReplacementSiblingPath(m_folder / name));
            EXPECT_NE(sibling, ReplacementSiblingPath(m_folder / other));

            ASSERT_TRUE(ReplaceFileContents(target, "first", FileAccess::Shared));
            fs::create_hard_link(target, second);
            ASSERT_TRUE(ReplaceFileContents(target, "second", FileAccess::Shared));
            EXPECT_EQ(ReadSmallFile(second, 100).bytes, "first");
            const fs::path variant = m_folder / (hiddenName + ".Ab12Cd");
            for (const fs::path& left : {sibling, variant}) {
                std::ofstream(left, std::ios::binary) << "half";
                MakeOld(left);
            }
            RemoveAbandonedSiblings({target});
            ASSERT_TRUE(ReplaceFileContents(target, "third", FileAccess::Shared));
            EXPECT_EQ(ReadSmallFile(target, 100).bytes, "third");
            EXPECT_EQ(ReadSmallFile(second, 100).bytes, "first");
            EXPECT_EQ(test_support::NameSet(m_folder), (std::set<std::string>{name, "second.dxf"}));
            fs::remove(target);
            fs::remove(second);
        }
    }
}

// A name longer than a folder takes is refused before anything is written: no temporary.
TEST_F(FileReplacementTest, ANameTheFileSystemRefusesIsNeverWritten) {
    const fs::path target = m_folder / test_support::LongName(NAME_MAX + 1, true, ".vkt");
    FileReplacement replacement(target, FileAccess::Shared);
    EXPECT_FALSE(replacement.IsOpen());
    EXPECT_TRUE(replacement.NameRefused());
    EXPECT_FALSE(replacement.DiskFull());
    EXPECT_FALSE(ReplaceFileContents(target, "contents", FileAccess::Shared));
    EXPECT_TRUE(NamesIn(m_folder).empty());
}

} // namespace
} // namespace platform
