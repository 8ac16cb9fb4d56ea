#include "platform/file_access_lists.h"

#include <acl/libacl.h>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "platform/file_replacement.h"

namespace platform {
namespace {

// The mode a program asks for when it creates a document: what the folder allows of it is the
// file's access.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t OwnerOnly = 0600;

struct ListRelease {
    void operator()(void* list) const { acl_free(list); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, ListRelease>;

// The process's umask, read without changing it (Linux 4.7 and later), else by setting it back.
mode_t ProcessUmask() {
    const FileReadResult status = ReadSmallFile("/proc/self/status", 1 << 16);
    const size_t line = status.bytes.find("\nUmask:");
    if (line != std::string::npos) {
        return static_cast<mode_t>(std::strtoul(status.bytes.c_str() + line + 7, nullptr, 8));
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The file system holds no access lists at all.
bool KeepsNoLists(int error) {
    return error == ENOSYS || error == EOPNOTSUPP;
}

// A change of access refused by the file system rather than for the user: it keeps no lists or
// modes (ENOSYS, EOPNOTSUPP), or refuses them even on a file of the user's own, or to root, who
// may change any file's (EPERM), as FAT media through FUSE and folders mounted with an access of
// their own do.
bool RefusedByFileSystem(int fd, int error) {
    if (KeepsNoLists(error)) {
        return true;
    }
    struct stat own {};
    return error == EPERM && fstat(fd, &own) == 0 && (own.st_uid == geteuid() || geteuid() == 0);
}

// Gives fd mode, or what the file system keeps of it.
bool GiveMode(int fd, mode_t mode) {
    return fchmod(fd, mode) == 0 || RefusedByFileSystem(fd, errno);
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

bool HasEntry(acl_t list, acl_tag_t tag) {
    bool found = false;
    ForEachEntry(list, [&](acl_entry_t entry) { found = found || TagOf(entry) == tag; });
    return found;
}

// Where in a mode the bits of the class an entry of tag stands for lie, or -1 for an entry no
// mode bits stand for (a named user or group, or the owning group behind a mask).
int ModeShiftOf(acl_tag_t tag, bool masked) {
    switch (tag) {
    case ACL_USER_OBJ:
        return 6;
    case ACL_MASK:
        return 3;
    case ACL_GROUP_OBJ:
        return masked ? -1 : 3;
    case ACL_OTHER:
        return 0;
    default:
        return -1;
    }
}

// The entry keeps only the permissions of bits (the three bits of one class of users).
void KeepOnly(acl_entry_t entry, mode_t bits) {
    acl_permset_t set = nullptr;
    if (acl_get_permset(entry, &set) != 0) {
        return;
    }
    for (const Permission& p : Permissions) {
        if ((bits & p.bit) == 0) {
            acl_delete_perm(set, p.perm);
        }
    }
    acl_set_permset(entry, set);
}

// Turns a folder's default list into the list a file created there with mode gets, as the kernel
// does: the entries the mode's bits stand for keep only what the mode gives.
void MaskByMode(acl_t list, mode_t mode) {
    const bool masked = HasEntry(list, ACL_MASK);
    ForEachEntry(list, [&](acl_entry_t entry) {
        const int shift = ModeShiftOf(TagOf(entry), masked);
        if (shift >= 0) {
            KeepOnly(entry, (mode >> shift) & 07);
        }
    });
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
            KeepOnly(entry, others);
        }
    });
}

// The mode that gives nobody more than list does: its owner's and others' entries, and the
// owning group's as far as the mask lets it through. Named users and groups lose their access.
mode_t NarrowestMode(acl_t list) {
    const mode_t group = BitsOfEntry(list, ACL_GROUP_OBJ, 0) & BitsOfEntry(list, ACL_MASK, 07);
    return BitsOfEntry(list, ACL_USER_OBJ, 0) << 6 | group << 3 | BitsOfEntry(list, ACL_OTHER, 0);
}

// Gives fd list. Where the file system keeps no lists, a list that is no more than a mode is given
// as that mode, and one with named users or groups as its NarrowestMode when mayNarrow allows,
// else not at all (false, errno kept).
bool GiveList(int fd, acl_t list, bool mayNarrow) {
    if (acl_set_fd(fd, list) == 0) {
        return true;
    }
    const int refusal = errno;
    if (!RefusedByFileSystem(fd, refusal)) {
        return false;
    }
    mode_t mode = 0;
    if (acl_equiv_mode(list, &mode) != 0) {
        if (!mayNarrow) {
            errno = refusal;
            return false;
        }
        mode = NarrowestMode(list);
    }
    return GiveMode(fd, mode);
}

// The list a file created in folder with NewFileMode gets there; null with errno when it cannot
// be known.
AccessList NewFileList(const std::filesystem::path& folder) {
    AccessList inherited(acl_get_file(folder.c_str(), ACL_TYPE_DEFAULT));
    if (!inherited && !KeepsNoLists(errno)) {
        return nullptr;
    }
    if (!inherited || acl_entries(inherited.get()) == 0) {
        return AccessList(acl_from_mode(NewFileMode & ~ProcessUmask()));
    }
    MaskByMode(inherited.get(), NewFileMode);
    return inherited;
}

} // namespace

bool GiveNewFileAccess(int fd, const std::filesystem::path& folder, FileAccess access) {
    const AccessList list =
        access == FileAccess::Shared ? NewFileList(folder) : AccessList(acl_from_mode(OwnerOnly));
    return list && GiveList(fd, list.get(), true);
}

bool GiveAccessListOf(int fd, const std::filesystem::path& path, mode_t mode, bool groupKept) {
    const AccessList kept(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    if (!groupKept) {
        mode &= ~(070 & ~((mode & 07) << 3));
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

} // namespace platform
