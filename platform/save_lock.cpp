#include "platform/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/file_access.h"
#include "platform/file_replacement.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds RetryPause{20};
// Saves ending one after another, each removing the name as this one took its lock, are followed
// at once this many times before the wait counts them.
constexpr int MaxRenewals = 100;
// A name that refuses this user is tried again this long: it may be one another save has just
// made and not yet given the target's access.
constexpr std::chrono::milliseconds DeniedWait{200};

// flock's answers where the file system keeps no locks at all.
bool LocksMissing(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

void RemoveLockName(const std::filesystem::path& path, int fd) {
    struct stat held {};
    if (fstat(fd, &held) == 0) {
        RemoveIfSameFile(path, held.st_dev, held.st_ino);
    }
}

// The access of the target (its mode, group and access list) for a name just made, so that
// whoever may write the target may open it; a new target's is what the folder gave the name.
// Where that access cannot be given the name stays its maker's, and the others' saves go on
// without the lock, as where none can be taken.
void GiveTargetsAccess(int fd, const std::filesystem::path& target) {
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        TakeAccessOf(fd, target, existing);
    }
}

// Opens the lock name for writing (a network file system locks only what may be written): an
// existing one as it is, without O_CREAT, for a folder that protects its users' files (sticky,
// fs.protected_regular) refuses that to a file of another user's; else a new one. -1 with errno.
int OpenLockName(const std::filesystem::path& path, const std::filesystem::path& target) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) {
        return fd;
    }
    const int made =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode);
    if (made >= 0) {
        GiveTargetsAccess(made, target);
    }
    return made;
}

} // namespace

SaveLock::~SaveLock() {
    Release();
}

void SaveLock::Release() {
    if (m_fd.Get() >= 0) {
        RemoveLockName(m_path, m_fd.Get());
        m_fd = FileDescriptor();
    }
}

SaveLockState SaveLock::Take(const std::filesystem::path& target, std::chrono::milliseconds wait) {
    Release();
    const std::filesystem::path path = SaveLockPath(target);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + wait;
    const auto deniedEnd = start + std::min(wait, DeniedWait);
    int renewals = 0;
    for (;;) {
        FileDescriptor fd(OpenLockName(path, target));
        if (fd.Get() < 0) {
            // Another save made the name between the two opens: at once, anew.
            if ((errno == EINTR || errno == EEXIST) && ++renewals < MaxRenewals) {
                continue;
            }
            if (errno != EACCES || std::chrono::steady_clock::now() >= deniedEnd) {
                return SaveLockState::Unavailable;
            }
        } else if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (NamesOpenFile(path, fd.Get())) {
                m_path = path;
                m_fd = std::move(fd);
                return SaveLockState::Held;
            }
            // The save that held it has just ended and removed the name: at once, anew.
            if (++renewals < MaxRenewals) {
                continue;
            }
        } else if (LocksMissing(errno)) {
            RemoveLockName(path, fd.Get());
            return SaveLockState::Unavailable;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            return SaveLockState::Unavailable;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return SaveLockState::Busy;
        }
        std::this_thread::sleep_for(RetryPause);
    }
}

} // namespace platform
