#pragma once
// One save of a file at a time, among every program and every user that saves it on a file system
// where locks work: a save holds an exclusive lock on a hidden name fixed for its target
// (SaveLockPath) while it writes and places its file, and a second save of the same target waits a
// short time for it. The name is removed before the lock is let go, and a save that took the lock
// proves the name still leads to the file it locked, so that two saves never both hold it. The name
// is made with no more access than its lock access (LockCreationMode) and, once held, gives read
// and write to whoever may write the target and to nobody else (GiveLockAccess), so that every user
// who may save the target may take its lock, and no one who may only read it can hold it against
// them. Whatever else is found under the name (a file this user may not open, a link, a pipe, a
// folder) is never a reason to save without the lock. A hold the kernel reports is a save's unless
// the save can show it is not, and what it cannot see counts as held: a holder in another PID
// namespace, a lock a file system keeps itself (network, cluster and FUSE file systems). So a file
// under the name that this user may not open goes only where the machine's list of locks shows
// every lock and none on it once it is out of the name; and a hold on a name an earlier version
// left open to those who may only read is set aside only where nobody has the name open for
// writing, as every save has it, and each holder the list shows may not write the target. Anything
// else but a folder goes where the user may remove it. A name is taken over by exchanging it with a
// new one already held, so that no other save can take what it had in between.

#include <chrono>
#include <filesystem>

#include "platform/file_descriptor.h"

namespace platform {

// How long a save waits for another save of its target, by default.
inline constexpr std::chrono::milliseconds SaveLockWait{5000};

enum class SaveLockState {
    Held,        // the lock is this save's
    Busy,        // another save held it all the time waited, or what is under its name stayed
    Unavailable, // no lock can be taken there (no locks on the file system, a folder the user
                 // may not write): the save goes on without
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
