#pragma once
// The permissions the program gives the files it writes.

#include <cerrno>
#include <filesystem>
#include <sys/types.h>
#include <utility>

namespace platform {

// The mode a program asks for when it creates a document: the folder's umask or default access
// list makes of it what the folder gives a new file.
inline constexpr mode_t NewFileMode = 0666;

// The error a save fails with where a file cannot be given the access it is to keep on its
// folder's file system: the list of the file it replaces, or that file's mode beside the named
// users or groups the folder gives every new file; or where the file system leaves a file of the
// save with an access that does not let its saver open it again as he may open the file it is to
// be. No call on a save's road answers it, so every road can tell its user that, and not a cause
// the user would look for in vain.
inline constexpr int AccessNotKeptError = ENOTRECOVERABLE;

// Who may use a file the program writes. A file that replaces another keeps that one's mode,
// owner, group and access list whatever the kind; the kind says what a file gets where there is
// none to keep.
struct FileAccess {
    enum Kind {
        Shared,  // documents and outputs: what the folder gives a new file (umask, default list)
        Private, // auto-save backups, settings, work files: the owner only (0600)
    };

    FileAccess(Kind kind = Shared) : kind(kind) {}

    // The access of the file at file, for a file written under another name that is to take its
    // place later (a save's temporary name): kind where no file is there.
    static FileAccess Of(std::filesystem::path file, Kind kind = Shared) {
        FileAccess access(kind);
        access.like = std::move(file);
        return access;
    }

    Kind kind = Shared;
    // The file whose access is kept; empty: the file the written one replaces.
    std::filesystem::path like;
};

} // namespace platform
