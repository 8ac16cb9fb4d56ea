#include "platform/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/file_replacement.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds RetryPause{20};
// Saves ending one after another, each removing the name as this one took its lock, are followed
// at once this many times before the wait counts them.
constexpr int MaxRenewals = 100;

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

} // namespace

SaveLock::~SaveLock() {
    if (m_fd.Get() >= 0) {
        RemoveLockName(m_path, m_fd.Get());
    }
}

SaveLockState SaveLock::Take(const std::filesystem::path& target, std::chrono::milliseconds wait) {
    const std::filesystem::path path = SaveLockPath(target);
    const auto end = std::chrono::steady_clock::now() + wait;
    int renewals = 0;
    for (;;) {
        // Opened for writing: a network file system locks only what may be written.
        FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            if (errno == EINTR) {
                continue;
            }
            return SaveLockState::Unavailable;
        }
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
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
