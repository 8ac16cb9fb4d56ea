#pragma once
// Whole files read with a size bound, and files replaced so that a crash or a full disk leaves
// either the old or the new contents, never a half-written file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "platform/file_access.h"
#include "platform/file_descriptor.h"

namespace platform {

// Writes all of bytes to the descriptor, going on after short writes and interruptions; false on
// any error.
bool WriteAll(int fd, std::string_view bytes);

// The folder a path lies in; "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Puts the folder's entries (a file made, renamed or removed in it) on the disk.
void SyncFolder(const std::filesystem::path& folder);

enum class FileReadStatus { Ok, Missing, Failed };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    std::string bytes;
};

// Reads a whole regular file; Failed when it cannot be read or is larger than maxBytes.
FileReadResult ReadSmallFile(const std::filesystem::path& path, size_t maxBytes);

// An open, newly created file and its path.
struct CreatedFile {
    int fd = -1;
    std::string path;
};

// The length of the random part of the names CreateUniqueFile makes.
inline constexpr size_t UniqueNameLength = 6;

// Creates "<folder>/<prefix><UniqueNameLength random characters><suffix>" with O_EXCL, retrying
// other names while a name is taken, so that a file or link someone else placed under a name is
// never opened or followed. mode is given to open, so the umask applies. fd is -1 when no file was
// created; it is open for reading and writing, and the file is held locked while it is open (see
// RemoveAbandonedFile).
CreatedFile CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix, int mode);

// Whether name (a plain name) has the exact shape of one CreateUniqueFile makes of prefix and
// suffix, or LinkUnderUniqueName of prefix (and no suffix).
bool IsUniqueName(std::string_view name, std::string_view prefix, std::string_view suffix = {});

// Gives the file at path a second name in its folder that no file had: prefix and
// UniqueNameLength random characters, taken by link(), which never replaces a name. The new name,
// or empty when none could be given (a file system without hard links, among others). No name is
// given that the user could not take away again: none to another user's file in a sticky folder.
std::filesystem::path LinkUnderUniqueName(const std::filesystem::path& path,
                                          std::string_view prefix);

// Removes a work file left by a program that was killed: a regular file of the user's that
// predates the running program and that no one holds locked. Every work file and temporary
// sibling is held locked while it is written, and the lock goes with the process, so a file of a
// save that is only paused is kept however old it is; where locks cannot be taken at all, nothing
// is taken for abandoned. True when the file was removed.
bool RemoveAbandonedFile(const std::filesystem::path& path);

// Removes what killed saves of the files at paths (all in one folder) left beside them: each
// one's temporary sibling (ReplacementSiblingPath) and that name with a dot and UniqueNameLength
// random characters, as a second save at once takes, the lock name (SaveLockPath) with such
// characters, as a save makes to put in place of what was under the lock name, and the empty
// files a save's lock reads a new file's access off (AccessProbePrefix), each only while
// RemoveAbandonedFile finds it abandoned.
// No other name is touched.
void RemoveAbandonedSiblings(const std::vector<std::filesystem::path>& paths);

// Removes the name path only while it still leads to the file of device and inode, so that a file
// someone put under the name since is kept. True when the name was removed.
bool RemoveIfSameFile(const std::filesystem::path& path, dev_t device, ino_t inode);

// Whether the two descriptions are of one file.
bool SameFile(const struct stat& a, const struct stat& b);
// Whether name itself (not the end of a link under it) leads to the file that file describes.
bool NamesFile(const std::filesystem::path& name, const struct stat& file);
// Whether name itself leads to the file open as fd.
bool NamesOpenFile(const std::filesystem::path& name, int fd);

// The fixed name of the temporary sibling of path: ".<name>.corvex-save" beside it. Where that
// would pass the longest name a folder takes, with room left for "." and UniqueNameLength random
// characters (which a second save at once adds), the middle of path's name gives way to a mark
// made of the whole name: each file keeps a hidden name of its own, the same at every save, so
// that what a killed save left is found again, whatever the length of path's name.
std::filesystem::path ReplacementSiblingPath(const std::filesystem::path& path);

// The fixed hidden name whose lock a save of path holds while it writes and places its file
// (SaveLock): ".<name>.corvex-lock" beside it, shortened as ReplacementSiblingPath is.
std::filesystem::path SaveLockPath(const std::filesystem::path& path);

// Gives the file at from the name to only while no file has it: false, from left as it is, when
// one does (errno EEXIST) or the rename fails. File systems without the rename that never replaces
// get a link and the removal of from; those without links either, a plain rename once the name
// is found free.
bool RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the temporary sibling that is renamed over path once complete, with the access it is to
// have there: created with CreationMode, so that it never gives anyone more than the finished file
// and, where the file system refuses every later change, has what cp or touch leave there, then
// given the rest (TakeFinalAccess) before a byte is written to it. fd is -1, with errno (among
// them AccessNotKeptError), and nothing is left, when it cannot be made or given that access. Its
// name is fixed per target, so that a save killed mid-write leaves one recognisable file that the
// next save takes over: a sibling older than the running program is removed first. One that is
// younger belongs to a save under way elsewhere; a name with six random characters added is used
// then.
CreatedFile CreateReplacementSibling(const std::filesystem::path& path, FileAccess access);

// Creates the temporary sibling of path under its fixed name only (taking over one a killed save
// left, as CreateReplacementSibling does), with mode and held locked while fd is open; fd is -1
// when the name is another save's, under way or paused, or cannot be made. While it is held, a
// save of path writes under a name with random characters added, so the fixed name tells other
// saves that path is being written.
CreatedFile ClaimReplacementSibling(const std::filesystem::path& path, mode_t mode);

// Gives the temporary open as fd, made by CreateReplacementSibling, the access it is to have under
// path: that of the file at access's like, or path's where it names none, when there is one
// (TakeAccessOf), else what a new file of access's kind keeps in path's folder
// (GiveNewFileAccess); and proves that its saver may open it again as he may that file
// (MayOpenAgain). False, with errno, when that access could not be given.
bool TakeFinalAccess(int fd, const std::filesystem::path& path, const FileAccess& access);

// Gives the file open as fd the access of the file at path, which existing describes: its mode and
// access list (GiveAccessListOf) and, where the user may give them, its owner and group (else its
// group alone, where the user may). A file of someone else's that the user may write thus becomes
// the user's; where its group cannot be kept, the group the file gets has no more than everyone
// else had. False, with errno, when the access could not be given: fd is then its owner's alone.
bool TakeAccessOf(int fd, const std::filesystem::path& path, const struct stat& existing);

// Makes a write beyond the file-size limit fail with an error instead of killing the program, so
// that a save stopped by the limit is reported and removes its temporary sibling. Called once at
// start-up.
void IgnoreFileSizeSignal();

// The file a replacement of path writes: path itself, or for a symbolic link the file it leads to
// (a link whose end is missing is replaced as it stands).
std::filesystem::path ReplacementTarget(const std::filesystem::path& path);

// True when path is an existing file that may not be written: without any write permission, or
// one the running user may not write.
bool IsReadOnlyFile(const std::filesystem::path& path);

// Writes bytes to a temporary sibling, flushes it to the disk and renames it over path. An
// existing file keeps its permissions, its access list and, where permitted, its owner; a new one
// gets what its folder gives a new file of access (TakeFinalAccess). A symbolic link keeps leading
// to the file, which gets the new contents. Whatever the number of names the file has, the name
// path gets the new file and every other name keeps the old one. A target that is no regular file
// (a pipe, a device) is refused.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         FileAccess access);

// ReplaceFileContents for files written piece by piece: the pieces go to the temporary sibling as
// they come, and Commit flushes it and renames it over the path. Without a successful Commit the
// sibling is removed and the path keeps what it had. A large file is handed to the disk window by
// window while it is written, so that Commit waits only for the last window, not the whole file.
// The temporary is written and locked through the one descriptor it was created with (O_EXCL)
// until it has taken the target's place, and read back only where its name still leads to that
// file (OpenToReadBack): nobody can redirect its name to a file of theirs, and a second save of
// the same file never takes it over. It has the access of the file
// it is to be from its creation (CreateReplacementSibling), and Commit gives it that access again
// (the set-id bits a write takes away, a change made meanwhile) before it takes the target's
// place. Commit reports success only when the target holds this save's file afterwards.
class FileReplacement {
public:
    FileReplacement(const std::filesystem::path& path, const FileAccess& access);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the temporary sibling could not be made.
    bool IsOpen() const { return m_fd >= 0; }
    // False when this or an earlier write failed.
    bool Write(std::string_view bytes);
    bool Commit();
    // The errno of the first failure, 0 while there was none; ENOSPC, EDQUOT or EFBIG tell the
    // user that the disk (or the size allowed) is full.
    int Error() const { return m_error; }
    bool DiskFull() const;
    // The file system refuses the target's name (ENAMETOOLONG): nothing was written.
    bool NameRefused() const;
    // The temporary's descriptor, for writers that write it themselves (-1 when it is not open):
    // it is never opened again for writing, by its name or otherwise, so that a file system that
    // lets its maker write it only through the descriptor made (a share that shows it as
    // another's) is written all the same.
    int Descriptor() const { return m_fd; }
    // The temporary as a new reader of it reads it: a new open of its name, made sure to be the
    // very file written (its device and inode) before a byte is read, so that what a file system
    // hands the writing descriptor (bytes it keeps from before a writer went back over them) is
    // never taken for what the file holds. Where no new open can be made (a share that shows the
    // file as another's and lets its maker use it only through the descriptor made), a duplicate
    // of that descriptor. -1, errno EAGAIN, where the name leads to another file now; -1 with
    // errno where neither can be had.
    FileDescriptor OpenToReadBack() const;

private:
    void Discard();
    bool Fail();
    bool FailWith(int error);
    bool StartWriteback();
    bool StillOurs() const;
    bool IsNamedBy(const std::filesystem::path& name) const;
    bool IsOpenedAs(int fd) const;

    std::filesystem::path m_path;
    FileAccess m_access;
    std::string m_temporary;
    int m_fd = -1;
    off_t m_written = 0;             // bytes written to the temporary so far
    off_t m_windowStart = 0;         // the bytes before it are on their way to the disk
    off_t m_previousWindowStart = 0; // the window handed to the disk last starts here
    bool m_ok = false;
    int m_error = 0;
};

} // namespace platform
