#include "platform/save_lock.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>

#include "platform/file_access_lists.h"
#include "platform/file_replacement.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds RetryPause{20};
// Saves ending one after another, each removing the name as this one took its lock, are followed
// at once this many times before the wait counts them.
constexpr int MaxRenewals = 100;
// The lock name is made its maker's alone, and given the access of its target only once it is
// held, so that nobody who may not write the target can open it at any moment.
constexpr mode_t MakersOnly = 0600;
// The most of the machine's list of locks that is read.
constexpr size_t MaxLockListBytes = 16 << 20;

// File systems whose locks other machines hold too, where the machine's own list of locks does
// not tell whether a name is held; those the kernel's headers do not name are given here.
constexpr long CifsMagic = 0xFF534D42;
constexpr long Smb2Magic = 0xFE534D42;
constexpr long CephMagic = 0x00C36400;
constexpr long Gfs2Magic = 0x01161970;
constexpr long Ocfs2Magic = 0x7461636F;
constexpr long SharedFileSystems[] = {NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC, CifsMagic, Smb2Magic,
                                      CODA_SUPER_MAGIC, AFS_SUPER_MAGIC, CephMagic, V9FS_MAGIC,
                                      Gfs2Magic,        Ocfs2Magic};

// What one try at the lock name came to.
enum class Attempt {
    Held,        // this save holds it
    Busy,        // another save holds it, or may: it is tried again until the wait is over
    Renew,       // the name changed under this save: tried again at once
    Unavailable, // no lock can be taken there
};

// flock's answers where the file system keeps no locks at all.
bool LocksMissing(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool RemoveLockName(const std::filesystem::path& path, int fd) {
    struct stat held {};
    return fstat(fd, &held) == 0 && RemoveIfSameFile(path, held.st_dev, held.st_ino);
}

// Whether some process of this machine holds a lock on a file of inode, as the kernel lists them
// ("1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF"); true where that cannot be read. Only the
// inode is compared, for some file systems list a device other than the one stat gives: another
// file's lock counts too, which only makes the name wait.
bool LockedOnThisMachine(ino_t inode) {
    const FileReadResult list = ReadSmallFile("/proc/locks", MaxLockListBytes);
    if (list.status != FileReadStatus::Ok) {
        return true;
    }
    const std::string wanted = ":" + std::to_string(inode) + " ";
    for (size_t at = list.bytes.find(wanted); at != std::string::npos;
         at = list.bytes.find(wanted, at + 1)) {
        // The device before it: "major:minor".
        const size_t word = list.bytes.find_last_of(' ', at) + 1;
        const std::string_view device(list.bytes.data() + word, at - word);
        if (device.find(':') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool OnSharedFileSystem(const std::filesystem::path& path) {
    struct statfs system {};
    if (statfs(FolderOf(path).c_str(), &system) != 0) {
        return true;
    }
    for (const long magic : SharedFileSystems) {
        if (static_cast<long>(system.f_type) == magic) {
            return true;
        }
    }
    return false;
}

// Whether no save can hold what the name path is now, which this save could not open as its lock:
// anything but a regular file, or a regular file no process of this machine holds a lock on,
// where only this machine takes locks of the file system.
bool HeldByNoSave(const std::filesystem::path& path, const struct stat& named) {
    if (!S_ISREG(named.st_mode)) {
        return true;
    }
    return !OnSharedFileSystem(path) && !LockedOnThisMachine(named.st_ino);
}

// A name this save cannot open as its lock (another user's, a link, a pipe, a folder): every other
// save of the target meets it too, so the target is never saved beside it as if no lock could be
// had. Where no save can hold it and this user may remove it, it goes, and a new one is made;
// else it counts as held.
Attempt MeetUnusableName(const std::filesystem::path& path) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0) {
        return errno == ENOENT ? Attempt::Renew : Attempt::Unavailable;
    }
    if (S_ISDIR(named.st_mode) || !HeldByNoSave(path, named)) {
        return Attempt::Busy;
    }
    return RemoveIfSameFile(path, named.st_dev, named.st_ino) ? Attempt::Renew : Attempt::Busy;
}

// Locks the lock name open as fd, which path named when it was opened.
Attempt LockName(const std::filesystem::path& path, int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The save that held it has just ended and removed the name: at once, anew.
        return NamesOpenFile(path, fd) ? Attempt::Held : Attempt::Renew;
    }
    if (LocksMissing(errno)) {
        RemoveLockName(path, fd);
        return Attempt::Unavailable;
    }
    return errno == EWOULDBLOCK ? Attempt::Busy
           : errno == EINTR     ? Attempt::Renew
                                : Attempt::Unavailable;
}

// Makes the lock name anew, its maker's alone, and once it is held gives it the target's lock
// access (GiveLockAccess). Where that access cannot be given the name stays its maker's: the
// others' saves wait for it as for one held.
Attempt MakeName(const std::filesystem::path& path, const std::filesystem::path& target,
                 FileDescriptor& fd) {
    fd = FileDescriptor(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, MakersOnly));
    if (fd.Get() < 0) {
        // Another save made the name between the two opens: at once, anew.
        return errno == EEXIST || errno == EINTR ? Attempt::Renew : Attempt::Unavailable;
    }
    const Attempt locked = LockName(path, fd.Get());
    if (locked == Attempt::Held) {
        GiveLockAccess(fd.Get(), target);
    }
    return locked;
}

// One try at the lock name of target: an existing one is opened without blocking and only as a
// regular file, for writing (a network file system locks only what may be written), without
// O_CREAT, for a folder that protects its users' files (sticky, fs.protected_regular) refuses that
// to a file of another user's. One that no save holds and that this user may remove is made anew,
// with the access of this target. fd holds the name when it is Held.
Attempt TryName(const std::filesystem::path& path, const std::filesystem::path& target,
                FileDescriptor& fd) {
    fd = FileDescriptor(OpenRegularFile(path, O_WRONLY | O_NOFOLLOW));
    if (fd.Get() < 0) {
        if (errno == ENOENT) {
            return MakeName(path, target, fd);
        }
        return errno == EINTR   ? Attempt::Renew
               : errno == EROFS ? Attempt::Unavailable
                                : MeetUnusableName(path);
    }
    const Attempt locked = LockName(path, fd.Get());
    if (locked == Attempt::Held && RemoveLockName(path, fd.Get())) {
        // A killed save's name: it may give others access this target does not.
        return Attempt::Renew;
    }
    return locked;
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
    const auto end = std::chrono::steady_clock::now() + wait;
    int renewals = 0;
    for (;;) {
        FileDescriptor fd;
        switch (TryName(path, target, fd)) {
        case Attempt::Held:
            m_path = path;
            m_fd = std::move(fd);
            return SaveLockState::Held;
        case Attempt::Unavailable:
            return SaveLockState::Unavailable;
        case Attempt::Renew:
            if (++renewals < MaxRenewals) {
                continue;
            }
            break;
        case Attempt::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return SaveLockState::Busy;
        }
        std::this_thread::sleep_for(RetryPause);
    }
}

} // namespace platform
