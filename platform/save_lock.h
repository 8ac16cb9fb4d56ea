#pragma once
// One save of a file at a time, among every program and every user that saves it on a file system
// where locks work: a save holds an exclusive lock on a hidden name fixed for its target
// (SaveLockPath) while it writes and places its file, and a second save of the same target waits a
// short time for it. A lock file is made ready under a name of its own beside the lock name
// (held, of the target's group, with read and write for whoever may write the target and nobody
// else: LockCreationMode, GiveLockAccess) and only then given the lock name, where no file has it,
// so that every user who may save the target may take its lock from the name's first instant, and
// no one who may only read it can hold it against them. Whatever else is found under the name (a
// file this user may not open, a link, a pipe, a folder) is never a reason to save without the
// lock. A hold the kernel reports is a save's unless the save can show it is not, and what it
// cannot see counts as held: a holder in another PID namespace, a lock a file system keeps itself
// (network, cluster and FUSE file systems), and every lock where the machine's list of locks does
// not show, at the same reading, the save's own lock beside it as it would show the other. So a
// file under the name that this user may not open goes only where that list shows no lock on it
// once it is out of the name; and a hold on a name an earlier version left open to those who may
// only read is set aside only where nobody has the name open for writing, as every save has it,
// and each holder the list shows may not write the target. Anything else but a folder goes where
// the user may remove it. What is under the name changes by one road only: a save's ready lock
// file and the name exchange their files at once, the exchange kept only where what came out is
// what the save judged and given back otherwise, and only the save that holds the lock removes
// the name, taking it out to a name of its own, once it is seen to be its own lock file. So no
// two saves' changes of the name can leave both holding it. A save that took the lock proves the
// name still leads to the file it locked.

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
