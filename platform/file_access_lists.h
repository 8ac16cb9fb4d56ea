#pragma once
// The final access of the files the program writes: what a new file gets in its folder, and what a
// replaced file had, access list and all. Each file is created with no more access for anyone
// than it is to end with (CreationMode), and given the rest, what a mode cannot carry, before a
// byte is written to it and again once it is complete.

#include <filesystem>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/file_access.h"

namespace platform {

// The start of the hidden name of the empty file GiveLockAccess reads a new file's access off
// where the file system makes no file without a name; UniqueNameLength random characters follow.
inline constexpr std::string_view AccessProbePrefix = ".corvex-access.";

// The mode a file is created with that is to end with the access of the file at like, or where no
// file is there, with what a new file of kind gets in like's folder: like's mode, or where its
// list names users or groups, the mode that gives nobody more than that list (its owner's and
// others' entries and the owning group's within the mask); NewFileMode for a new shared file,
// which the umask or the folder's default list then makes exactly what touch makes there; 0600
// for a new private one. So a file created with it has, where the file system refuses every later
// change, what cp or touch leave there, and never more for anyone than it is to end with: where
// the folder's default list would give the new file named users or groups, its group class gets
// nothing, and where it gets another group than like's (as an empty file made there shows), its
// group class no more than everyone else, until it has its final access.
mode_t CreationMode(const std::filesystem::path& like, FileAccess::Kind kind);

// The mode the lock name of target (SaveLock) is created with: read and write for the classes
// that may write target as its list gives it, or where no file is there, for those a new file of
// its folder gives write (the umask or the folder's default list applied as there), the maker's
// own class always, nothing for the others; the group class nothing where a new file there does
// not get target's group. So it never gives more than GiveLockAccess then gives it, and where a
// share refuses every later change, it is that access as far as a mode carries it.
mode_t LockCreationMode(const std::filesystem::path& target);

// Gives the file open as fd, created in its folder with CreationMode for a file of kind where
// none was, the access a new file of kind keeps there: a shared one keeps what the folder gave it
// at its creation (the umask or default list applied to NewFileMode); a private one gets 0600 and
// no list. False, with errno, when that access could not be given.
bool GiveNewFileAccess(int fd, FileAccess::Kind kind);

// Whether the user may open the file open as fd again for all that like (the file it is to take
// the place of) lets him, or where no file is there, for reading and writing a private file of
// kind; a new shared file has what touch gives there and needs no more. True where that cannot be
// told; false, errno AccessNotKeptError, where the file system left the file without it (a share
// that shows every file as one member's, refuses the others every change of access and took from
// the file's mode what the umask takes).
bool MayOpenAgain(int fd, const std::filesystem::path& like, FileAccess::Kind kind);

// Gives the file open as fd the access list of the file at path, and with it the permission bits
// of mode, that file's mode (its set-id and sticky bits too). A list is given only where it is
// needed: a file at path with no more than a mode gives fd that mode wherever the list is refused,
// for whatever cause (read-only extended attributes answer EACCES), and where the file system
// refuses modes too (ENOSYS, EOPNOTSUPP, or EPERM on the file fd, which the program has just
// made), what it keeps. A list with named users or groups that cannot be given leaves fd as it
// was (its owner's alone) and gives false with errno AccessNotKeptError, since a mode alone would
// give the list's mask to the file's group; so does a mode that fd could only be given beside
// named users or groups it holds already. Only a file the file system gives to someone else
// keeps what it gives where a list of no more than a mode is refused with EPERM or EOPNOTSUPP;
// a list with named users or groups is given or refused there too (a share that shows every file
// as one owner's refuses it to every other user). Where fd
// could not keep that file's group (groupKept false), the owning group's entry gives no more than
// the entry of everyone else: the group fd has now never had the old group's access.
bool GiveAccessListOf(int fd, const std::filesystem::path& path, mode_t mode, bool groupKept);

// Gives the lock name open as fd (SaveLock), made beside target with no more access than its
// maker's, the access that lets whoever may write target open it, and nobody else: read and write
// for each class and named entry of target's access list that gives write (as far as its mask
// lets it), nothing for the others, no set-id or sticky bit. The name is first given target's
// group where its maker is a member of it. Where the name's owner or group is not target's
// still, the maker keeps read and write as owner, and target's owner and group get theirs as
// named entries. A new target's list is what its folder gives a new file. Where a list is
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
