#pragma once
// Open descriptors owned by one holder, and the number of them a process may keep.

namespace platform {

// Closes a descriptor when it goes out of scope; moving hands the descriptor on.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;

    int Get() const { return m_fd; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// Raises the number of descriptors the process may hold open to the most the system allows it,
// for work that keeps many files open at once (and locked, as their descriptors hold the locks).
// True when the limit went up.
bool RaiseOpenFileLimit();

} // namespace platform
