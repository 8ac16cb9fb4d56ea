#include "platform/held_copy.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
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
};

// Whatever stopped the rewrite and whatever came after, the newest complete contents stay: the
// old ones come back only over a file the killed rewrite left half-written, and a copy that is not
// put back stays where it is, for the user to be told.
TEST_F(HeldCopyTest, TheNewestCompleteContentsSurviveAKilledRewrite) {
    struct Case {
        const char* name;
        KillPoint point;
        size_t newBytes;
        Then then;
        HeldCopyOutcome outcome;
        char survivor; // 'o' the old contents, 'n' the killed save's, 'l' the later ones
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
         HeldCopyOutcome::LeftAlone, 'l'},
        {"saved through the other name after a whole rewrite", KillPoint::Written, 15000,
         Then::SavedThroughOtherName, HeldCopyOutcome::LeftAlone, 'l'},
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
        case Then::Nothing:
        case Then::CopyPlanted:
            break;
        }
        std::vector<fs::path> left;
        EXPECT_EQ(RestoreInterruptedRewrite(m_target, &left), c.outcome);
        const std::string survivor = c.survivor == 'o'   ? m_old
                                     : c.survivor == 'n' ? fresh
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
        EXPECT_EQ(copies, left);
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
        EXPECT_EQ(RestoreInterruptedRewrite(m_target), HeldCopyOutcome::None);
        EXPECT_EQ(Read(m_target), half);
    }
    FileReplacement next(m_target, FileAccess::Shared);
    EXPECT_EQ(Read(m_target), m_old);
    EXPECT_EQ(Read(m_second), m_old);
    EXPECT_FALSE(fs::exists(HeldCopyPath(m_target)));
}

} // namespace
} // namespace platform
