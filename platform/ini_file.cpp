#include "platform/ini_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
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

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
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

void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        fsync(fd.Get());
    }
}

// A settings file reached through a link is written where the link points, so the link stays;
// the chain of links is followed as far as the system itself would follow it.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    constexpr int MaxLinks = 40;
    std::filesystem::path target = path;
    std::error_code error;
    for (int i = 0; i < MaxLinks && std::filesystem::is_symlink(target, error); ++i) {
        std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            break;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

} // namespace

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

FileReadStatus IniFile::Load() {
    FileReadResult file = ReadSmallFile(m_path, MaxIniFileBytes);
    m_document = IniDocument::Parse(file.bytes, IniDialect::Settings);
    m_pending.clear();
    return file.status;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    std::optional<std::string_view> value = m_document.Find(section, key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsValidIniSection(section) || !IsValidIniKey(key) || !IsValidIniValue(value)) {
        return false;
    }
    if (m_document.Set(section, key, value)) {
        m_pending.push_back(
            PendingValue{std::string(section), std::string(key), std::string(value)});
    }
    return m_holds > 0 || Flush();
}

bool IniFile::ReleaseWrites() {
    if (m_holds > 0) {
        --m_holds;
    }
    return m_holds > 0 || Flush();
}

bool IniFile::Flush() {
    if (m_pending.empty()) {
        return true;
    }
    std::filesystem::path target = WriteTarget(m_path);
    FileDescriptor folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || flock(folder.Get(), LOCK_EX) != 0) {
        return false;
    }
    FileReadResult disk = ReadSmallFile(target, MaxIniFileBytes);
    if (disk.status == FileReadStatus::Failed) {
        return false;
    }
    IniDocument merged = IniDocument::Parse(disk.bytes, IniDialect::Settings);
    for (const PendingValue& pending : m_pending) {
        merged.Set(pending.section, pending.key, pending.value);
    }
    std::string text = merged.Serialize();
    if (disk.status == FileReadStatus::Missing || text != disk.bytes) {
        if (!ReplaceFileContents(target, text)) {
            return false;
        }
        ++m_writeCount;
    }
    m_document = std::move(merged);
    m_pending.clear();
    return true;
}

} // namespace platform
