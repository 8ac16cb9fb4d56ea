#include "platform/companion_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_replacement.h"

namespace platform {
namespace {

// True when nothing is at path, or a regular file that a rename may replace.
bool MayTakeName(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

} // namespace

CompanionFiles::CompanionFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

CompanionFiles::~CompanionFiles() {
    for (const Pending& pending : m_pending) {
        Remove(pending);
    }
}

bool CompanionFiles::Add(const std::string& name, std::initializer_list<std::string_view> pieces) {
    const std::string path = (m_folder / name).string();
    const auto earlier = std::find_if(m_pending.begin(), m_pending.end(),
                                      [&](const Pending& pending) { return pending.path == path; });
    if (earlier != m_pending.end()) {
        Remove(*earlier);
        m_pending.erase(earlier);
    }
    if (!MayTakeName(path)) {
        return false;
    }
    const CreatedFile created = CreateReplacementSibling(path, FileAccess::Shared);
    FileDescriptor fd(created.fd);
    struct stat made {};
    if (fd.Get() < 0 || fstat(fd.Get(), &made) != 0) {
        return false;
    }
    Pending pending{path, created.path, made.st_dev, made.st_ino};
    const bool written =
        std::all_of(pieces.begin(), pieces.end(),
                    [&](std::string_view piece) { return WriteAll(fd.Get(), piece); }) &&
        fsync(fd.Get()) == 0;
    if (!written) {
        Remove(pending);
        return false;
    }
    m_pending.push_back(std::move(pending));
    return true;
}

std::vector<std::string> CompanionFiles::MoveIn() {
    std::vector<std::string> refused;
    for (const Pending& pending : m_pending) {
        if (!MayTakeName(pending.path) || !StillWritten(pending) ||
            rename(pending.temporary.c_str(), pending.path.c_str()) != 0) {
            Remove(pending);
            refused.push_back(pending.path);
        }
    }
    if (!m_pending.empty()) {
        FileDescriptor folder(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.Get() >= 0) {
            fsync(folder.Get());
        }
    }
    m_pending.clear();
    return refused;
}

// The temporary's name still leads to the file written: one taken over by someone else in the
// meantime is neither renamed nor removed.
bool CompanionFiles::StillWritten(const Pending& pending) {
    struct stat named {};
    return lstat(pending.temporary.c_str(), &named) == 0 && named.st_dev == pending.device &&
           named.st_ino == pending.inode;
}

void CompanionFiles::Remove(const Pending& pending) {
    if (StillWritten(pending)) {
        unlink(pending.temporary.c_str());
    }
}

} // namespace platform
