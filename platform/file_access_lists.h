#pragma once
// The final access of the files the program writes: what a new file gets in its folder, and what a
// replaced file had, access list and all. Each is given to a complete temporary that has been its
// owner's alone while it was written.

#include <filesystem>
#include <sys/types.h>

#include "platform/file_access.h"

namespace platform {

// Gives the file open as fd, which is to be named in folder, the access a new file of access
// gets there. Shared: exactly what a file created in folder with mode 0666 gets (the folder's
// default access list masked by 0666 where it has one, else 0666 less the umask), read off an
// empty file made there and removed at once. Private: 0600 and no list. Where the file system keeps no lists or modes, what it keeps (see
// GiveAccessListOf). False, with errno, when the access could not be given.
bool GiveNewFileAccess(int fd, const std::filesystem::path& folder, FileAccess access);

// Gives the file open as fd the access list of the file at path, and with it the permission bits
// of mode, that file's mode (its set-id and sticky bits too). Where the file system refuses lists
// or modes altogether (ENOSYS, EOPNOTSUPP, or EPERM on a file of the user's), what it keeps is
// given and the rest let go, as long as the file at path had no more than a mode; a list with
// named users or groups that cannot be given leaves fd as it was (its owner's alone) and gives
// false with errno, since a mode alone would give the list's mask to the file's group. Where fd
// could not keep that file's group (groupKept false), the owning group's entry gives no more than
// the entry of everyone else: the group fd has now never had the old group's access.
bool GiveAccessListOf(int fd, const std::filesystem::path& path, mode_t mode, bool groupKept);

} // namespace platform
