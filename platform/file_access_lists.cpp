#include "platform/file_access_lists.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/acl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "platform/file_replacement.h"

namespace platform {
namespace {

constexpr mode_t OwnerOnly = 0600;

struct ListRelease {
    void operator()(void* list) const { acl_free(list); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, ListRelease>;

// The file system holds no access lists at all.
bool KeepsNoLists(int error) {
    return error == ENOSYS || error == EOPNOTSUPP;
}

// Whether the file open as fd, which the program has just made, is not the user's: the file
// system gives every file one owner (FAT and exFAT media and shares mounted for every user) or
// keeps no owners at all. Only that owner, if anyone, may change its access, so the access it has
// is the one the file system gives, as for every file cp or touch writes there.
bool OwnedByAnother(int fd) {
    struct stat own {};
    return fstat(fd, &own) == 0 && own.st_uid != geteuid();
}

// A change of access, of a file the program has just made, refused by the file system rather
// than for the user: it keeps no lists or modes (ENOSYS, EOPNOTSUPP), or refuses them (EPERM),
// as it refuses them on a file of the user's own, or to root, who may change any file's (FAT
// media through FUSE, folders mounted with an access of their own), and on a file it gives to
// someone else (OwnedByAnother): a file just made is one of these.
bool RefusedByFileSystem(int error) {
    return KeepsNoLists(error) || error == EPERM;
}

// Gives fd mode, or what the file system keeps of it.
bool GiveMode(int fd, mode_t mode) {
    return fchmod(fd, mode) == 0 || RefusedByFileSystem(errno);
}

template <typename Visit> void ForEachEntry(acl_t list, Visit visit) {
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        visit(entry);
    }
}

acl_tag_t TagOf(acl_entry_t entry) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(entry, &tag);
    return tag;
}

struct Permission {
    acl_perm_t perm;
    mode_t bit; // in the three bits of one class of users
};
constexpr Permission Permissions[] = {{ACL_READ, 4}, {ACL_WRITE, 2}, {ACL_EXECUTE, 1}};

mode_t BitsOf(acl_entry_t entry) {
    acl_permset_t set = nullptr;
    mode_t bits = 0;
    if (acl_get_permset(entry, &set) == 0) {
        for (const Permission& p : Permissions) {
            bits |= acl_get_perm(set, p.perm) == 1 ? p.bit : 0;
        }
    }
    return bits;
}

// The entry gets exactly the permissions of bits (the three bits of one class of users).
void SetBits(acl_entry_t entry, mode_t bits) {
    acl_permset_t set = nullptr;
    if (acl_get_permset(entry, &set) != 0) {
        return;
    }
    for (const Permission& p : Permissions) {
        (bits & p.bit) != 0 ? acl_add_perm(set, p.perm) : acl_delete_perm(set, p.perm);
    }
    acl_set_permset(entry, set);
}

// The bits of list's entry of tag, or absent where it has none.
mode_t BitsOfEntry(acl_t list, acl_tag_t tag, mode_t absent) {
    mode_t bits = absent;
    ForEachEntry(list, [&](acl_entry_t entry) {
        if (TagOf(entry) == tag) {
            bits = BitsOf(entry);
        }
    });
    return bits;
}

// The owning group's entry of list keeps only what the entry of everyone else gives.
void NarrowGroupToOthers(acl_t list) {
    const mode_t others = BitsOfEntry(list, ACL_OTHER, 0);
    ForEachEntry(list, [&](acl_entry_t entry) {
        if (TagOf(entry) == ACL_GROUP_OBJ) {
            SetBits(entry, BitsOf(entry) & others);
        }
    });
}

// The mode that gives nobody more than list does: its owner's and others' entries, and the
// owning group's as far as the mask lets it through. Named users and groups lose their access.
mode_t NarrowestMode(acl_t list) {
    const mode_t group = BitsOfEntry(list, ACL_GROUP_OBJ, 0) & BitsOfEntry(list, ACL_MASK, 07);
    return BitsOfEntry(list, ACL_USER_OBJ, 0) << 6 | group << 3 | BitsOfEntry(list, ACL_OTHER, 0);
}

// Whether the file open as fd has no named users or groups, whom a change of its mode would give
// the new group bits (they become the list's mask).
bool HoldsOnlyAMode(int fd) {
    const AccessList own(acl_get_fd(fd));
    return own ? acl_equiv_mode(own.get(), nullptr) == 0 : KeepsNoLists(errno);
}

// Gives fd list. A list that is no more than a mode is given as that mode wherever the list itself
// is refused, for whatever cause (read-only extended attributes and security modules answer
// EACCES), as long as fd holds no named users or groups the mode would reach. One with named
// users or groups is given as its NarrowestMode where mayNarrow allows (a new file, whose named
// entries are those its folder gave it, which that mode's mask can only narrow). A file the file
// system gives to someone else keeps what it gives where it refuses a list that is no more than a
// mode as it does to every user but that owner. A list with named users or groups of a file saved
// over is never dropped: the file would keep its saver's mode without the users the list let in.
// Else the list is not given at all (false, errno AccessNotKeptError).
bool GiveList(int fd, acl_t list, bool mayNarrow) {
    if (acl_set_fd(fd, list) == 0) {
        return true;
    }
    const int refusal = errno;
    mode_t mode = 0;
    const bool onlyAMode = acl_equiv_mode(list, &mode) == 0;
    if (onlyAMode && HoldsOnlyAMode(fd)) {
        return GiveMode(fd, mode);
    }
    if (mayNarrow) {
        return GiveMode(fd, NarrowestMode(list));
    }
    if (onlyAMode && RefusedByFileSystem(refusal) && OwnedByAnother(fd)) {
        return true;
    }
    errno = AccessNotKeptError;
    return false;
}

// An empty file made in folder with NewFileMode that no name leads to once this returns: open on
// it, or -1 with errno. Where the file system makes files without a name (O_TMPFILE), it is made
// so, and a killed save leaves nothing. Else (FUSE and network file systems) it is made under a
// name no file had and removed at once: the name is random, so that no other user of a shared
// folder can take every name a save would try in advance, and the file is held locked, so that
// one a killed save left is taken by the next save's clean-up (RemoveAbandonedSiblings) and one
// of a save under way is not.
int MakeAndRemoveEmptyFile(const std::filesystem::path& folder) {
    const int unnamed = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode);
    if (unnamed >= 0) {
        return unnamed;
    }
    const CreatedFile made = CreateUniqueFile(folder.string(), AccessProbePrefix, "", NewFileMode);
    if (made.fd >= 0) {
        unlink(made.path.c_str());
    }
    return made.fd;
}

// The list and mode a file created in folder with NewFileMode gets there, read off an empty file
// made so and removed at once: the file system applies the umask or the folder's default list as
// it does for every program's new file (a FUSE file system may apply them itself). Null with errno
// when it cannot be known; mode then stays as it was.
AccessList NewFileList(const std::filesystem::path& folder, mode_t& mode) {
    const FileDescriptor held(MakeAndRemoveEmptyFile(folder));
    if (held.Get() < 0) {
        return nullptr;
    }
    struct stat given {};
    if (fstat(held.Get(), &given) != 0) {
        return nullptr;
    }
    mode = given.st_mode & 0777;
    return AccessList(acl_get_fd(held.Get()));
}

constexpr mode_t ReadWrite = 06;

// What a lock name gives a class of users whose access to its file is bits (the class's three
// bits last): read and write where bits give write, else nothing.
mode_t LockBits(mode_t bits) {
    return (bits & 02) != 0 ? ReadWrite : 0;
}

// The group a file made in folder gets as the kernel gives it: the folder's where it passes its
// group on (set-group-id), else the process's.
gid_t NewFileGroup(const std::filesystem::path& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && (info.st_mode & S_ISGID) != 0 ? info.st_gid
                                                                             : getegid();
}

// Whether a file made in folder gets the group group: as the kernel gives it, or where it does
// not, as the file system shows an empty file made there (a share may show one group for all).
bool NewFileGetsGroup(const std::filesystem::path& folder, gid_t group) {
    if (NewFileGroup(folder) == group) {
        return true;
    }
    const FileDescriptor made(MakeAndRemoveEmptyFile(folder));
    struct stat info {};
    return made.Get() >= 0 && fstat(made.Get(), &info) == 0 && info.st_gid == group;
}

// Whether folder's default list gives a new file named users or groups.
bool GivesNamedEntries(const std::filesystem::path& folder) {
    const AccessList defaults(acl_get_file(folder.c_str(), ACL_TYPE_DEFAULT));
    bool named = false;
    if (defaults) {
        ForEachEntry(defaults.get(), [&](acl_entry_t entry) {
            named = named || TagOf(entry) == ACL_USER || TagOf(entry) == ACL_GROUP;
        });
    }
    return named;
}

// mode with its group's bits no more than everyone else's.
mode_t GroupNarrowedToOthers(mode_t mode) {
    return mode & ~(070 & ~((mode & 07) << 3));
}

// Whether the named entry is of id.
bool IsOf(acl_entry_t entry, id_t id) {
    void* qualifier = acl_get_qualifier(entry);
    const bool same = qualifier != nullptr && *static_cast<id_t*>(qualifier) == id;
    acl_free(qualifier);
    return same;
}

// Gives the user or group id of tag (ACL_USER, ACL_GROUP) the permissions of bits in list, beside
// those an entry of its own already gives it.
void AddNamed(AccessList& list, acl_tag_t tag, id_t id, mode_t bits) {
    acl_entry_t named = nullptr;
    ForEachEntry(list.get(), [&](acl_entry_t entry) {
        if (TagOf(entry) == tag && IsOf(entry, id)) {
            named = entry;
        }
    });
    if (named == nullptr) {
        acl_t grown = list.release();
        const bool made = acl_create_entry(&grown, &named) == 0;
        list.reset(grown);
        if (!made || acl_set_tag_type(named, tag) != 0 || acl_set_qualifier(named, &id) != 0) {
            return;
        }
    }
    SetBits(named, BitsOf(named) | bits);
}

// list with a mask where it names users or groups (all that they and the owning group get), else
// without one, so that a list of no more than a mode stays one; null when it cannot be made.
AccessList Masked(AccessList list) {
    bool named = false;
    acl_entry_t mask = nullptr;
    ForEachEntry(list.get(), [&](acl_entry_t entry) {
        const acl_tag_t tag = TagOf(entry);
        named = named || tag == ACL_USER || tag == ACL_GROUP;
        mask = tag == ACL_MASK ? entry : mask;
    });
    if (!named) {
        return mask == nullptr || acl_delete_entry(list.get(), mask) == 0 ? std::move(list)
                                                                          : nullptr;
    }
    acl_t masked = list.release();
    const bool calculated = acl_calc_mask(&masked) == 0;
    list.reset(masked);
    return calculated ? std::move(list) : nullptr;
}

// The list of a lock name that lock describes, beside a file that file describes and whose list
// is source (see GiveLockAccess); null when it cannot be made.
AccessList LockListOf(acl_t source, const struct stat& file, const struct stat& lock) {
    AccessList list(acl_dup(source));
    if (!list) {
        return nullptr;
    }
    const mode_t mask = BitsOfEntry(source, ACL_MASK, 07);
    const bool ownerKept = lock.st_uid == file.st_uid;
    const bool groupKept = lock.st_gid == file.st_gid;
    mode_t owner = 0;
    mode_t group = 0;
    ForEachEntry(list.get(), [&](acl_entry_t entry) {
        const acl_tag_t tag = TagOf(entry);
        const bool masked = tag == ACL_USER || tag == ACL_GROUP || tag == ACL_GROUP_OBJ;
        const mode_t bits = LockBits(BitsOf(entry) & (masked ? mask : 07));
        owner = tag == ACL_USER_OBJ ? bits : owner;
        group = tag == ACL_GROUP_OBJ ? bits : group;
        // The maker of the name, who is about to write the file, owns the name.
        const bool ownersEntryOfMaker = tag == ACL_USER_OBJ && !ownerKept;
        SetBits(entry, ownersEntryOfMaker                   ? ReadWrite
                       : tag == ACL_GROUP_OBJ && !groupKept ? 0
                                                            : bits);
    });
    if (!ownerKept && owner != 0) {
        AddNamed(list, ACL_USER, file.st_uid, owner);
    }
    if (!groupKept && group != 0) {
        AddNamed(list, ACL_GROUP, file.st_gid, group);
    }
    return Masked(std::move(list));
}

// The access list of the file at path that existing describes, or where the file system holds
// no lists, the list of its mode; null with errno when it cannot be read.
AccessList ListOf(const std::filesystem::path& path, const struct stat& existing) {
    AccessList list(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!list && KeepsNoLists(errno)) {
        list.reset(acl_from_mode(existing.st_mode & 0777));
    }
    return list;
}

// The list of what folder gives a new file (see NewFileList), or where the file system holds no
// lists, the list of its mode; null with errno when it cannot be known.
AccessList NewFileListOf(const std::filesystem::path& folder) {
    mode_t mode = 0;
    AccessList list = NewFileList(folder, mode);
    if (!list && mode != 0 && KeepsNoLists(errno)) {
        list.reset(acl_from_mode(mode));
    }
    return list;
}

bool InGroup(const FileUser& user, gid_t group) {
    return user.gid == group ||
           std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

// Whether the named group entry is of a group of user's.
bool NamesAGroupOf(acl_entry_t entry, const FileUser& user) {
    return IsOf(entry, user.gid) || std::any_of(user.groups.begin(), user.groups.end(),
                                                [&](gid_t group) { return IsOf(entry, group); });
}

// Whether list, the access of a file that file describes, lets user write it, as the kernel
// checks it: the owner's entry, else a named user's within the mask, else the entries of the
// groups of user's (the owning group's and the named ones', within the mask), else everyone
// else's.
bool ListGivesWrite(acl_t list, const struct stat& file, const FileUser& user) {
    if (user.uid == file.st_uid) {
        return (BitsOfEntry(list, ACL_USER_OBJ, 0) & 02) != 0;
    }
    const mode_t mask = BitsOfEntry(list, ACL_MASK, 07);
    bool named = false;
    bool member = false;
    mode_t groups = 0;
    mode_t own = 0;
    ForEachEntry(list, [&](acl_entry_t entry) {
        const acl_tag_t tag = TagOf(entry);
        if (tag == ACL_USER && IsOf(entry, user.uid)) {
            named = true;
            own = BitsOf(entry);
        } else if ((tag == ACL_GROUP_OBJ && InGroup(user, file.st_gid)) ||
                   (tag == ACL_GROUP && NamesAGroupOf(entry, user))) {
            member = true;
            groups |= BitsOf(entry);
        }
    });
    if (named || member) {
        return ((named ? own : groups) & mask & 02) != 0;
    }
    return (BitsOfEntry(list, ACL_OTHER, 0) & 02) != 0;
}

// MayWrite of the file or folder at path that file describes.
bool GivesWrite(const FileUser& user, const std::filesystem::path& path, const struct stat& file) {
    const AccessList list = ListOf(path, file);
    return !list || ListGivesWrite(list.get(), file, user);
}

} // namespace

bool MayWrite(const FileUser& user, const std::filesystem::path& path) {
    if (user.uid == 0) {
        return true;
    }
    struct stat file {};
    if (stat(path.c_str(), &file) == 0) {
        return GivesWrite(user, path, file);
    }
    const std::filesystem::path folder = FolderOf(path);
    return errno != ENOENT || stat(folder.c_str(), &file) != 0 || GivesWrite(user, folder, file);
}

mode_t CreationMode(const std::filesystem::path& like, FileAccess::Kind kind) {
    struct stat existing {};
    if (stat(like.c_str(), &existing) != 0) {
        return kind == FileAccess::Private ? OwnerOnly : NewFileMode;
    }
    const AccessList list = ListOf(like, existing);
    if (!list) {
        return OwnerOnly;
    }
    // The group class reaches, at the file's creation, the named users and groups of the folder's
    // default list, or a group that is not like's: until the file has its final access they get
    // nothing, or no more than everyone else, as the file is open to them from that moment.
    const std::filesystem::path folder = FolderOf(like);
    const mode_t mode = NarrowestMode(list.get());
    return GivesNamedEntries(folder)                    ? mode & ~070
           : !NewFileGetsGroup(folder, existing.st_gid) ? GroupNarrowedToOthers(mode)
                                                        : mode;
}

mode_t LockCreationMode(const std::filesystem::path& target) {
    struct stat file {};
    const bool exists = stat(target.c_str(), &file) == 0;
    // A new target gets what a new file of its folder gets, of the group a new file gets there.
    const AccessList list = exists ? ListOf(target, file) : NewFileListOf(FolderOf(target));
    if (!list) {
        return OwnerOnly;
    }
    const mode_t mode = NarrowestMode(list.get());
    const bool groupKept = !exists || NewFileGetsGroup(FolderOf(target), file.st_gid);
    const mode_t group = groupKept ? LockBits(mode >> 3) : 0;
    return ReadWrite << 6 | group << 3 | LockBits(mode);
}

bool GiveNewFileAccess(int fd, FileAccess::Kind kind) {
    if (kind == FileAccess::Shared) {
        return true;
    }
    const AccessList list(acl_from_mode(OwnerOnly));
    return list && GiveList(fd, list.get(), true);
}

bool MayOpenAgain(int fd, const std::filesystem::path& like, FileAccess::Kind kind) {
    int wanted = kind == FileAccess::Private ? R_OK | W_OK : 0;
    struct stat existing {};
    if (stat(like.c_str(), &existing) == 0) {
        wanted = (faccessat(AT_FDCWD, like.c_str(), R_OK, AT_EACCESS) == 0 ? R_OK : 0) |
                 (faccessat(AT_FDCWD, like.c_str(), W_OK, AT_EACCESS) == 0 ? W_OK : 0);
    }
    if (wanted == 0 || faccessat(fd, "", wanted, AT_EMPTY_PATH | AT_EACCESS) == 0 ||
        (errno != EACCES && errno != EPERM)) {
        return true;
    }
    errno = AccessNotKeptError;
    return false;
}

bool GiveAccessListOf(int fd, const std::filesystem::path& path, mode_t mode, bool groupKept) {
    const AccessList kept(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!groupKept) {
        mode = GroupNarrowedToOthers(mode);
        if (kept) {
            NarrowGroupToOthers(kept.get());
        }
    }
    if (!kept) {
        return KeepsNoLists(errno) && GiveMode(fd, mode & 07777);
    }
    // The list carries the permission bits; a set-id or sticky bit is given apart.
    return GiveList(fd, kept.get(), false) && ((mode & 07000) == 0 || GiveMode(fd, mode & 07777));
}

bool GiveLockAccess(int fd, const std::filesystem::path& target) {
    struct stat lock {};
    struct stat file {};
    if (fstat(fd, &lock) != 0) {
        return false;
    }
    AccessList source;
    if (stat(target.c_str(), &file) == 0) {
        // The target's own group, where its maker may give it (the kernel refuses a group he is
        // not a member of).
        if (lock.st_gid != file.st_gid && fchown(fd, static_cast<uid_t>(-1), file.st_gid) == 0 &&
            fstat(fd, &lock) != 0) {
            return false;
        }
        source = ListOf(target, file);
    } else {
        // A new file of the folder is the maker's, of the group the name has too.
        file = lock;
        source = NewFileListOf(FolderOf(target));
    }
    const AccessList list = source ? LockListOf(source.get(), file, lock) : nullptr;
    return list && GiveList(fd, list.get(), true);
}

} // namespace platform
