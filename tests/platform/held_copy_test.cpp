#include "platform/held_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app_folders.h"
#include "platform/file_replacement.h"
#include "platform/held_copy_registry.h"
#include "tests/support/killed_rewrite.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::KillPoint;
using test_support::KillRewriteAt;

// Bytes that differ from page to page, so that a page out of its place is told apart.
std::string Contents(size_t count, char seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(seed + static_cast<char>(i * 7 + i / 4096));
    }
    return bytes;
}

std::string Read(const fs::path& path) {
    return ReadSmallFile(path, 1 << 20).bytes;
}

// The copies of old contents beside path, under the fixed name or another.
std::vector<fs::path> CopiesBeside(const fs::path& path) {
    const std::string prefix = HeldCopyPath(path).filename().string();
    std::vector<fs::path> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) {
            copies.push_back(entry.path());
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

class HeldCopyTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "held_copy_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_target = m_folder / "plan.dxf";
        m_second = m_folder / "second.dxf";
        ASSERT_TRUE(ReplaceFileContents(m_target, m_old, FileAccess::Shared));
        fs::create_hard_link(m_target, m_second);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
    fs::path m_target;
    fs::path m_second;
    const std::string m_old = Contents(10000, 'o');
    const std::string m_later = Contents(12000, 'l');
};

// What follows the kill before the file is opened again.
enum class Then {
    Nothing,
    SavedThroughOtherName, // a save of the file under its second name
    BackupCopiedOver,      // a copy of another file written into it, as a copy command does
    ReplacedByAnotherFile, // another program puts a new file under the name
    CopyPlanted,           // no save at all: a stray file under the copy's name (an archive's)
    // Another program writes the file in place, with bytes that are pages of the old contents
    // and of the killed save's, in their places, or with the killed save's very bytes.
    PagesOfBothWritten,
    KilledSavesBytesWritten,
};

// Whatever stopped the rewrite and whatever came after, the newest complete contents stay: the
// old ones come back only over a file the killed rewrite left half-written and nothing wrote
// since, and a copy that is not put back stays where it is, for the user to be told. A save
// through the other name settles the copy first.
TEST_F(HeldCopyTest, TheNewestCompleteContentsSurviveAKilledRewrite) {
    struct Case {
        const char* name;
        KillPoint point;
        size_t newBytes;
        Then then;
        HeldCopyOutcome outcome;
        // 'o' the old contents, 'n' the killed save's, 'l' the later ones, 'm' the first page of
        // the killed save's and the old ones after it
        char survivor;
        bool copyLeftBefore = false; // a stray copy under the fixed name when the save starts
    };
    const Case cases[] = {
        {"killed with the copy kept", KillPoint::CopyKept, 15000, Then::Nothing,
         HeldCopyOutcome::Restored, 'o'},
        {"killed half-way", KillPoint::HalfWritten, 15000, Then::Nothing, HeldCopyOutcome::Restored,
         'o'},
        {"killed before a shorter file was cut", KillPoint::UncutWritten, 5000, Then::Nothing,
         HeldCopyOutcome::Restored, 'o'},
        {"killed with the new contents whole", KillPoint::Written, 15000, Then::Nothing,
         HeldCopyOutcome::Finished, 'n'},
        {"killed with shorter new contents whole", KillPoint::Written, 5000, Then::Nothing,
         HeldCopyOutcome::Finished, 'n'},
        {"saved through the other name", KillPoint::HalfWritten, 15000, Then::SavedThroughOtherName,
         HeldCopyOutcome::None, 'l'},
        {"saved through the other name after a whole rewrite", KillPoint::Written, 15000,
         Then::SavedThroughOtherName, HeldCopyOutcome::None, 'l'},
        {"pages of both written by another program", KillPoint::CopyKept, 15000,
         Then::PagesOfBothWritten, HeldCopyOutcome::LeftAlone, 'm'},
        {"the killed save's bytes written by another program", KillPoint::Written, 15000,
         Then::KilledSavesBytesWritten, HeldCopyOutcome::LeftAlone, 'n'},
        {"a backup copied over", KillPoint::CopyKept, 15000, Then::BackupCopiedOver,
         HeldCopyOutcome::LeftAlone, 'l'},
        {"replaced by another program", KillPoint::HalfWritten, 15000, Then::ReplacedByAnotherFile,
         HeldCopyOutcome::LeftAlone, 'l'},
        {"a planted copy", KillPoint::CopyKept, 0, Then::CopyPlanted, HeldCopyOutcome::LeftAlone,
         'o'},
        {"killed half-way beside a copy left alone", KillPoint::HalfWritten, 15000, Then::Nothing,
         HeldCopyOutcome::LeftAlone, 'o', true},
        {"killed before the cut beside a copy left alone", KillPoint::UncutWritten, 5000,
         Then::Nothing, HeldCopyOutcome::LeftAlone, 'o', true},
        {"killed whole beside a copy left alone", KillPoint::Written, 15000, Then::Nothing,
         HeldCopyOutcome::LeftAlone, 'n', true},
        {"killed half-way beside a copy left alone, then saved through the other name",
         KillPoint::HalfWritten, 15000, Then::SavedThroughOtherName, HeldCopyOutcome::LeftAlone,
         'l', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReplaceFileContents(m_target, m_old, FileAccess::Shared));
        const std::string fresh = Contents(c.newBytes, 'n');
        const std::string mixed = fresh.substr(0, 4096) + m_old.substr(4096);
        if (c.then == Then::CopyPlanted || c.copyLeftBefore) {
            std::ofstream(HeldCopyPath(m_target), std::ios::binary) << Contents(20000, 'p');
        }
        if (c.then != Then::CopyPlanted) {
            ASSERT_TRUE(KillRewriteAt(m_target, fresh, c.point));
            ASSERT_TRUE(fs::exists(HeldCopyPath(m_target)));
        }
        switch (c.then) {
        case Then::SavedThroughOtherName:
            ASSERT_TRUE(ReplaceFileContents(m_second, m_later, FileAccess::Shared));
            break;
        case Then::BackupCopiedOver:
            std::ofstream(m_target, std::ios::binary | std::ios::trunc) << m_later;
            break;
        case Then::ReplacedByAnotherFile:
            std::ofstream(m_folder / "other", std::ios::binary) << m_later;
            fs::rename(m_folder / "other", m_target);
            break;
        case Then::PagesOfBothWritten:
            test_support::WriteInPlaceLater(m_target, mixed);
            break;
        case Then::KilledSavesBytesWritten:
            test_support::WriteInPlaceLater(m_target, fresh);
            break;
        case Then::Nothing:
        case Then::CopyPlanted:
            break;
        }
        const SettledCopies settled = RestoreInterruptedRewrite(m_target);
        EXPECT_EQ(settled.outcome, c.outcome);
        // The old contents go back, and are told of, wherever nothing came after the kill.
        EXPECT_EQ(settled.restored, c.survivor == 'o' && c.then == Then::Nothing);
        const std::string survivor = c.survivor == 'o'   ? m_old
                                     : c.survivor == 'n' ? fresh
                                     : c.survivor == 'm' ? mixed
                                                         : m_later;
        EXPECT_TRUE(Read(m_target) == survivor) << Read(m_target).size() << " bytes";
        const bool leftAlone = c.outcome == HeldCopyOutcome::LeftAlone;
        EXPECT_EQ(fs::exists(HeldCopyPath(m_target)), leftAlone);
        // A copy left alone stays so: the next save neither puts it back nor loses it.
        FileReplacement next(m_target, FileAccess::Shared);
        EXPECT_TRUE(Read(m_target) == survivor);
        EXPECT_EQ(fs::exists(HeldCopyPath(m_target)), leftAlone);
        // The copies still beside the file are exactly those reported as left alone.
        const std::vector<fs::path> copies = CopiesBeside(m_target);
        EXPECT_EQ(copies, settled.leftAlone);
        for (const fs::path& copy : copies) {
            fs::remove(copy);
        }
        if (c.then == Then::ReplacedByAnotherFile) {
            fs::remove(m_second);
            fs::create_hard_link(m_target, m_second);
        }
    }
}

// A copy held aside by a save that is still running is no leftover: it is not put back while the
// save holds it, and is once the save is gone without finishing.
TEST_F(HeldCopyTest, TheCopyOfARunningRewriteIsLeftToIt) {
    ASSERT_TRUE(KillRewriteAt(m_target, Contents(15000, 'n'), KillPoint::HalfWritten));
    const std::string half = Read(m_target);
    ASSERT_NE(half, m_old);
    {
        FileDescriptor held(open(HeldCopyPath(m_target).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(flock(held.Get(), LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(RestoreInterruptedRewrite(m_target).outcome, HeldCopyOutcome::None);
        EXPECT_EQ(Read(m_target), half);
    }
    FileReplacement next(m_target, FileAccess::Shared);
    EXPECT_EQ(Read(m_target), m_old);
    EXPECT_EQ(Read(m_second), m_old);
    EXPECT_FALSE(fs::exists(HeldCopyPath(m_target)));
}

// The copies of a file are found by the file, not by the name: a rewrite killed while it saved
// the file through a name in another folder is put back by the open of the first name.
TEST_F(HeldCopyTest, ACopyBesideTheOtherNameIsFoundThroughEitherName) {
    const fs::path elsewhere = m_folder / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path third = elsewhere / "third.dxf";
    fs::create_hard_link(m_target, third);
    ASSERT_TRUE(KillRewriteAt(third, Contents(15000, 'n'), KillPoint::HalfWritten));
    ASSERT_TRUE(fs::exists(HeldCopyPath(third)));
    const SettledCopies settled = RestoreInterruptedRewrite(m_target);
    EXPECT_EQ(settled.outcome, HeldCopyOutcome::Restored);
    EXPECT_TRUE(settled.restored);
    EXPECT_EQ(Read(m_second), m_old);
    EXPECT_FALSE(fs::exists(HeldCopyPath(third)));
    struct stat info {};
    ASSERT_EQ(stat(m_target.c_str(), &info), 0);
    EXPECT_TRUE(HeldCopiesOf(info.st_dev, info.st_ino).empty());
}

// Files of the copy's shape that no rewrite of the user's listed are never read, however many:
// among 2,000 of them one is a whole copy of this very file, with contents that would replace the
// half-written file. The file is left as it is and nothing is named.
TEST_F(HeldCopyTest, OnlyListedCopiesAreEverRead) {
    ASSERT_TRUE(KillRewriteAt(m_target, Contents(15000, 'n'), KillPoint::HalfWritten));
    const std::string half = Read(m_target);
    fs::remove_all(HeldCopyRegistryFolder());
    const std::string prefix = HeldCopyPath(m_target).string() + ".";
    fs::rename(HeldCopyPath(m_target), prefix + "zz0000");
    for (int i = 1; i < 2000; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "zz%04d", i);
        std::ofstream(prefix + suffix, std::ios::binary) << Contents(100, 'p');
    }
    const SettledCopies settled = RestoreInterruptedRewrite(m_target);
    EXPECT_EQ(settled.outcome, HeldCopyOutcome::None);
    EXPECT_TRUE(settled.leftAlone.empty());
    EXPECT_EQ(Read(m_target), half);
    EXPECT_EQ(CopiesBeside(m_target).size(), 2000u);
}

// A listed copy that cannot be looked at (here a name too long for the file system) is neither
// read nor named as a copy left alone, and stays listed for a look that can.
TEST_F(HeldCopyTest, ACopyThatCannotBeLookedAtIsNoCopyLeftAlone) {
    FileDescriptor target(open(m_target.c_str(), O_RDWR | O_CLOEXEC));
    FileDescriptor held(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const fs::path unreachable = m_folder / std::string(300, 'c');
    ASSERT_FALSE(RegisterHeldCopy(unreachable, held.Get(), m_target, target.Get()).empty());
    const SettledCopies settled = RestoreInterruptedRewrite(m_target);
    EXPECT_EQ(settled.outcome, HeldCopyOutcome::None);
    EXPECT_TRUE(settled.leftAlone.empty());
    EXPECT_EQ(Read(m_target), m_old);
    struct stat info {};
    ASSERT_EQ(fstat(target.Get(), &info), 0);
    EXPECT_EQ(HeldCopiesOf(info.st_dev, info.st_ino).size(), 1u);
}

} // namespace
} // namespace platform
