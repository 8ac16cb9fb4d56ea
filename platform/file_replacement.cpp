#include "platform/file_replacement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        fsync(fd.Get());
    }
}

} // namespace

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

FileReadResult ReadSmallFile(const std::filesystem::path& path, size_t maxBytes) {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return {errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed, {}};
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return {FileReadStatus::Failed, {}};
    }
    FileReadResult result{FileReadStatus::Ok, {}};
    char buffer[65536];
    for (;;) {
        ssize_t count = read(fd.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 || result.bytes.size() + static_cast<size_t>(count) > maxBytes) {
            return {FileReadStatus::Failed, {}};
        }
        if (count == 0) {
            return result;
        }
        result.bytes.append(buffer, static_cast<size_t>(count));
    }
}

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    FileReplacement replacement(path);
    return replacement.Write(bytes) && replacement.Commit();
}

FileReplacement::FileReplacement(const std::filesystem::path& path) : m_path(path) {
    m_temporary = (FolderOf(path) / ("." + path.filename().string() + ".XXXXXX")).string();
    m_fd = mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    struct stat existing {};
    mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0600;
    m_ok = fchmod(m_fd, mode) == 0;
}

FileReplacement::~FileReplacement() {
    Discard();
}

bool FileReplacement::Write(std::string_view bytes) {
    m_ok = m_ok && WriteAll(m_fd, bytes);
    return m_ok;
}

bool FileReplacement::Commit() {
    if (m_fd < 0) {
        return false;
    }
    bool ok = m_ok && fsync(m_fd) == 0;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok || rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        unlink(m_temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(m_path));
    return true;
}

void FileReplacement::Discard() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
        unlink(m_temporary.c_str());
    }
}

} // namespace platform
