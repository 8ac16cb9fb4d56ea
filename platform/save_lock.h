#pragma once
// One save of a file at a time, among every program and every user that saves it on a file system
// where locks work: a save holds an exclusive lock on a hidden name fixed for its target
// (SaveLockPath) while it writes and places its file, and a second save of the same target waits a
// short time for it. The name is removed before the lock is let go, and a save that took the lock
// proves the name still leads to the file it locked, so that two saves never both hold it. The
// name has the target's own access (for a new target what its folder gives a new file), so that
// whoever may write the target may take its lock, and one a killed save left is taken over.

#include <chrono>
#include <filesystem>

#include "platform/file_descriptor.h"

namespace platform {

// How long a save waits for another save of its target, by default.
inline constexpr std::chrono::milliseconds SaveLockWait{5000};

enum class SaveLockState {
    Held,        // the lock is this save's
    Busy,        // another save held it all the time waited
    Unavailable, // no lock can be taken there (no locks on the file system, a folder the user
                 // may not write, a name the user may not open): the save goes on without
};

class SaveLock {
public:
    SaveLock() = default;
    // Lets the lock go.
    ~SaveLock();
    SaveLock(SaveLock&&) noexcept = default;
    SaveLock& operator=(SaveLock&&) = delete;

    // Takes the lock of target (the file a save replaces, a link's end rather than the link),
    // waiting up to wait while another save holds it.
    SaveLockState Take(const std::filesystem::path& target, std::chrono::milliseconds wait);

    // Removes the name and lets the lock go, so that another save may take it while this one
    // waits for something else; nothing when it is not held.
    void Release();

private:
    std::filesystem::path m_path;
    FileDescriptor m_fd;
};

} // namespace platform
