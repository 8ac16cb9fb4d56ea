#pragma once
// The permissions the program gives the files it writes.

#include <sys/types.h>

namespace platform {

// The mode a program asks for when it creates a document: the folder's umask or default access
// list makes of it what the folder gives a new file.
inline constexpr mode_t NewFileMode = 0666;

// Who may read a file the program writes anew. A file that is replaced keeps its mode and access
// list either way.
enum class FileAccess {
    Shared,  // documents and outputs: what the folder gives a new file (umask, default list)
    Private, // auto-save backups, settings, work files: the owner only (0600)
};

} // namespace platform
