#pragma once
// Saves that stop as a killed program's would: run in a child process that SIGKILL ends at a
// moment, or that the kernel ends at the first call of a kind (a seccomp filter: a rename that
// would replace a file, a link), so that what the disk holds afterwards is what such a kill
// leaves.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace test_support {

namespace detail {

#if defined(__x86_64__)
inline constexpr unsigned RunningArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned RunningArch = AUDIT_ARCH_AARCH64;
#endif

#ifdef __NR_rename
inline constexpr unsigned PlainRename = __NR_rename;
inline constexpr unsigned PlainLink = __NR_link;
#else // a system whose calls are the "at" ones only
inline constexpr unsigned PlainRename = __NR_renameat;
inline constexpr unsigned PlainLink = __NR_linkat;
#endif

// Installs a filter that ends the process at the calls match picks out. match looks at the call's
// number (loaded) and jumps to the instruction right after its end (the kill) for a call to end
// at, and to the one after that (let through) for any other.
inline bool KillAt(std::initializer_list<sock_filter> match) {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, RunningArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    filter.insert(filter.end(), match);
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// rename, renameat, and renameat2 without flags: a rename that may replace its target
// (renameat2 with RENAME_NOREPLACE goes on).
inline bool KillAtReplacingRename() {
    return KillAt({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PlainRename, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
    });
}

// link and linkat: a file given a second name.
inline bool KillAtLink() {
    return KillAt({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PlainLink, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
    });
}

// Runs work in a child that the filter install puts in place ends at the calls it picks out; true
// when the child ended so.
inline bool KilledByFilter(bool (*install)(), const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        if (!install()) {
            _exit(2);
        }
        work();
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGSYS;
}

} // namespace detail

// Runs work in a child that is killed at its first rename that would replace a file: for a save,
// the moment its file is to take the target's place (pictures placed at free names before it are
// in place). True when the child was killed there.
inline bool KilledWhenReplacing(const std::function<void()>& work) {
    return detail::KilledByFilter(detail::KillAtReplacingRename, work);
}

// Runs work in a child that is killed as it first gives a file a second name (link). True when
// the child was killed there.
inline bool KilledWhenLinking(const std::function<void()>& work) {
    return detail::KilledByFilter(detail::KillAtLink, work);
}

// Runs work in a child and sends it SIGKILL once delay has passed from the moment it began, unless
// it ended sooner. True when the kill ended it.
inline bool KilledAfter(const std::function<void()>& work, std::chrono::microseconds delay) {
    int started[2];
    if (pipe(started) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(started[0]);
        [[maybe_unused]] const ssize_t told = write(started[1], "s", 1);
        work();
        _exit(0);
    }
    close(started[1]);
    char signal = 0;
    const bool began = child > 0 && read(started[0], &signal, 1) == 1;
    close(started[0]);
    if (child <= 0) {
        return false;
    }
    const auto end =
        began ? std::chrono::steady_clock::now() + delay : std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return began && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace test_support
