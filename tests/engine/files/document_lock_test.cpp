/*
 * The lock on a drawing file is taken and released here and checked from both sides: through
 * DocumentState, and through plain descriptors with flock. The outcome lives in two fields of the
 * state, fileLockWord as a flag and fileWord as the held descriptor or NoLockHandle. Two states
 * play two documents of one program competing for the same file.
 */
#include "engine/files/document_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/model/drawing_state.h"

using namespace files;
namespace fs = std::filesystem;

namespace {

class DocumentLockTest : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "document_lock_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file = m_folder / "plan.vkt";
        std::ofstream(m_file) << "drawing";
    }
    void TearDown() override {
        // For a state that holds no descriptor this returns -1, so it also suits tests that took
        // no lock.
        UnlockDocumentFile(m_first);
        UnlockDocumentFile(m_second);
        // Gives back the write permission that the read-only test removes.
        fs::permissions(m_file, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_folder);
    }

    fs::path m_folder;
    fs::path m_file;
    model::DocumentState m_first;
    model::DocumentState m_second;
};

} // namespace

TEST_F(DocumentLockTest, AWritableFileIsLockedWithAHeldDescriptor) {
    int32_t handle = LockDocumentFile(m_file, m_first);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(m_first.fileLockWord, 1);
    EXPECT_EQ(m_first.fileWord, handle);
    // Without close-on-exec a started child program would inherit the descriptor and could keep
    // the lock alive after it is closed here.
    EXPECT_TRUE(fcntl(handle, F_GETFD) & FD_CLOEXEC);
}

TEST_F(DocumentLockTest, ASecondDocumentOfTheSameProgramFindsTheFileLocked) {
    ASSERT_GE(LockDocumentFile(m_file, m_first), 0);
    // A flock lock belongs to the open file, not to the process, so a second open conflicts even
    // within one program.
    EXPECT_EQ(LockDocumentFile(m_file, m_second), NoLockHandle);
    EXPECT_EQ(m_second.fileLockWord, 0);
    EXPECT_EQ(m_second.fileWord, NoLockHandle);
    // Readers are not hindered.
    EXPECT_TRUE(CanOpenFile(m_file));
    // Once the first document lets go, the file can be locked again.
    EXPECT_EQ(UnlockDocumentFile(m_first), 0);
    EXPECT_GE(LockDocumentFile(m_file, m_second), 0);
}

TEST_F(DocumentLockTest, AWriterThatTakesTheLockKeepsDocumentsFromLockingIt) {
    int writer = open(m_file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(LockDocumentFile(m_file, m_first), NoLockHandle);
    EXPECT_EQ(m_first.fileLockWord, 0);
    close(writer);
}

TEST_F(DocumentLockTest, AHeldLockDeniesOtherWriters) {
    ASSERT_GE(LockDocumentFile(m_file, m_first), 0);
    // Opening for writing still works, since flock is advisory; the writer is turned away when it
    // asks for the lock.
    int writer = open(m_file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_NE(flock(writer, LOCK_EX | LOCK_NB), 0);
    close(writer);
}

TEST_F(DocumentLockTest, MissingFilesAndFoldersGetNoLockAndCannotBeOpened) {
    const fs::path paths[] = {m_folder / "missing.vkt", m_folder};
    for (const fs::path& path : paths) {
        // A fresh state for each path keeps one result from hiding the next.
        model::DocumentState state;
        EXPECT_EQ(LockDocumentFile(path, state), NoLockHandle) << path;
        EXPECT_EQ(state.fileLockWord, 0);
        EXPECT_FALSE(CanOpenFile(path));
    }
    EXPECT_TRUE(CanOpenFile(m_file));
}

TEST_F(DocumentLockTest, AReadOnlyFileOpensWithoutLock) {
    fs::permissions(m_file, fs::perms::owner_write, fs::perm_options::remove);
    // Root may write whatever the mode says, so the case cannot be set up there.
    if (access(m_file.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "the test runs with rights that ignore file permissions";
    }
    EXPECT_EQ(LockDocumentFile(m_file, m_first), NoLockHandle);
    EXPECT_EQ(m_first.fileLockWord, 0);
    EXPECT_TRUE(CanOpenFile(m_file));
}

TEST_F(DocumentLockTest, UnlockClosesOnlyAHeldDescriptorAndOnlyOnce) {
    // Flag 1 without a descriptor: the flag alone does not prove that a lock is held.
    SetNoFileLock(m_first);
    EXPECT_EQ(m_first.fileLockWord, 1);
    EXPECT_EQ(UnlockDocumentFile(m_first), -1);

    model::DocumentState unlocked; // flag 0, as a document that found its file taken
    EXPECT_EQ(UnlockDocumentFile(unlocked), -1);

    ASSERT_GE(LockDocumentFile(m_file, m_second), 0);
    EXPECT_EQ(UnlockDocumentFile(m_second), 0);
    // Forgetting the number matters: closed twice, it could hit another file that has since been
    // given the same descriptor.
    EXPECT_EQ(m_second.fileWord, NoLockHandle);
    EXPECT_EQ(UnlockDocumentFile(m_second), -1);
}
