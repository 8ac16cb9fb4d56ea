#pragma once
// Work run in a child process that is the first process (pid 1) of a PID namespace of its own,
// with that namespace's /proc mounted in a mount namespace of its own, as a program in a
// container sees the machine: no process outside is visible to it, and the kernel's lists under
// /proc (/proc/locks among them) show only what the namespace's own processes hold.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

struct NamespaceRun {
    // Empty when work ran; else why this machine runs nothing in a PID namespace of its own.
    std::string refusal;
    // What work returned, whole; nullopt when it did not return (refused, or killed).
    std::optional<int> result;
};

namespace detail {

// What the children tell the test through their pipe: work's result, or the step that failed
// with its error.
struct NamespaceReport {
    enum class Step { Ran, Unshare, PrivateMounts, Fork, Proc };
    Step step = Step::Ran;
    int value = 0; // work's result, or errno of the step
};

inline void Tell(int channel, NamespaceReport report) {
    [[maybe_unused]] const ssize_t told = write(channel, &report, sizeof report);
}

// Has the kernel kill the running process when its parent ends.
inline void EndWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// In the test's child: makes the namespaces, and runs work in its own child, the namespace's
// first process, which mounts the namespace's /proc over the test's (the mounts are the child's
// own and private, so nothing of it reaches the machine's). Both end with the process that
// started them (a test's child that the test kills), and the namespace's other processes with
// the first.
[[noreturn]] inline void RunAsFirstProcess(int channel, const std::function<int()>& work,
                                           pid_t starter) {
    using Step = NamespaceReport::Step;
    EndWithParent();
    if (getppid() != starter) {
        _exit(1);
    }
    if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
        Tell(channel, {Step::Unshare, errno});
        _exit(1);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        Tell(channel, {Step::PrivateMounts, errno});
        _exit(1);
    }
    const pid_t first = fork();
    if (first == 0) {
        EndWithParent();
        if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
            Tell(channel, {Step::Proc, errno});
            _exit(1);
        }
        Tell(channel, {Step::Ran, work()});
        _exit(0);
    }
    if (first < 0) {
        Tell(channel, {Step::Fork, errno});
        _exit(1);
    }
    close(channel);
    // When the first process ends, the kernel kills whatever else of the namespace still runs.
    waitpid(first, nullptr, 0);
    _exit(0);
}

inline std::string RefusalOf(NamespaceReport report) {
    using Step = NamespaceReport::Step;
    const std::string error = std::strerror(report.value);
    switch (report.step) {
    case Step::Unshare:
        return report.value == EINVAL ? "this kernel makes no PID or mount namespaces"
                                      : "no PID namespace of its own could be made: " + error;
    case Step::PrivateMounts:
        return "the namespace's mounts could not be made private: " + error;
    case Step::Fork:
        return "the namespace's first process could not be started: " + error;
    case Step::Proc:
        return "the namespace's /proc could not be mounted: " + error;
    case Step::Ran:
        break;
    }
    return {};
}

} // namespace detail

// Runs work as the first process of a PID namespace of its own, and hands back what it returned
// (an int whole, not only the 8 bits an exit status keeps). Only the administrator may make the
// namespaces.
inline NamespaceRun RunInOwnPidNamespace(const std::function<int()>& work) {
    if (geteuid() != 0) {
        return {"a PID namespace of its own needs the administrator", std::nullopt};
    }
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return {"no pipe to the namespace's process", std::nullopt};
    }
    const pid_t starter = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        detail::RunAsFirstProcess(channel[1], work, starter);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return {"no child process for the namespace", std::nullopt};
    }
    detail::NamespaceReport report;
    const bool told = read(channel[0], &report, sizeof report) == sizeof report;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    if (!told) {
        return {};
    }
    if (report.step != detail::NamespaceReport::Step::Ran) {
        return {detail::RefusalOf(report), std::nullopt};
    }
    return {{}, report.value};
}

} // namespace test_support
