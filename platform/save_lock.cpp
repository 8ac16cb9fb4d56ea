#include "platform/save_lock.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_access_lists.h"
#include "platform/file_replacement.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds RetryPause{20};
// Saves ending one after another, each removing the name as this one took its lock, are followed
// at once this many times before the wait counts them.
constexpr int MaxRenewals = 100;
// The most of a file of /proc (the machine's list of locks, its mounts) that is read.
constexpr size_t MaxProcFileBytes = 16 << 20;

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

// Calls visit with each line of the small file at path (/proc's) until it answers false; false
// where the file cannot be read.
template <typename Visit> bool ForEachLine(const std::filesystem::path& path, Visit visit) {
    const FileReadResult file = ReadSmallFile(path, MaxProcFileBytes);
    if (file.status != FileReadStatus::Ok) {
        return false;
    }
    std::istringstream lines(file.bytes);
    for (std::string line; std::getline(lines, line) && visit(line);) {
    }
    return true;
}

// The ids the process pid is judged by on files, as its status gives them ("Uid:" and "Gid:"
// with the file system's id last, "Groups:"); nullopt where they cannot be read.
std::optional<FileUser> IdsOf(pid_t pid) {
    std::optional<long> uid;
    std::optional<long> gid;
    FileUser user;
    const auto take = [&](const std::string& line) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        std::vector<long> ids;
        for (long id = 0; fields >> id;) {
            ids.push_back(id);
        }
        if ((key == "Uid:" || key == "Gid:") && ids.size() == 4) {
            (key == "Uid:" ? uid : gid) = ids.back();
        } else if (key == "Groups:") {
            user.groups.assign(ids.begin(), ids.end());
        }
        return true;
    };
    if (pid <= 0 || !ForEachLine("/proc/" + std::to_string(pid) + "/status", take) || !uid ||
        !gid) {
        return std::nullopt;
    }
    user.uid = static_cast<uid_t>(*uid);
    user.gid = static_cast<gid_t>(*gid);
    return user;
}

// What the file system of the lock's folder tells of who may hold a name there: whether only this
// machine takes its locks (not one of SharedFileSystems), and whether the kernel lets users at
// its files by their modes and access lists, as on every file system but a FUSE one mounted
// without default_permissions, whose program decides alone (a share that shows every file as one
// user's may let everyone write them). Neither where that cannot be read.
struct LockPlace {
    bool locksOfThisMachine = false;
    bool accessByModes = false;
};

// Whether the FUSE file system of device (a folder's st_dev) was mounted with
// default_permissions, as /proc/self/mountinfo gives it ("47 27 7:0 / /media/stick rw,nosuid -
// fuseblk /dev/loop0 rw,default_permissions").
bool MountedWithDefaultPermissions(dev_t device) {
    const std::string numbers = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    bool given = false;
    ForEachLine("/proc/self/mountinfo", [&](const std::string& line) {
        std::istringstream fields(line);
        std::string id, parent, mounted;
        fields >> id >> parent >> mounted;
        if (mounted != numbers) {
            return true;
        }
        const std::string options = "," + line.substr(line.rfind(' ') + 1) + ",";
        given = options.find(",default_permissions,") != std::string::npos;
        return false;
    });
    return given;
}

LockPlace LockPlaceOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = FolderOf(path);
    struct statfs system {};
    struct stat place {};
    if (statfs(folder.c_str(), &system) != 0 || stat(folder.c_str(), &place) != 0) {
        return {};
    }
    const long type = static_cast<long>(system.f_type);
    return {std::find(std::begin(SharedFileSystems), std::end(SharedFileSystems), type) ==
                std::end(SharedFileSystems),
            type != FUSE_SUPER_MAGIC || MountedWithDefaultPermissions(place.st_dev)};
}

// Whether a save may be what holds a lock on the name of inode, beside target: some process of
// this machine holds one, as the kernel lists them ("1: FLOCK ADVISORY WRITE 1234 08:01:5678 0
// EOF"; those waiting, "1: -> FLOCK ...", left out), and where the place's modes tell who may
// write, it may write target or cannot be told apart from one that may. One who may only read
// target (it has the name open, left by an earlier version with the target's read access) holds
// no save's lock. True where the list cannot be read. Only the inode is compared, for some file
// systems list a device other than the one stat gives: another file's holder counts too, which
// only makes the name wait.
bool HeldBySave(ino_t inode, const std::filesystem::path& target, const LockPlace& place) {
    const std::string wanted = ":" + std::to_string(inode);
    bool held = false;
    const bool read = ForEachLine("/proc/locks", [&](const std::string& line) {
        std::istringstream fields(line);
        std::string number, kind, advice, access, file;
        long pid = 0;
        fields >> number >> kind;
        if (kind == "->" || !(fields >> advice >> access >> pid >> file) ||
            !file.ends_with(wanted) || file.size() == wanted.size()) {
            return true;
        }
        const std::optional<FileUser> holder =
            place.accessByModes ? IdsOf(static_cast<pid_t>(pid)) : std::nullopt;
        held = !holder || MayWrite(*holder, target);
        return !held;
    });
    return !read || held;
}

// Whether no save can hold what the name path of target is now: anything but a regular file, or
// a regular file that no process of this machine holds a lock on (none that may write target,
// where the modes tell who may), where only this machine takes locks of the file system.
bool HeldByNoSave(const std::filesystem::path& target, const struct stat& named,
                  const LockPlace& place) {
    if (!S_ISREG(named.st_mode)) {
        return true;
    }
    return place.locksOfThisMachine && !HeldBySave(named.st_ino, target, place);
}

// A name this save cannot open as its lock (another user's, a link, a pipe, a folder): every other
// save of the target meets it too, so the target is never saved beside it as if no lock could be
// had. Where no save can hold it and this user may remove it, it goes, and a new one is made;
// else it counts as held.
Attempt MeetUnusableName(const std::filesystem::path& path, const std::filesystem::path& target,
                         const LockPlace& place) {
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0) {
        return errno == ENOENT ? Attempt::Renew : Attempt::Unavailable;
    }
    if (S_ISDIR(named.st_mode) || !HeldByNoSave(target, named, place)) {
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

// Makes the lock name anew, with no more access than the target's lock access gives
// (LockCreationMode), so that nobody who may not write the target can open it at any moment, and
// once it is held gives it that access (GiveLockAccess). Where that access cannot be given the
// name keeps what it was made with: the others' saves that cannot open it wait for it as for one
// held.
Attempt MakeName(const std::filesystem::path& path, const std::filesystem::path& target,
                 FileDescriptor& fd) {
    fd = FileDescriptor(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             LockCreationMode(target)));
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
                const LockPlace& place, FileDescriptor& fd) {
    fd = FileDescriptor(OpenRegularFile(path, O_WRONLY | O_NOFOLLOW));
    if (fd.Get() < 0) {
        if (errno == ENOENT) {
            return MakeName(path, target, fd);
        }
        return errno == EINTR   ? Attempt::Renew
               : errno == EROFS ? Attempt::Unavailable
                                : MeetUnusableName(path, target, place);
    }
    const Attempt locked = LockName(path, fd.Get());
    if (locked == Attempt::Held && RemoveLockName(path, fd.Get())) {
        // A killed save's name: it may give others access this target does not.
        return Attempt::Renew;
    }
    struct stat named {};
    if (locked == Attempt::Busy && fstat(fd.Get(), &named) == 0 &&
        HeldByNoSave(target, named, place) && RemoveLockName(path, fd.Get())) {
        // Held by one who may not save the target: the name goes, and one only savers may open
        // is made.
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
    const LockPlace place = LockPlaceOf(path);
    const auto end = std::chrono::steady_clock::now() + wait;
    int renewals = 0;
    for (;;) {
        FileDescriptor fd;
        switch (TryName(path, target, place, fd)) {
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
