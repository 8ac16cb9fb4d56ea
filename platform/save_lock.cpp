#include "platform/save_lock.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_access_lists.h"
#include "platform/file_replacement.h"
#include "platform/lock_list.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr std::chrono::milliseconds RetryPause{20};
// Saves ending one after another, each removing the name as this one took its lock, are followed
// at once this many times before the wait counts them.
constexpr int MaxRenewals = 100;
// While a name stays held by what only the machine's list of locks can judge, the list (written
// out whole by the kernel at each read, which is long on a machine with many locks) is read again
// only after a pause, which starts at this and doubles at each read.
constexpr std::chrono::milliseconds ListRereadPause{250};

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

// What a save can know of the holders of a name in the lock's folder, read once a save. A hold
// it cannot see counts as held.
struct LockPlace {
    // Every lock on a file there is in the machine's list: the kernel keeps them (neither a
    // network or cluster file system nor FUSE, whose program may keep its own), and the list
    // shows every process's.
    bool everyLockListed = false;
    // And the ids the list's processes show are the ones files are judged by.
    bool holdersKnown = false;
};

LockPlace LockPlaceOf(const std::filesystem::path& path) {
    struct statfs system {};
    if (statfs(FolderOf(path).c_str(), &system) != 0) {
        return {};
    }
    const long type = static_cast<long>(system.f_type);
    const bool kernelKeepsLocks =
        type != FUSE_SUPER_MAGIC &&
        std::find(std::begin(SharedFileSystems), std::end(SharedFileSystems), type) ==
            std::end(SharedFileSystems);
    const bool everyLockListed = kernelKeepsLocks && ListShowsEveryLock();
    return {everyLockListed, everyLockListed && ProcessIdsAreTheMachines()};
}

// One save's search for the lock of its target: what stays the same from try to try.
struct LockSearch {
    std::filesystem::path path; // the lock name
    std::filesystem::path target;
    LockPlace place;
    std::chrono::steady_clock::time_point nextListRead{};
    std::chrono::milliseconds listPause = ListRereadPause;

    // Whether the machine's list of locks may be read now; the next read is then a pause away.
    bool ListReadDue() {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextListRead) {
            return false;
        }
        nextListRead = now + listPause;
        listPause *= 2;
        return true;
    }
};

// flock's answers where the file system keeps no locks at all.
bool LocksMissing(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool RemoveLockName(const std::filesystem::path& path, int fd) {
    struct stat held {};
    return fstat(fd, &held) == 0 && RemoveIfSameFile(path, held.st_dev, held.st_ino);
}

// Whether no process has file, which name leads to, open for writing. Every save opens its lock
// name for writing, so a lock on a file that nobody writes is no save's, whoever took it. A read
// lease is given only on such a file, to its owner: it is taken and let go at once. An open for
// writing in between breaks it with a signal to this program: SIGURG, which nothing here handles
// and which is ignored by default, instead of SIGIO, which would end the program.
bool NoOneWrites(const std::filesystem::path& name, const struct stat& file) {
    const FileDescriptor fd(OpenRegularFile(name, O_RDONLY | O_NOFOLLOW));
    struct stat opened {};
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || !SameFile(opened, file) ||
        fcntl(fd.Get(), F_SETSIG, SIGURG) != 0 || fcntl(fd.Get(), F_SETLEASE, F_RDLCK) != 0) {
        return false;
    }
    fcntl(fd.Get(), F_SETLEASE, F_UNLCK);
    return true;
}

// Whether the machine's list shows locks on file, and each taken by a process whose ids are
// known and who may not write target: one who may only read target (it has the name open, left
// by an earlier version with the target's read access).
bool ListedOnlyForReaders(const struct stat& file, const std::filesystem::path& target) {
    const std::optional<std::vector<pid_t>> takers = LockTakersOf(file);
    return takers && !takers->empty() &&
           std::all_of(takers->begin(), takers->end(), [&](pid_t pid) {
               const std::optional<FileUser> ids = IdsOf(pid);
               return ids && !MayWrite(*ids, target);
           });
}

bool NoLockListed(const std::filesystem::path&, const struct stat& file) {
    const std::optional<std::vector<pid_t>> takers = LockTakersOf(file);
    return takers && takers->empty();
}

// Puts a new lock name of this save's, already held, in the place of the file was under the
// name, by exchanging the two names at once: from then on no save can open, lock or make anew
// what the name had, and a save that opened it before finds, once it holds it, that the name no
// longer leads to it. Where what came out is not was, or judge (given its new name) does not let
// it go, the names are exchanged back and the save goes on waiting. fd holds the name when Held.
template <typename Judge>
Attempt TakeNameOver(const LockSearch& search, const struct stat& was, Judge judge,
                     FileDescriptor& fd) {
    const CreatedFile made =
        CreateUniqueFile(FolderOf(search.path).string(), search.path.filename().string() + ".", "",
                         LockCreationMode(search.target));
    FileDescriptor fresh(made.fd);
    if (fresh.Get() < 0) {
        return Attempt::Busy;
    }
    const auto exchange = [&] {
        return renameat2(AT_FDCWD, made.path.c_str(), AT_FDCWD, search.path.c_str(),
                         RENAME_EXCHANGE) == 0;
    };
    if (flock(fresh.Get(), LOCK_EX | LOCK_NB) != 0) {
        unlink(made.path.c_str());
        return Attempt::Busy;
    }
    GiveLockAccess(fresh.Get(), search.target);
    if (!exchange()) {
        unlink(made.path.c_str());
        return Attempt::Busy;
    }
    struct stat out {};
    if (lstat(made.path.c_str(), &out) == 0 && SameFile(out, was) && judge(made.path, out)) {
        unlink(made.path.c_str());
        fd = std::move(fresh);
        return Attempt::Held;
    }
    if (exchange()) {
        unlink(made.path.c_str());
    }
    return Attempt::Busy;
}

// A name this save cannot open as its lock (another user's, a link, a pipe, a folder): every other
// save of the target meets it too, so the target is never saved beside it as if no lock could be
// had. Anything but a regular file or folder goes where this user may remove it. A regular file
// may be another save's lock, made a moment ago and not yet given its access, or left its maker's
// where that access could not be given: it goes only where the machine's list shows every lock
// and none on it once it is out of the name. Else it counts as held.
Attempt MeetUnusableName(LockSearch& search, FileDescriptor& fd) {
    struct stat named {};
    if (lstat(search.path.c_str(), &named) != 0) {
        return errno == ENOENT ? Attempt::Renew : Attempt::Unavailable;
    }
    if (S_ISDIR(named.st_mode)) {
        return Attempt::Busy;
    }
    if (!S_ISREG(named.st_mode)) {
        return RemoveIfSameFile(search.path, named.st_dev, named.st_ino) ? Attempt::Renew
                                                                         : Attempt::Busy;
    }
    if (!search.place.everyLockListed || !search.ListReadDue() ||
        !NoLockListed(search.path, named)) {
        return Attempt::Busy;
    }
    return TakeNameOver(search, named, NoLockListed, fd);
}

// The lock name open as fd for writing is held by another: a save's, unless nobody has it open
// for writing and every process the machine's list shows holding it may not write the target
// (a reader of a name an earlier version left). That hold is no save's: the name is taken over
// and made anew for savers only.
Attempt MeetHeldName(LockSearch& search, FileDescriptor& fd) {
    struct stat named {};
    if (!search.place.holdersKnown || fstat(fd.Get(), &named) != 0) {
        return Attempt::Busy;
    }
    // This save's own description for writing would keep the lease from being given.
    fd = FileDescriptor();
    if (!NoOneWrites(search.path, named) || !search.ListReadDue() ||
        !ListedOnlyForReaders(named, search.target)) {
        return Attempt::Busy;
    }
    return TakeNameOver(search, named, NoOneWrites, fd);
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
Attempt MakeName(const LockSearch& search, FileDescriptor& fd) {
    fd = FileDescriptor(open(search.path.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             LockCreationMode(search.target)));
    if (fd.Get() < 0) {
        // Another save made the name between the two opens: at once, anew.
        return errno == EEXIST || errno == EINTR ? Attempt::Renew : Attempt::Unavailable;
    }
    const Attempt locked = LockName(search.path, fd.Get());
    if (locked == Attempt::Held) {
        GiveLockAccess(fd.Get(), search.target);
    }
    return locked;
}

// One try at the lock name of the target: an existing one is opened without blocking and only as
// a regular file, for writing (a network file system locks only what may be written), without
// O_CREAT, for a folder that protects its users' files (sticky, fs.protected_regular) refuses that
// to a file of another user's. A missing one is made, with the access of this target. fd holds the
// name when it is Held.
Attempt TryName(LockSearch& search, FileDescriptor& fd) {
    fd = FileDescriptor(OpenRegularFile(search.path, O_WRONLY | O_NOFOLLOW));
    if (fd.Get() < 0) {
        switch (errno) {
        case ENOENT:
            return MakeName(search, fd);
        case EINTR:
            return Attempt::Renew;
        case EWOULDBLOCK:
            // Another save is judging the name (NoOneWrites) this moment.
            return Attempt::Busy;
        case EROFS:
            return Attempt::Unavailable;
        default:
            return MeetUnusableName(search, fd);
        }
    }
    const Attempt locked = LockName(search.path, fd.Get());
    if (locked == Attempt::Held && RemoveLockName(search.path, fd.Get())) {
        // A killed save's name: it may give others access this target does not.
        return Attempt::Renew;
    }
    return locked == Attempt::Busy ? MeetHeldName(search, fd) : locked;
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
    LockSearch search{path, target, LockPlaceOf(path)};
    const auto end = std::chrono::steady_clock::now() + wait;
    int renewals = 0;
    for (;;) {
        FileDescriptor fd;
        switch (TryName(search, fd)) {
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
