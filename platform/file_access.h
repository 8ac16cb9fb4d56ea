#pragma once
// The permissions the program gives the files it writes.

namespace platform {

// Who may read a file the program writes anew. A file that is replaced keeps its mode and access
// list either way.
enum class FileAccess {
    Shared,  // documents and outputs: what the folder gives a new file (umask, default list)
    Private, // auto-save backups, settings, work files: the owner only (0600)
};

} // namespace platform
