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
constexpr long LustreMagic = 0x0BD00BD0;
constexpr long GpfsMagic = 0x47504653;
constexpr long BeegfsMagic = 0x19830326;
constexpr long SharedFileSystems[] = {
    NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CifsMagic, Smb2Magic,   CODA_SUPER_MAGIC,
    AFS_SUPER_MAGIC, AFS_FS_MAGIC,    CephMagic, V9FS_MAGIC,  Gfs2Magic,
    Ocfs2Magic,      LustreMagic,     GpfsMagic, BeegfsMagic,
};
// A save that took something out of the lock name and has to give it back waits for another
// save's change of the name in between to be undone, trying this many times at this pause.
constexpr int PutBackTries = 100;
constexpr std::chrono::milliseconds PutBackPause{1};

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
    // A second name of a file leads to what its first does for its locks too: only where the
    // kernel keeps them. Through FUSE each name may be a node of its own (bindfs, sshfs), so that
    // a lock held through one name holds nothing against an open of the other; a network share
    // may number each name apart.
    bool linksShareLocks = false;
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
    return {everyLockListed, everyLockListed && ProcessIdsAreTheMachines(), kernelKeepsLocks};
}

// One save's search for the lock of its target: what stays the same from try to try.
struct LockSearch {
    std::filesystem::path path; // the lock name
    std::filesystem::path target;
    LockPlace place;
    std::chrono::steady_clock::time_point nextListRead{};
    std::chrono::milliseconds listPause = ListRereadPause;
    // Whether the file system exchanges two names at once, and gives a name only while no file
    // has it (without replacing, or as a second name): until it is seen not to.
    bool exchanges = true;
    bool placesWithoutReplacing = true;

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

// A rename's answers where the file system lacks the kind asked for.
bool RenameKindMissing(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// A file of this save's under a name of its own beside the lock name (the lock name, a dot and
// UniqueNameLength random characters), held locked while fd is open, so that what a killed save
// leaves there is the abandoned-file sweep's (RemoveAbandonedSiblings): a lock file made ready
// before it goes under the lock name, or the place what is taken out of the name goes to.
struct OwnFile {
    FileDescriptor fd;
    std::filesystem::path path;
    struct stat file {};
};

// An OwnFile of mode; fd is -1, with errno, where none could be made and held.
OwnFile MakeOwnFile(const std::filesystem::path& lockName, mode_t mode) {
    const CreatedFile made =
        CreateUniqueFile(FolderOf(lockName).string(), lockName.filename().string() + ".", "", mode);
    OwnFile own{FileDescriptor(made.fd), made.path};
    if (own.fd.Get() >= 0 &&
        (flock(own.fd.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(own.fd.Get(), &own.file) != 0)) {
        const int error = errno;
        unlink(made.path.c_str());
        own.fd = FileDescriptor();
        errno = error;
    }
    return own;
}

// A lock file of the target made ready, all of it before any other save can meet it under the
// lock name: held, made with no more access than its lock access (LockCreationMode), and given
// the target's group and that access (GiveLockAccess). Where a share refuses those changes, it
// keeps what it was made with, which is already that access as far as a mode gives it.
OwnFile MakeLockFile(const LockSearch& search) {
    OwnFile own = MakeOwnFile(search.path, LockCreationMode(search.target));
    if (own.fd.Get() >= 0) {
        GiveLockAccess(own.fd.Get(), search.target);
    }
    return own;
}

bool ExchangeNames(const std::filesystem::path& one, const std::filesystem::path& other) {
    return renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0;
}

// Gives back what an exchange took out of the lock name, now under own's name: the two names are
// exchanged again until own's file comes out of the lock name, and it then goes. Where another
// save exchanged its file with the lock name in between, what comes out is that save's file: it
// goes back at the next exchange, while that save's own giving back brings this save's file out
// again. Where the lock name is gone (the save whose lock came out removed it as it ended), what
// came out goes back only while the name is free.
void PutBack(const std::filesystem::path& lockName, const OwnFile& own) {
    for (int tries = 0; tries < PutBackTries; ++tries) {
        if (!ExchangeNames(own.path, lockName)) {
            if (errno == ENOENT) {
                RenameToFreeName(own.path, lockName);
            }
            return;
        }
        if (NamesFile(own.path, own.file)) {
            unlink(own.path.c_str());
            return;
        }
        std::this_thread::sleep_for(PutBackPause);
    }
}

// The one road by which a save puts a file in place of what is under the lock name: a lock file of
// its own, made ready (MakeLockFile), and what is there exchange their names at once, so that no
// save can open, lock or make anew what the name had from then on, and a save that opened it
// before finds, once it holds it, that the name no longer leads to it. The exchange is kept only
// where what came out is was, the file this save looked at, and judge (given its new name, what
// it describes, and the lock file) lets it go: what came out then goes, and the lock file is this
// save's once the name still leads to it. Otherwise it is given back (PutBack). Only the save
// that holds a lock removes the name, and only its own lock file (RemoveOwnName). fd holds the
// name when Held. Where names cannot be exchanged, nothing is changed.
template <typename Judge>
Attempt ExchangeName(LockSearch& search, const struct stat& was, Judge judge, FileDescriptor& fd) {
    OwnFile own = MakeLockFile(search);
    if (own.fd.Get() < 0) {
        return Attempt::Busy;
    }
    if (!ExchangeNames(own.path, search.path)) {
        const int error = errno;
        unlink(own.path.c_str());
        if (RenameKindMissing(error)) {
            search.exchanges = false;
        }
        return error == ENOENT ? Attempt::Renew : Attempt::Busy;
    }
    struct stat out {};
    if (lstat(own.path.c_str(), &out) != 0 || !SameFile(out, was) ||
        !judge(own.path, out, own.file)) {
        PutBack(search.path, own);
        return Attempt::Busy;
    }
    unlink(own.path.c_str());
    if (!NamesFile(search.path, own.file)) {
        return Attempt::Renew;
    }
    fd = std::move(own.fd);
    return Attempt::Held;
}

// Takes what is under the lock name out of it where names cannot be exchanged, by renaming the
// name over a file of this save's; removes it where it is was. Anything else (a lock file another
// save put there since this save looked) goes back while the name is free, and else goes. True
// where was was removed.
bool TakeOut(const std::filesystem::path& lockName, const struct stat& was) {
    const CreatedFile place =
        CreateUniqueFile(FolderOf(lockName).string(), lockName.filename().string() + ".", "", 0600);
    const FileDescriptor placeFd(place.fd);
    if (place.fd < 0) {
        return false;
    }
    if (rename(lockName.c_str(), place.path.c_str()) != 0) {
        unlink(place.path.c_str());
        return false;
    }
    struct stat out {};
    const bool taken = lstat(place.path.c_str(), &out) == 0 && SameFile(out, was);
    if (taken || !RenameToFreeName(place.path, lockName)) {
        unlink(place.path.c_str());
    }
    return taken;
}

// Removes the lock name, which leads to held, this save's lock file, as the save ends. Where
// another save has exchanged its own file in for a moment (to judge what it took out, which is
// this save's file, held), it is waited for to give it back.
void RemoveOwnName(const std::filesystem::path& lockName, const struct stat& held) {
    for (int tries = 0; tries < PutBackTries; ++tries) {
        struct stat named {};
        if (lstat(lockName.c_str(), &named) != 0 ||
            (SameFile(named, held) && TakeOut(lockName, held))) {
            return;
        }
        std::this_thread::sleep_for(PutBackPause);
    }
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

// The judges of what came out of the lock name (ExchangeName), given the lock file own that this
// save holds beside it. The machine's list of locks counts only where it shows own's lock at the
// same reading (LockTakersOf).

// The list shows no lock on file.
bool NoLockListed(const std::filesystem::path&, const struct stat& file, const struct stat& own) {
    const std::optional<std::vector<pid_t>> takers = LockTakersOf(file, own);
    return takers && takers->empty();
}

// Nobody has file open for writing, and the list shows locks on it, each taken by a process whose
// ids are known and who may not write target: one who may only read target (it has the name
// open, left by an earlier version with the target's read access).
auto HeldOnlyByReaders(const std::filesystem::path& target) {
    return [&target](const std::filesystem::path& name, const struct stat& file,
                     const struct stat& own) {
        if (!NoOneWrites(name, file)) {
            return false;
        }
        const std::optional<std::vector<pid_t>> takers = LockTakersOf(file, own);
        return takers && !takers->empty() &&
               std::all_of(takers->begin(), takers->end(), [&](pid_t pid) {
                   const std::optional<FileUser> ids = IdsOf(pid);
                   return ids && !MayWrite(*ids, target);
               });
    };
}

// Anything that came out goes (it is the file this save looked at).
bool AnyFile(const std::filesystem::path&, const struct stat&, const struct stat&) {
    return true;
}

// Removes what is under the lock name, which named describes and which this save may not use as
// its lock (a link, a pipe, a device), where the user may: by exchanging a lock file in, which is
// then held, or where names cannot be exchanged, by taking it out.
Attempt RemoveName(LockSearch& search, const struct stat& named, FileDescriptor& fd) {
    if (search.exchanges) {
        const Attempt exchanged = ExchangeName(search, named, AnyFile, fd);
        if (search.exchanges) {
            return exchanged;
        }
    }
    return TakeOut(search.path, named) ? Attempt::Renew : Attempt::Busy;
}

// A name this save cannot open as its lock (another user's, a link, a pipe, a folder): every other
// save of the target meets it too, so the target is never saved beside it as if no lock could be
// had. Anything but a regular file or folder goes where this user may remove it. A regular file
// may be another save's lock, or left its maker's: it goes only where the machine's list shows
// every lock, shows this save's own, and shows none on it once it is out of the name. Else it
// counts as held.
Attempt MeetUnusableName(LockSearch& search, FileDescriptor& fd) {
    struct stat named {};
    if (lstat(search.path.c_str(), &named) != 0) {
        return errno == ENOENT ? Attempt::Renew : Attempt::Unavailable;
    }
    if (S_ISDIR(named.st_mode)) {
        return Attempt::Busy;
    }
    if (!S_ISREG(named.st_mode)) {
        return RemoveName(search, named, fd);
    }
    if (!search.exchanges || !search.place.everyLockListed || !search.ListReadDue()) {
        return Attempt::Busy;
    }
    return ExchangeName(search, named, NoLockListed, fd);
}

// The lock name open as fd for writing is held by another: a save's, unless nobody has it open
// for writing and every process the machine's list shows holding it may not write the target
// (a reader of a name an earlier version left). That hold is no save's: the name is taken over
// and made anew for savers only.
Attempt MeetHeldName(LockSearch& search, FileDescriptor& fd) {
    struct stat named {};
    if (!search.exchanges || !search.place.holdersKnown || fstat(fd.Get(), &named) != 0) {
        return Attempt::Busy;
    }
    // This save's own description for writing would keep the lease from being given.
    fd = FileDescriptor();
    if (!NoOneWrites(search.path, named) || !search.ListReadDue()) {
        return Attempt::Busy;
    }
    return ExchangeName(search, named, HeldOnlyByReaders(search.target), fd);
}

// Locks the lock name open as fd, which path named when it was opened.
Attempt LockName(const std::filesystem::path& path, int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The save that held it has just ended and removed the name: at once, anew.
        return NamesOpenFile(path, fd) ? Attempt::Held : Attempt::Renew;
    }
    if (LocksMissing(errno)) {
        return Attempt::Unavailable;
    }
    return errno == EWOULDBLOCK ? Attempt::Busy
           : errno == EINTR     ? Attempt::Renew
                                : Attempt::Unavailable;
}

// A name this save opened and locked, held as fd (a killed save's, which may give others access
// this target does not): a lock file of this save's takes its place, by ExchangeName, or where
// names cannot be exchanged, it is taken out and the name made anew.
Attempt RenewName(LockSearch& search, FileDescriptor& fd) {
    struct stat held {};
    if (fstat(fd.Get(), &held) != 0) {
        return Attempt::Renew;
    }
    if (search.exchanges) {
        FileDescriptor fresh;
        const Attempt exchanged = ExchangeName(search, held, AnyFile, fresh);
        if (search.exchanges) {
            fd = std::move(fresh);
            return exchanged == Attempt::Held ? Attempt::Held : Attempt::Renew;
        }
    }
    TakeOut(search.path, held);
    return Attempt::Renew;
}

// Makes the lock name where the file system gives a name to no more than one file at a time
// without a lock file under a name of its own first: the name at once, with no more access than
// the target's lock access gives (LockCreationMode), given that access once held.
Attempt MakeNameInPlace(const LockSearch& search, FileDescriptor& fd) {
    fd = FileDescriptor(open(search.path.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             LockCreationMode(search.target)));
    if (fd.Get() < 0) {
        // Another save made the name between the two opens: at once, anew.
        return errno == EEXIST || errno == EINTR ? Attempt::Renew : Attempt::Unavailable;
    }
    struct stat made {};
    const Attempt locked = LockName(search.path, fd.Get());
    if (locked == Attempt::Held) {
        GiveLockAccess(fd.Get(), search.target);
    } else if (locked == Attempt::Unavailable && fstat(fd.Get(), &made) == 0) {
        TakeOut(search.path, made);
    }
    return locked;
}

// Makes the lock name: a lock file of this save's, made ready (MakeLockFile), is given the name
// only while no file has it, so that the name has its access and group and is held from its first
// instant. Where the file system has no such rename, a second name serves only where it shares
// the file's locks (LockPlace); else the name is made in place (MakeNameInPlace).
Attempt MakeName(LockSearch& search, FileDescriptor& fd) {
    if (!search.placesWithoutReplacing) {
        return MakeNameInPlace(search, fd);
    }
    OwnFile own = MakeLockFile(search);
    if (own.fd.Get() < 0) {
        return errno == EINTR || errno == EWOULDBLOCK ? Attempt::Renew : Attempt::Unavailable;
    }
    const bool renamed =
        renameat2(AT_FDCWD, own.path.c_str(), AT_FDCWD, search.path.c_str(), RENAME_NOREPLACE) == 0;
    const bool placed = renamed || (RenameKindMissing(errno) && search.place.linksShareLocks &&
                                    link(own.path.c_str(), search.path.c_str()) == 0);
    const int error = errno;
    if (!renamed) {
        unlink(own.path.c_str());
    }
    if (!placed) {
        if (error != EEXIST && error != EINTR) {
            search.placesWithoutReplacing = false;
            return MakeNameInPlace(search, fd);
        }
        // Another save made the name meanwhile: at once, anew.
        return Attempt::Renew;
    }
    if (!NamesFile(search.path, own.file)) {
        // Another save's change of the name came between: it gives back what it took out.
        return Attempt::Renew;
    }
    fd = std::move(own.fd);
    return Attempt::Held;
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
    return locked == Attempt::Held   ? RenewName(search, fd)
           : locked == Attempt::Busy ? MeetHeldName(search, fd)
                                     : locked;
}

} // namespace

SaveLock::~SaveLock() {
    Release();
}

void SaveLock::Release() {
    struct stat held {};
    if (m_fd.Get() >= 0 && fstat(m_fd.Get(), &held) == 0) {
        RemoveOwnName(m_path, held);
    }
    m_fd = FileDescriptor();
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
