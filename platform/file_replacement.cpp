#include "platform/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_access_lists.h"
#include "platform/folder_entries.h"
#include "platform/regular_file.h"

namespace platform {
namespace {

constexpr int NameAttempts = 100;

constexpr std::string_view SiblingSuffix = ".corvex-save";
constexpr std::string_view SaveLockSuffix = ".corvex-lock";

// How much of a file is written before its writeback is started: large enough that the disk gets
// long runs, small enough that the dirty pages stay few.
constexpr off_t WritebackWindow = 4 * 1024 * 1024;

// When the program started, near enough: set while the program's statics are made.
const std::time_t ProgramStart = std::time(nullptr);

constexpr std::string_view Letters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string RandomName() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, Letters.size() - 1);
    std::string name(UniqueNameLength, ' ');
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

// A 64-bit mark of bytes (FNV-1a): equal bytes give equal marks.
uint64_t MarkOf(std::string_view bytes) {
    uint64_t mark = 14695981039346656037ull;
    for (const char c : bytes) {
        mark = (mark ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    return mark;
}

// How much of the end of a name a shortened hidden name keeps: the extension, and the number of
// a picture ("_0001.BMP"), so that the name still shows whose it is.
constexpr size_t KeptNameEnd = 16;

// "~" and sixteen hexadecimal digits made of every byte of name.
std::string NameMark(std::string_view name) {
    char mark[18];
    std::snprintf(mark, sizeof mark, "~%016llx", static_cast<unsigned long long>(MarkOf(name)));
    return mark;
}

bool InsideCharacter(std::string_view text, size_t at) {
    return at > 0 && at < text.size() && (static_cast<uint8_t>(text[at]) & 0xC0) == 0x80;
}

// name without its middle, so that it has at most bytes bytes with the mark put in: whole
// characters (UTF-8) of its start and of its end.
std::string ShortenedName(std::string_view name, size_t bytes) {
    const std::string mark = NameMark(name);
    size_t tailStart = name.size() - std::min(name.size(), KeptNameEnd);
    while (InsideCharacter(name, tailStart)) {
        ++tailStart;
    }
    const std::string_view tail = name.substr(tailStart);
    size_t headEnd = bytes - std::min(bytes, mark.size() + tail.size());
    while (InsideCharacter(name, headEnd)) {
        --headEnd;
    }
    return std::string(name.substr(0, headEnd)) + mark + std::string(tail);
}

} // namespace

bool IsUniqueName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (name.size() != prefix.size() + UniqueNameLength + suffix.size() ||
        !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return false;
    }
    return name.substr(prefix.size(), UniqueNameLength).find_first_not_of(Letters) ==
           std::string_view::npos;
}

namespace {

// ".<name><suffix>" beside path, path's name shortened where the whole would pass the longest
// name a folder takes, with room left for "." and UniqueNameLength random characters.
std::filesystem::path HiddenNamePath(const std::filesystem::path& path, std::string_view suffix) {
    const std::string name = path.filename().string();
    const size_t room = NAME_MAX - std::min<size_t>(NAME_MAX, 2 + UniqueNameLength + suffix.size());
    const std::string kept = name.size() <= room ? name : ShortenedName(name, room);
    return FolderOf(path) / ("." + kept + std::string(suffix));
}

} // namespace

std::filesystem::path ReplacementSiblingPath(const std::filesystem::path& path) {
    return HiddenNamePath(path, SiblingSuffix);
}

std::filesystem::path SaveLockPath(const std::filesystem::path& path) {
    return HiddenNamePath(path, SaveLockSuffix);
}

bool RenameToFreeName(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return false;
    }
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    // Neither: a plain rename while the name is free, which every save of the program makes
    // under the target's save lock.
    struct stat taken {};
    if (lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveAbandonedFile(const std::filesystem::path& path) {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (fd.Get() < 0 || fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != geteuid() || opened.st_mtime >= ProgramStart ||
        flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    return RemoveIfSameFile(path, opened.st_dev, opened.st_ino);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool NamesFile(const std::filesystem::path& name, const struct stat& file) {
    struct stat named {};
    return lstat(name.c_str(), &named) == 0 && SameFile(named, file);
}

bool NamesOpenFile(const std::filesystem::path& name, int fd) {
    struct stat opened {};
    return fstat(fd, &opened) == 0 && NamesFile(name, opened);
}

bool RemoveIfSameFile(const std::filesystem::path& path, dev_t device, ino_t inode) {
    struct stat named {};
    return lstat(path.c_str(), &named) == 0 && named.st_dev == device && named.st_ino == inode &&
           unlink(path.c_str()) == 0;
}

void RemoveAbandonedSiblings(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) {
        return;
    }
    std::set<std::string, std::less<>> siblings;
    // The names with random characters added: a second save's sibling, and a lock name a save
    // puts in place of what was under the lock name.
    std::set<std::string, std::less<>> owners;
    for (const std::filesystem::path& path : paths) {
        siblings.insert(ReplacementSiblingPath(path).filename().string());
        owners.insert(ReplacementSiblingPath(path).filename().string());
        owners.insert(SaveLockPath(path).filename().string());
    }
    const std::filesystem::path folder = FolderOf(paths.front());
    std::vector<std::string> abandoned;
    ForEachEntryName(folder, [&](std::string_view name) {
        const size_t tail = name.size() - std::min(name.size(), 1 + UniqueNameLength);
        const auto owner = owners.find(name.substr(0, tail));
        if (siblings.contains(name) || IsUniqueName(name, AccessProbePrefix) ||
            (owner != owners.end() && IsUniqueName(name, *owner + "."))) {
            abandoned.emplace_back(name);
        }
    });
    for (const std::string& name : abandoned) {
        RemoveAbandonedFile(folder / name);
    }
}

CreatedFile ClaimReplacementSibling(const std::filesystem::path& path, mode_t mode) {
    const std::string sibling = ReplacementSiblingPath(path).string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(sibling.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return {fd, sibling};
        }
        if (errno != EEXIST) {
            return {};
        }
        if (!RemoveAbandonedFile(sibling)) {
            break;
        }
    }
    errno = EEXIST;
    return {};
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
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return {fd, path};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

namespace {

// In a folder with the sticky bit only the owner of a file or of the folder (or the
// administrator) renames or removes the file's names.
bool NamesFixedBySticky(const std::filesystem::path& path) {
    struct stat folder {};
    struct stat file {};
    const uid_t user = geteuid();
    return stat(FolderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           lstat(path.c_str(), &file) == 0 && file.st_uid != user && folder.st_uid != user &&
           user != 0;
}

} // namespace

std::filesystem::path LinkUnderUniqueName(const std::filesystem::path& path,
                                          std::string_view prefix) {
    if (NamesFixedBySticky(path)) {
        return {};
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::filesystem::path name = FolderOf(path) / (std::string(prefix) + RandomName());
        if (link(path.c_str(), name.c_str()) == 0) {
            return name;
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

bool TakeAccessOf(int fd, const std::filesystem::path& path, const struct stat& existing) {
    // The owner and group are kept where the user may give them: the owner of the file, or root.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        [[maybe_unused]] const int kept = fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    struct stat given {};
    const bool groupKept = fstat(fd, &given) == 0 && given.st_gid == existing.st_gid;
    return GiveAccessListOf(fd, path, existing.st_mode, groupKept);
}

namespace {

// The file whose access a file written for path takes.
const std::filesystem::path& AccessSource(const std::filesystem::path& path,
                                          const FileAccess& access) {
    return access.like.empty() ? path : access.like;
}

} // namespace

CreatedFile CreateReplacementSibling(const std::filesystem::path& path, FileAccess access) {
    const mode_t mode = CreationMode(AccessSource(path, access), access.kind);
    CreatedFile created = ClaimReplacementSibling(path, mode);
    if (created.fd < 0 && errno == EEXIST) {
        // The name is another save's, under way or paused, or no file of ours.
        created = CreateUniqueFile(FolderOf(path).string(),
                                   ReplacementSiblingPath(path).filename().string() + ".", "", mode);
    }
    if (created.fd < 0 || TakeFinalAccess(created.fd, path, access)) {
        return created;
    }
    const int error = errno;
    if (NamesOpenFile(created.path, created.fd)) {
        unlink(created.path.c_str());
    }
    close(created.fd);
    errno = error;
    return {};
}

bool TakeFinalAccess(int fd, const std::filesystem::path& path, const FileAccess& access) {
    const std::filesystem::path& like = AccessSource(path, access);
    struct stat existing {};
    const bool given = stat(like.c_str(), &existing) == 0 ? TakeAccessOf(fd, like, existing)
                                                           : GiveNewFileAccess(fd, access.kind);
    return given && MayOpenAgain(fd, like, access.kind);
}

FileReplacement::FileReplacement(const std::filesystem::path& path, const FileAccess& access)
    : m_path(ReplacementTarget(path)), m_access(access) {
    struct stat existing {};
    const bool exists = stat(m_path.c_str(), &existing) == 0;
    if (!exists && errno == ENAMETOOLONG) {
        // A name the file system refuses is never written: no temporary is made for it.
        m_error = ENAMETOOLONG;
        return;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A pipe, a device or a folder is no file to save into: replacing it would throw away
        // what it is for, writing into it would block or go nowhere.
        m_error = EINVAL;
        return;
    }
    CreatedFile created = CreateReplacementSibling(m_path, m_access);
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
    return FailWith(errno != 0 ? errno : EIO);
}

bool FileReplacement::FailWith(int error) {
    if (m_error == 0) {
        m_error = error;
    }
    m_ok = false;
    return false;
}

bool FileReplacement::DiskFull() const {
    return m_error == ENOSPC || m_error == EDQUOT || m_error == EFBIG;
}

bool FileReplacement::NameRefused() const {
    return m_error == ENAMETOOLONG;
}

// The temporary is renamed only while it is still the file written here: a name that leads
// elsewhere now (taken over while this save stood still) is never put in the target's place.
bool FileReplacement::StillOurs() const {
    return IsNamedBy(m_temporary);
}

bool FileReplacement::IsNamedBy(const std::filesystem::path& name) const {
    return NamesOpenFile(name, m_fd);
}

FileDescriptor FileReplacement::OpenToReadBack() const {
    FileDescriptor reopened(OpenRegularFile(m_temporary, O_RDONLY | O_NOFOLLOW));
    if (reopened.Get() >= 0) {
        if (IsOpenedAs(reopened.Get())) {
            return reopened;
        }
        errno = EAGAIN;
        return {};
    }
    if (errno != EACCES && errno != EPERM) {
        return {};
    }
    // No new open can be made: the file is read through the descriptor it was written through.
    return FileDescriptor(fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
}

bool FileReplacement::IsOpenedAs(int fd) const {
    struct stat reopened {};
    struct stat written {};
    return fstat(fd, &reopened) == 0 && fstat(m_fd, &written) == 0 && SameFile(reopened, written);
}

bool FileReplacement::Commit() {
    if (m_fd < 0) {
        return false;
    }
    bool ok = m_ok && (TakeFinalAccess(m_fd, m_path, m_access) || Fail()) &&
              (fsync(m_fd) == 0 || Fail()) && (StillOurs() || FailWith(EAGAIN));
    if (!ok) {
        Discard();
        return false;
    }
    if (rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ok = Fail();
        if (StillOurs()) {
            unlink(m_temporary.c_str());
        }
    } else {
        SyncFolder(FolderOf(m_path));
        // Another save of the file that put its own in place in the meantime has the last word;
        // this one is not reported as written over bytes that are not its own.
        ok = IsNamedBy(m_path) || FailWith(EAGAIN);
    }
    // The temporary stays locked until it has taken the target's place.
    ok = (close(m_fd) == 0 || Fail()) && ok;
    m_fd = -1;
    return ok;
}

void FileReplacement::Discard() {
    if (m_fd >= 0) {
        if (StillOurs()) {
            unlink(m_temporary.c_str());
        }
        close(m_fd);
        m_fd = -1;
    }
}

} // namespace platform
