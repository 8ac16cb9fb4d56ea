#include "tests/support/fuse_volumes.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/kernel_locks.h"
#include "tests/support/other_user.h"

using test_support::KernelListsLockOn;
using test_support::TextAsUser;
using test_support::UnprivilegedUser;

namespace {

ino_t InodeOf(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A child process that holds an exclusive flock on a file until the test kills it: its file then
// closes, which lets the lock go.
class LockingChild {
public:
    explicit LockingChild(const std::filesystem::path& file) {
        int held[2];
        if (pipe(held) != 0) {
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            close(held[0]);
            const int fd = open(file.c_str(), O_RDWR);
            const bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
            [[maybe_unused]] const ssize_t told = write(held[1], locked ? "h" : "n", 1);
            for (;;) {
                pause();
            }
        }
        close(held[1]);
        char word = 0;
        m_holds = m_child > 0 && read(held[0], &word, 1) == 1 && word == 'h';
        close(held[0]);
    }
    ~LockingChild() { End(); }
    LockingChild(const LockingChild&) = delete;
    LockingChild& operator=(const LockingChild&) = delete;

    bool Holds() const { return m_holds; }

    // Kills the child; true when the kill ended it.
    bool End() {
        if (m_child <= 0) {
            return false;
        }
        kill(m_child, SIGKILL);
        int status = 0;
        const bool ended = waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_child = -1;
    bool m_holds = false;
};

// A child that takes an exclusive flock on fd, waiting for it, and exits 0 once it has it.
pid_t StartLocking(int fd) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(flock(fd, LOCK_EX) == 0 ? 0 : 1);
    }
    return child;
}

// Whether the child ends within a minute, far longer than any step of these tests takes: it is
// reaped then, with its wait status in status.
bool EndsInTime(pid_t child, int& status) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Takes an exclusive flock on fd in a child, waiting for it; true when it got the lock (a child
// still waiting after a minute is killed).
bool LocksWaiting(int fd) {
    const pid_t child = StartLocking(fd);
    int status = 0;
    if (child > 0 && !EndsInTime(child, status)) {
        kill(child, SIGKILL);
        return false;
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether the process stands still waiting for the answer of a FUSE file system's program.
bool WaitsForFileSystem(pid_t process) {
    std::ifstream waiting("/proc/" + std::to_string(process) + "/wchan");
    std::string where;
    return std::getline(waiting, where) && where == "request_wait_answer";
}

// A test on a volume of its own, skipped where the machine cannot mount one.
class LockKeepingVolume : public testing::Test {
protected:
    void SetUp() override {
        if (!m_volume.Refusal().empty()) {
            GTEST_SKIP() << m_volume.Refusal();
        }
    }

    // A file of the volume's, the administrator's, made with a few bytes in it.
    std::filesystem::path MadeFile(const char* name) const {
        const std::filesystem::path file = m_volume.Path() / name;
        std::ofstream(file) << "lock";
        return file;
    }

    test_support::LockKeepingVolume m_volume{LOCK_KEEPING_FS};
};

TEST_F(LockKeepingVolume, HoldsFlockLocksThatTheKernelDoesNotList) {
    const std::filesystem::path file = MadeFile("drawing.lck");
    const ino_t inode = InodeOf(file);
    ASSERT_NE(inode, 0u);

    LockingChild holder(file);
    ASSERT_TRUE(holder.Holds());
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(KernelListsLockOn(inode));

    // The holder's file closes as it is killed; the lock that waited is taken then.
    EXPECT_TRUE(holder.End());
    EXPECT_TRUE(LocksWaiting(fd));
    close(fd);
}

// A process killed as it waits for a lock ends, as on any file system, though the lock is still
// held: the program gives up the waits the kernel calls off.
TEST_F(LockKeepingVolume, KilledWaiterEndsWhileTheLockIsHeld) {
    const std::filesystem::path file = MadeFile("drawing.lck");
    LockingChild holder(file);
    ASSERT_TRUE(holder.Holds());
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const pid_t waiter = StartLocking(fd);
    ASSERT_GT(waiter, 0);
    // Killed once its flock is with the program (where the kernel shows no such wait, a little
    // later).
    for (int n = 0; n < 1000 && !WaitsForFileSystem(waiter); ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(waiter, SIGKILL);
    int status = 0;
    EXPECT_TRUE(EndsInTime(waiter, status));
    EXPECT_TRUE(WIFSIGNALED(status));
    errno = 0;
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), -1) << "the holder keeps it";
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(fd);
}

// flock's rules hold between two opens of one file, whichever process has them.
TEST_F(LockKeepingVolume, SharedHoldsShareAndExclusiveOnesExclude) {
    const std::filesystem::path file = MadeFile("shared.lck");
    struct Case {
        int held;
        int wanted;
        bool taken;
    };
    const Case cases[] = {
        {LOCK_SH, LOCK_SH, true},
        {LOCK_SH, LOCK_EX, false},
        {LOCK_EX, LOCK_SH, false},
        {LOCK_EX, LOCK_EX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", wanted " << c.wanted);
        const int first = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const int second = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(first, c.held), 0);
        EXPECT_EQ(flock(second, c.wanted | LOCK_NB) == 0, c.taken);
        // Let go, the other may take it.
        ASSERT_EQ(flock(first, LOCK_UN), 0);
        EXPECT_EQ(flock(second, c.wanted | LOCK_NB), 0);
        close(first);
        close(second);
    }
}

// The kernel checks the modes, and what a user makes is theirs.
TEST_F(LockKeepingVolume, ModesCountAndFilesAreTheirMakers) {
    const std::filesystem::path administrators = MadeFile("administrators");
    ASSERT_EQ(chmod(administrators.c_str(), 0644), 0);
    const std::filesystem::path made = m_volume.Path() / "made";

    const std::optional<std::string> seen = TextAsUser(UnprivilegedUser, [&] {
        const bool refused = open(administrators.c_str(), O_WRONLY) < 0 && errno == EACCES;
        const int fd = open(made.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0640);
        return std::string(refused ? "refused" : "written") + (fd >= 0 ? " made" : " not made");
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, "refused made");
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, UnprivilegedUser);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

} // namespace
