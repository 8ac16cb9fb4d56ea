#pragma once
// Saves that stop as a killed program's would: run in a child process that SIGKILL ends at a
// moment, or that the kernel ends at the first call of a kind (a seccomp filter: a rename that
// would replace a file, a link), so that what the disk holds afterwards is what such a kill
// leaves. And saves that stand still at a call of a kind until the test lets them go on (the
// same filter handing the calls to the test), so that two saves can be interleaved at fixed
// points.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/other_user.h"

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

// The filter program that takes action at the calls match picks out. match looks at the call's
// number (loaded) and jumps to the instruction right after its end (the action) for a call to
// act at, and to the one after that (let through) for any other.
inline std::vector<sock_filter> FilterFor(const std::vector<sock_filter>& match, unsigned action) {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, RunningArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    filter.insert(filter.end(), match.begin(), match.end());
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return filter;
}

// Installs the filter; flags as seccomp takes them. The call's result: -1 on failure, else 0 or
// (for a new listener) the listener's descriptor.
inline int Install(std::vector<sock_filter> filter, unsigned flags) {
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return -1;
    }
    return static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
}

// Installs a filter that ends the process at the calls match picks out (see FilterFor).
inline bool KillAt(std::initializer_list<sock_filter> match) {
    return Install(FilterFor(match, SECCOMP_RET_KILL_PROCESS), 0) == 0;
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

// A match (see FilterFor) that picks out every call of calls.
inline std::vector<sock_filter> AnyOf(const std::vector<unsigned>& calls) {
    const size_t n = calls.size();
    std::vector<sock_filter> match;
    for (size_t i = 0; i < n; ++i) {
        match.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i],
                                 static_cast<unsigned char>(n - i), 0));
    }
    match.push_back(BPF_STMT(BPF_JMP | BPF_JA, 1));
    return match;
}

// Installs a filter that fails the calls match picks out with error, as a file system without
// them refuses them.
inline bool FailAt(const std::vector<sock_filter>& match, int error) {
    return Install(FilterFor(match, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) &
                                                         SECCOMP_RET_DATA)),
                   0) == 0;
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

// What a file system that lacks a feature answers, put in place in the running process (a child's)
// by a filter: true when it is in place.

// Names cannot be exchanged or kept from replacing: renameat2 with any flag fails EINVAL, as on
// network and many FUSE file systems.
inline bool RefuseRenameFlags() {
    return detail::FailAt(
        {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        },
        EINVAL);
}

// No file gets a second name: link and linkat fail EPERM, as on FAT and exFAT media.
inline bool RefuseLinks() {
    return detail::FailAt(detail::AnyOf({
#ifdef __NR_link
                              __NR_link,
#endif
                              __NR_linkat}),
                          EPERM);
}

// No file can be locked: flock fails ENOLCK, as where a network file system's lock service is
// down.
inline bool RefuseLocks() {
    return detail::FailAt(detail::AnyOf({__NR_flock}), ENOLCK);
}

namespace detail {

// Every call that changes a file's permissions, owner or access list fails with error.
inline bool FailAccessChanges(int error) {
    return FailAt(AnyOf({
#ifdef __NR_chmod
                      __NR_chmod, __NR_chown, __NR_lchown,
#endif
#ifdef __NR_fchmodat2
                      __NR_fchmodat2,
#endif
                      __NR_fchmod, __NR_fchmodat, __NR_fchown, __NR_fchownat, __NR_setxattr,
                      __NR_lsetxattr, __NR_fsetxattr}),
                  error);
}

} // namespace detail

// Neither permissions, owners nor access lists are kept: every call that changes them fails
// ENOSYS, as on a FAT image through FUSE.
inline bool RefuseAccessChanges() {
    return detail::FailAccessChanges(ENOSYS);
}

// Changes of permissions, owners and lists fail EPERM even to the file's owner, as FAT media
// through FUSE answer the user who mounted them.
inline bool RefuseAccessChangesToTheOwner() {
    return detail::FailAccessChanges(EPERM);
}

// A volume that gives every file one owner, seen by another user: the process becomes
// UnprivilegedUser, every file it makes is VolumeOwner's (BecomeUserOnVolumeOf), and every change
// of a file's permissions, owner or list fails EPERM, as to anyone but a file's owner. Only the
// administrator can put it in place.
inline bool GiveFilesToVolumeOwner() {
    return BecomeUserOnVolumeOf(UnprivilegedUser, VolumeOwner) && detail::FailAccessChanges(EPERM);
}

// No file is made without a name: open with O_TMPFILE fails EOPNOTSUPP, as on FUSE and network
// file systems.
inline bool RefuseUnnamedFiles() {
    return detail::FailAt(
        {
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __O_TMPFILE, 0, 1),
        },
        EOPNOTSUPP);
}

// Access lists cannot be given: every call that sets an extended attribute fails EOPNOTSUPP, as
// on network and FUSE file systems that take modes but no lists.
inline bool RefuseAccessLists() {
    return detail::FailAt(detail::AnyOf({__NR_setxattr, __NR_lsetxattr, __NR_fsetxattr}),
                          EOPNOTSUPP);
}

// Extended attributes, access lists among them, are read but not written: every call that sets
// one fails EACCES, as through a FUSE mount with read-only attributes or under a security module
// that refuses them; modes are changed as ever.
inline bool RefuseAttributeWrites() {
    return detail::FailAt(detail::AnyOf({__NR_setxattr, __NR_lsetxattr, __NR_fsetxattr}), EACCES);
}

// File systems that refuse changes of access, for tables of saves that go on all the same:
// modesGiven where modes are still changed, so that a file has the mode it would have anyway.
struct AccessRefusal {
    const char* name;
    bool (*refuse)();
    bool modesGiven;
};
inline constexpr AccessRefusal AccessRefusals[] = {
    {"no change of access", RefuseAccessChanges, false},
    {"read-only attributes", RefuseAttributeWrites, true},
};

// Runs work in a child whose file system lacks what refuse puts in place (RefuseLinks, ...): 0
// when work went through, 1 when it failed, -1 when the child could not run it.
inline int RunWithout(bool (*refuse)(), const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(!refuse() ? 126 : work() ? 0 : 1);
    }
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A call that a held child stands still at, and the paths it names (made absolute).
struct HeldCall {
    enum class Kind {
        Create,     // a file made with O_EXCL: from
        Rename,     // from to to
        Exchange,   // from and to exchange their names
        Link,       // from gets the second name to
        ModeChange, // the file open as the descriptor changes its permissions or list: from
        Lock,       // the file open as the descriptor is locked or let go (flock): from
    };
    Kind kind = Kind::Create;
    std::string from;
    std::string to;
};

namespace detail {

// exclusive opens, renames of every kind, links, permission and access list changes and locks
// of a descriptor, handed to the test.
inline std::vector<sock_filter> HoldingFilter() {
    const unsigned calls[] = {
#ifdef __NR_rename
        __NR_rename,   __NR_link,
#endif
        __NR_renameat, __NR_renameat2, __NR_linkat, __NR_fchmod, __NR_fsetxattr, __NR_flock,
    };
    const unsigned n = std::size(calls);
    std::vector<sock_filter> match = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, static_cast<unsigned char>(n + 1), 0)};
    for (unsigned i = 0; i < n; ++i) {
        match.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i],
                                 static_cast<unsigned char>(n + 2 - i), 0));
    }
    match.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // openat: only with O_EXCL (the low word of its flags).
    match.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])));
    match.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_EXCL, 0, 1));
    return FilterFor(match, SECCOMP_RET_USER_NOTIF);
}

// A message of one byte that carries one descriptor over a socket.
struct DescriptorMessage {
    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
};

// Hands a descriptor over a socket, and takes it on the other side.
inline bool SendDescriptor(int socket, int fd) {
    DescriptorMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    return sendmsg(socket, &sent.message, 0) == 1;
}

inline int ReceiveDescriptor(int socket) {
    DescriptorMessage received;
    if (recvmsg(socket, &received.message, 0) != 1 || CMSG_FIRSTHDR(&received.message) == nullptr) {
        return -1;
    }
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(CMSG_FIRSTHDR(&received.message)), sizeof(int));
    return fd;
}

// The target of a link under /proc.
inline std::string ProcLink(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// The path at address in the process, made absolute against the folder of folderFd (AT_FDCWD:
// the process's working folder).
inline std::string PathAt(pid_t process, uint64_t address, int folderFd) {
    char bytes[PATH_MAX] = {};
    iovec local{bytes, sizeof bytes - 1};
    iovec remote{reinterpret_cast<void*>(address), sizeof bytes - 1};
    if (process_vm_readv(process, &local, 1, &remote, 1, 0) <= 0) {
        return {};
    }
    const std::string path(bytes);
    if (path.starts_with('/')) {
        return path;
    }
    const std::string proc = "/proc/" + std::to_string(process);
    return ProcLink(folderFd == AT_FDCWD ? proc + "/cwd"
                                         : proc + "/fd/" + std::to_string(folderFd)) +
           "/" + path;
}

inline HeldCall DescribeCall(const seccomp_notif& request) {
    const pid_t process = static_cast<pid_t>(request.pid);
    const auto arg = [&](int n) { return request.data.args[n]; };
    const auto path = [&](int at, int folder) {
        return PathAt(process, arg(at), folder < 0 ? AT_FDCWD : static_cast<int>(arg(folder)));
    };
    const int nr = request.data.nr;
    if (nr == __NR_openat) {
        return {HeldCall::Kind::Create, path(1, 0), {}};
    }
    if (nr == __NR_fchmod || nr == __NR_fsetxattr || nr == __NR_flock) {
        return {nr == __NR_flock ? HeldCall::Kind::Lock : HeldCall::Kind::ModeChange,
                ProcLink("/proc/" + std::to_string(process) + "/fd/" + std::to_string(arg(0))),
                {}};
    }
#ifdef __NR_rename
    if (nr == __NR_rename || nr == __NR_link) {
        return {nr == __NR_rename ? HeldCall::Kind::Rename : HeldCall::Kind::Link, path(0, -1),
                path(1, -1)};
    }
#endif
    HeldCall::Kind kind = nr == __NR_linkat ? HeldCall::Kind::Link : HeldCall::Kind::Rename;
    if (nr == __NR_renameat2 && (arg(4) & RENAME_EXCHANGE) != 0) {
        kind = HeldCall::Kind::Exchange;
    }
    return {kind, path(1, 0), path(3, 2)};
}

} // namespace detail

// Runs work in a child whose exclusive creations, renames, links, access changes and locks each
// stand still until the test lets them go on, so that the test can hold it at a fixed point while it
// does other things. The child exits with work's result.
class HeldChild {
public:
    // refuse, when given, puts in place what the child's file system lacks (RefuseLinks, ...)
    // before anything is held.
    explicit HeldChild(const std::function<int()>& work, bool (*refuse)() = nullptr) {
        int sockets[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            close(sockets[0]);
            if (refuse != nullptr && !refuse()) {
                _exit(126);
            }
            const int listener =
                detail::Install(detail::HoldingFilter(), SECCOMP_FILTER_FLAG_NEW_LISTENER);
            if (listener < 0 || !detail::SendDescriptor(sockets[1], listener)) {
                _exit(125);
            }
            close(listener);
            close(sockets[1]);
            _exit(work());
        }
        close(sockets[1]);
        m_listener = m_child > 0 ? detail::ReceiveDescriptor(sockets[0]) : -1;
        close(sockets[0]);
    }
    ~HeldChild() { Finish(); }
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    // Lets the child's calls go on until one that stop picks out, which then stands still until
    // the next RunUntil or Finish. nullopt when the child ended first, or where quiet is given,
    // made no call for that long (it then stands still at its next call: waiting for something,
    // as a save waits for a lock another holds).
    std::optional<HeldCall> RunUntil(const std::function<bool(const HeldCall&)>& stop,
                                     std::optional<std::chrono::milliseconds> quiet = {}) {
        LetGo();
        seccomp_notif request{};
        while (Receive(request, quiet)) {
            const HeldCall call = detail::DescribeCall(request);
            m_held = request.id;
            if (stop(call)) {
                return call;
            }
            LetGo();
        }
        return std::nullopt;
    }

    // Whether the child has ended (seen by RunUntil).
    bool Ended() const { return m_ended; }

    // Lets the child run to its end; its exit status, or -1 when it did not exit by itself.
    int Finish() {
        if (m_child <= 0) {
            return -1;
        }
        RunUntil([](const HeldCall&) { return false; });
        if (m_listener >= 0) {
            close(m_listener);
            m_listener = -1;
        }
        int status = 0;
        const bool ended = waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Waits for the child's next call; false once the child has ended, made none for quiet, or
    // stood still for longer than any save takes, when it is killed.
    bool Receive(seccomp_notif& request, std::optional<std::chrono::milliseconds> quiet) {
        if (m_listener < 0) {
            return false;
        }
        pollfd waiting{m_listener, POLLIN, 0};
        const int wait = quiet ? static_cast<int>(quiet->count()) : 120'000;
        if (poll(&waiting, 1, wait) != 1 || (waiting.revents & POLLIN) == 0) {
            m_ended = waiting.revents != 0 || !quiet;
            if (waiting.revents == 0 && !quiet) {
                kill(m_child, SIGKILL);
            }
            return false;
        }
        request = {};
        return ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, &request) == 0;
    }

    void LetGo() {
        if (!m_held) {
            return;
        }
        seccomp_notif_resp response{};
        response.id = *m_held;
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
        m_held.reset();
    }

    pid_t m_child = -1;
    int m_listener = -1;
    std::optional<uint64_t> m_held;
    bool m_ended = false;
};

} // namespace test_support
