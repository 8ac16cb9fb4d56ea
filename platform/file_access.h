#pragma once
// The permissions the program gives the files it writes.

namespace platform {

// Who may read a file the program writes anew. A file that is replaced keeps its mode either way.
enum class FileAccess {
    Shared,  // documents and outputs: 0666 less the umask, as any editor gives
    Private, // auto-save backups, settings, work files: the owner only (0600)
};

} // namespace platform
