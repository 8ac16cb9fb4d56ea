#pragma once
// The final access of the files the program writes: what a new file gets in its folder, and what a
// replaced file had, access list and all. Each is given to a complete temporary that has been its
// owner's alone while it was written.

#include <filesystem>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/file_access.h"

namespace platform {

// The start of the hidden name of the empty file GiveNewFileAccess reads a new file's access off
// where the file system makes no file without a name; UniqueNameLength random characters follow.
inline constexpr std::string_view AccessProbePrefix = ".corvex-access.";

// Gives the file open as fd, which is to be named in folder, the access a new file of access
// gets there. Shared: exactly what a file created in folder with mode 0666 gets (the folder's
// default access list masked by 0666 where it has one, else 0666 less the umask), read off an
// empty file made there without a name, or where the file system makes none such, under a
// hidden random name (AccessProbePrefix) removed at once. Private: 0600 and no list. An access
// that is no more than a mode is given as one wherever lists are refused (see GiveAccessListOf);
// where a list with named users or groups is refused, for whatever cause, it is narrowed to the
// mode that gives nobody more than it does. A file the file system gives to someone else (st_uid
// not the user's: it gives every file one owner, or keeps none) keeps the access it gives it
// wherever it refuses a change as it does to all but that owner (EPERM, EOPNOTSUPP). False, with
// errno, when the access could not be given.
bool GiveNewFileAccess(int fd, const std::filesystem::path& folder, FileAccess access);

// Gives the file open as fd the access list of the file at path, and with it the permission bits
// of mode, that file's mode (its set-id and sticky bits too). A list is given only where it is
// needed: a file at path with no more than a mode gives fd that mode wherever the list is refused,
// for whatever cause (read-only extended attributes answer EACCES), and where the file system
// refuses modes too (ENOSYS, EOPNOTSUPP, or EPERM on the file fd, which the program has just
// made), what it keeps. A list with named users or groups that cannot be given leaves fd as it
// was (its owner's alone) and gives false with errno AccessNotKeptError, since a mode alone would
// give the list's mask to the file's group; so does a mode that fd could only be given beside
// named users or groups it holds already. Only a file the file system gives to someone else
// keeps what it gives where the list is refused with EPERM or EOPNOTSUPP. Where fd
// could not keep that file's group (groupKept false), the owning group's entry gives no more than
// the entry of everyone else: the group fd has now never had the old group's access.
bool GiveAccessListOf(int fd, const std::filesystem::path& path, mode_t mode, bool groupKept);

// Gives the lock name open as fd (SaveLock), made beside target with no more access than its
// maker's, the access that lets whoever may write target open it, and nobody else: read and write
// for each class and named entry of target's access list that gives write (as far as its mask
// lets it), nothing for the others, no set-id or sticky bit. Where the name's owner or group is
// not target's, the maker keeps read and write as owner, and target's owner and group get theirs
// as named entries. A new target's list is what its folder gives a new file. Where a list is
// refused, the name gets the mode that gives nobody more than the list. False, with errno, when
// the access could not be given: the name stays its maker's alone.
bool GiveLockAccess(int fd, const std::filesystem::path& target);

// The ids a process is judged by on files: its file system user and group, and its other groups.
struct FileUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// Whether user may write the file at path, as its mode and access list give it (the
// administrator always may); where no file is there, whether user may make one in its folder.
// True where that cannot be read, so that only a sure no counts.
bool MayWrite(const FileUser& user, const std::filesystem::path& path);

} // namespace platform
