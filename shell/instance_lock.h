#pragma once
// The program runs once per user: the first instance holds an exclusive lock on a file in the
// user's runtime folder for as long as it runs, and a later start that cannot take the lock is
// refused. The lock goes with the process, so a crashed instance never blocks the next start.

#include <filesystem>

namespace shell {

// The lock file of the program's single-instance lock: "hKSCADInstance.lock" in
// $XDG_RUNTIME_DIR, or when that is unset in a folder of the temporary folder that is private to
// the user ("corvex-<uid>", mode 0700), so that no other user can make or hold the file; a
// folder of that name that is not the user's own is passed over for "corvex-<uid>.1", and so on;
// when all ten are taken, the program's folder under $XDG_STATE_HOME (mode 0700).
std::filesystem::path InstanceLockPath();

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another process holds it or the
    // file cannot be opened.
    bool Acquire(const std::filesystem::path& lockFile);
    void Release();
    bool Held() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

} // namespace shell
