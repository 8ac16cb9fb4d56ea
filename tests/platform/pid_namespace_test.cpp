#include "tests/support/pid_namespace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/kernel_locks.h"

using test_support::KernelListsLockOn;
using test_support::NamespaceRun;
using test_support::RunInOwnPidNamespace;

namespace {

// The process's numbers as the /proc it sees gives them, that namespace's first ("NSpid: 1").
std::string NamespacePids() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("NSpid:")) {
            return line.substr(line.find_first_not_of(" \t", 6));
        }
    }
    return "";
}

// A file of the test's under /tmp, removed at the end, open as Fd().
class TemporaryFile {
public:
    TemporaryFile() : m_fd(mkstemp(m_path.data())) {}
    ~TemporaryFile() {
        if (m_fd >= 0) {
            close(m_fd);
            unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd; }
    ino_t Inode() const {
        struct stat status {};
        return fstat(m_fd, &status) == 0 ? status.st_ino : 0;
    }

private:
    std::string m_path = "/tmp/corvex_namespace_XXXXXX";
    int m_fd;
};

TEST(OwnPidNamespace, WorkIsTheFirstProcessAndSeesItsNamespacesProc) {
    const NamespaceRun run = RunInOwnPidNamespace([] {
        return getpid() != 1 ? 1 : NamespacePids() != "1" ? 2 : -300;
    });
    if (!run.refusal.empty()) {
        GTEST_SKIP() << run.refusal;
    }
    // Passed back whole, a negative number and one beyond an exit status's byte too.
    EXPECT_EQ(run.result, -300);
    EXPECT_NE(NamespacePids(), "1") << "the test's own /proc is left as it was";
}

TEST(OwnPidNamespace, LocksOfProcessesOutsideAreNotListedInside) {
    TemporaryFile outside;
    ASSERT_GE(outside.Fd(), 0);
    ASSERT_EQ(flock(outside.Fd(), LOCK_EX), 0);
    ASSERT_TRUE(KernelListsLockOn(outside.Inode()));

    const ino_t held = outside.Inode();
    const NamespaceRun run = RunInOwnPidNamespace([held] {
        TemporaryFile inside;
        if (inside.Fd() < 0 || flock(inside.Fd(), LOCK_EX) != 0) {
            return 3;
        }
        return KernelListsLockOn(held) ? 1 : !KernelListsLockOn(inside.Inode()) ? 2 : 0;
    });
    if (!run.refusal.empty()) {
        GTEST_SKIP() << run.refusal;
    }
    // 1: the test's lock is listed inside; 2: a lock of the namespace's own is not.
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(KernelListsLockOn(outside.Inode()));
}

// A test that kills a child running work in a namespace (a save killed mid-way) leaves nothing of
// the namespace running: here, nothing holds the lock its work took.
TEST(OwnPidNamespace, EndsWithTheProcessThatStartedIt) {
    if (const NamespaceRun probe = RunInOwnPidNamespace([] { return 0; }); !probe.refusal.empty()) {
        GTEST_SKIP() << probe.refusal;
    }
    TemporaryFile file;
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t starter = fork();
    if (starter == 0) {
        close(locked[0]);
        RunInOwnPidNamespace([&] {
            const int fd = open(file.Path().c_str(), O_RDWR);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) {
                return 1;
            }
            [[maybe_unused]] const ssize_t told = write(locked[1], "l", 1);
            for (;;) {
                pause();
            }
        });
        _exit(0);
    }
    close(locked[1]);
    char word = 0;
    const bool told = read(locked[0], &word, 1) == 1;
    close(locked[0]);
    const bool heldInside = told && flock(file.Fd(), LOCK_EX | LOCK_NB) != 0;
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_TRUE(heldInside);

    // The kernel ends the namespace's processes as their parents end, a moment after.
    bool taken = false;
    for (int n = 0; n < 6000 && !taken; ++n) {
        taken = flock(file.Fd(), LOCK_EX | LOCK_NB) == 0;
        if (!taken) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(taken);
}

} // namespace
