#pragma once
// The permissions the program gives the files it writes.

#include <cerrno>
#include <sys/types.h>

namespace platform {

// The mode a program asks for when it creates a document: the folder's umask or default access
// list makes of it what the folder gives a new file.
inline constexpr mode_t NewFileMode = 0666;

// The error a save fails with where a file cannot be given the access it is to keep on its
// folder's file system: the list of the file it replaces, or that file's mode beside the named
// users or groups the folder gives every new file. No call on a save's road answers it, so every
// road can tell its user that, and not a cause the user would look for in vain.
inline constexpr int AccessNotKeptError = ENOTRECOVERABLE;

// Who may read a file the program writes anew. A file that is replaced keeps its mode and access
// list either way.
enum class FileAccess {
    Shared,  // documents and outputs: what the folder gives a new file (umask, default list)
    Private, // auto-save backups, settings, work files: the owner only (0600)
};

} // namespace platform
