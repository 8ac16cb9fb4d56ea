#pragma once
// Whole files read with a size bound, and files replaced so that a crash or a full disk leaves
// either the old or the new contents, never a half-written file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Writes all of bytes to the descriptor, going on after short writes and interruptions; false on
// any error.
bool WriteAll(int fd, std::string_view bytes);

// The folder a path lies in; "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

enum class FileReadStatus { Ok, Missing, Failed };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Missing;
    std::string bytes;
};

// Reads a whole regular file; Failed when it cannot be read or is larger than maxBytes.
FileReadResult ReadSmallFile(const std::filesystem::path& path, size_t maxBytes);

// Writes bytes to a temporary sibling, flushes it to the disk and renames it over path. An
// existing file keeps its permissions; a new one is readable by its owner only.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

// ReplaceFileContents for files written piece by piece: the pieces go to the temporary sibling as
// they come, and Commit flushes it and renames it over the path. Without a successful Commit the
// sibling is removed and the path keeps what it had.
class FileReplacement {
public:
    explicit FileReplacement(const std::filesystem::path& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the temporary sibling could not be made.
    bool IsOpen() const { return m_fd >= 0; }
    // False when this or an earlier write failed.
    bool Write(std::string_view bytes);
    bool Commit();

private:
    void Discard();

    std::filesystem::path m_path;
    std::string m_temporary;
    int m_fd = -1;
    bool m_ok = false;
};

} // namespace platform
