#include "platform/file_replacement.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr int NameAttempts = 100;
constexpr std::string_view SiblingSuffix = ".corvex-save";

// How much of a file is written before its writeback is started: large enough that the disk gets
// long runs, small enough that the dirty pages stay few.
constexpr off_t WritebackWindow = 4 * 1024 * 1024;

// When the program started, near enough: set while the program's statics are made.
const std::time_t ProgramStart = std::time(nullptr);

std::string RandomName() {
    static constexpr std::string_view Letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, Letters.size() - 1);
    std::string name(6, ' ');
    for (char& c : name) {
        c = Letters[pick(generator)];
    }
    return name;
}

// Failures of sync_file_range that leave the pages dirty and the error unrecorded: the file system
// or the kernel cannot start writeback early, or has no memory to; the final fsync writes the
// pages and reports what goes wrong then. Every other error (EIO, ENOSPC, ...) may have been taken
// from the file by the call, so that fsync would no longer report it.
bool WritebackNotStarted(int error) {
    return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP ||
           error == ENOMEM;
}

void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        fsync(fd.Get());
    }
}

// A regular file of ours left by a save that did not end: it predates the running program.
bool IsStaleSibling(const std::string& sibling) {
    struct stat info {};
    return lstat(sibling.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == geteuid() && info.st_mtime < ProgramStart;
}

CreatedFile CreateSiblingFile(const std::filesystem::path& path, int mode) {
    const std::string sibling = ReplacementSiblingPath(path).string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            return {fd, sibling};
        }
        if (errno != EEXIST || !IsStaleSibling(sibling) || unlink(sibling.c_str()) != 0) {
            break;
        }
    }
    if (errno != EEXIST) {
        return {};
    }
    return CreateUniqueFile(FolderOf(path).string(),
                            ReplacementSiblingPath(path).filename().string() + ".", "", mode);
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
    FileDescriptor fd(OpenRegularFile(path));
    if (fd.Get() < 0) {
        return {errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed, {}};
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) {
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

CreatedFile CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix, int mode) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string path = folder + "/";
        path.append(prefix).append(RandomName()).append(suffix);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            return {fd, path};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes,
                         FileAccess access) {
    FileReplacement replacement(path, access);
    return replacement.Write(bytes) && replacement.Commit();
}

std::filesystem::path ReplacementSiblingPath(const std::filesystem::path& path) {
    return FolderOf(path) / ("." + path.filename().string() + std::string(SiblingSuffix));
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

std::filesystem::path ReplacementTarget(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) {
        return path;
    }
    std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? path : real;
}

bool IsReadOnlyFile(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    return (info.st_mode & 0222) == 0 || (access(path.c_str(), W_OK) != 0 && errno != ENOENT);
}

CreatedFile CreateReplacementSibling(const std::filesystem::path& path, FileAccess access) {
    // Given to open, the mode of a new file passes through the umask (and a folder's default
    // access list) as every editor's files do.
    CreatedFile created = CreateSiblingFile(path, access == FileAccess::Shared ? 0666 : 0600);
    struct stat existing {};
    if (created.fd < 0 || stat(path.c_str(), &existing) != 0) {
        return created;
    }
    // The owner and group are kept where the user may give them (the owner of the file, or
    // root); a file of someone else's that the user may write becomes the user's.
    if (fchown(created.fd, existing.st_uid, existing.st_gid) != 0) {
        [[maybe_unused]] int kept = fchown(created.fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    if (fchmod(created.fd, existing.st_mode & 07777) != 0) {
        close(created.fd);
        unlink(created.path.c_str());
        return {};
    }
    return created;
}

FileReplacement::FileReplacement(const std::filesystem::path& path, FileAccess access)
    : m_path(ReplacementTarget(path)) {
    struct stat existing {};
    m_inPlace =
        stat(m_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_nlink > 1;
    CreatedFile created = CreateReplacementSibling(m_path, access);
    m_fd = created.fd;
    m_temporary = std::move(created.path);
    m_ok = m_fd >= 0;
    m_error = m_ok ? 0 : errno;
}

FileReplacement::~FileReplacement() {
    Discard();
}

bool FileReplacement::Write(std::string_view bytes) {
    if (!m_ok) {
        return false;
    }
    if (!WriteAll(m_fd, bytes)) {
        return Fail();
    }
    m_written += static_cast<off_t>(bytes.size());
    return StartWriteback();
}

// Once a window is complete its writeback starts, and the writeback of the windows before the
// previous one is waited for: the disk works on two windows while the rest of the file is made,
// and no more than about three windows are dirty at a time.
bool FileReplacement::StartWriteback() {
    if (m_written - m_windowStart < WritebackWindow) {
        return true;
    }
    const off_t waitEnd = m_previousWindowStart;
    m_previousWindowStart = m_windowStart;
    m_windowStart = m_written;
    if (sync_file_range(m_fd, m_previousWindowStart, m_windowStart - m_previousWindowStart,
                        SYNC_FILE_RANGE_WRITE) != 0 &&
        !WritebackNotStarted(errno)) {
        return Fail();
    }
    if (waitEnd > 0 && sync_file_range(m_fd, 0, waitEnd, SYNC_FILE_RANGE_WAIT_BEFORE) != 0 &&
        !WritebackNotStarted(errno)) {
        return Fail();
    }
    return true;
}

bool FileReplacement::Fail() {
    if (m_error == 0) {
        m_error = errno != 0 ? errno : EIO;
    }
    m_ok = false;
    return false;
}

bool FileReplacement::DiskFull() const {
    return m_error == ENOSPC || m_error == EDQUOT || m_error == EFBIG;
}

bool FileReplacement::Commit() {
    if (m_fd < 0) {
        return false;
    }
    bool ok = m_ok && (fsync(m_fd) == 0 || Fail());
    ok = (close(m_fd) == 0 || Fail()) && ok;
    m_fd = -1;
    if (ok && m_inPlace) {
        return CopyIntoTarget();
    }
    if (!ok || rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        if (ok) {
            Fail();
        }
        unlink(m_temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(m_path));
    return true;
}

// Copies the complete temporary over the contents of the target, which keeps its inode and so
// every hard link. Should the copy fail half-way, the temporary is kept: it holds the whole new
// contents.
bool FileReplacement::CopyIntoTarget() {
    FileDescriptor source(open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC));
    FileDescriptor target(open(m_path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.Get() < 0 || target.Get() < 0) {
        Fail();
        unlink(m_temporary.c_str());
        return false;
    }
    if (ftruncate(target.Get(), 0) != 0) {
        Fail();
        unlink(m_temporary.c_str());
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t count = read(source.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 ||
            (count > 0 && !WriteAll(target.Get(), {buffer, static_cast<size_t>(count)}))) {
            return Fail();
        }
        if (count == 0) {
            break;
        }
    }
    if (fsync(target.Get()) != 0) {
        return Fail();
    }
    unlink(m_temporary.c_str());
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
