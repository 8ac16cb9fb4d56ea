#include "platform/companion_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/file_replacement.h"

namespace platform {
namespace {

// True when nothing is at path, or a regular file that a rename may replace.
bool MayTakeName(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode);
}

bool NameIsFree(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The regular file at path holds exactly the pieces.
bool HoldsPieces(const std::string& path, std::initializer_list<std::string_view> pieces) {
    size_t size = 0;
    for (std::string_view piece : pieces) {
        size += piece.size();
    }
    const FileReadResult read = ReadSmallFile(path, size);
    if (read.status != FileReadStatus::Ok || read.bytes.size() != size) {
        return false;
    }
    size_t at = 0;
    for (std::string_view piece : pieces) {
        if (std::string_view(read.bytes).substr(at, piece.size()) != piece) {
            return false;
        }
        at += piece.size();
    }
    return true;
}

} // namespace

CompanionFiles::CompanionFiles(std::filesystem::path folder, Existing existing, FileAccess access)
    : m_folder(std::move(folder)), m_existing(existing), m_access(std::move(access)) {}

CompanionFiles::~CompanionFiles() {
    for (Pending& pending : m_pending) {
        Remove(pending);
    }
}

void CompanionFiles::Fail(const std::string& path, int error) {
    if (m_failed.empty()) {
        m_error = error;
    }
    m_failed.push_back(path);
}

void CompanionFiles::Refuse(const std::string& path, int error) {
    Fail(path, error);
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
        Fail(path, EEXIST);
        return false;
    }
    const bool nameWasFree = NameIsFree(path);
    if (m_existing == Existing::KeepOthers && !nameWasFree) {
        if (NameServes(path, pieces)) {
            return true;
        }
        Fail(path, EEXIST);
        return false;
    }
    const CreatedFile created = CreateReplacementSibling(path, m_access);
    struct stat made {};
    if (created.fd < 0 || fstat(created.fd, &made) != 0) {
        Fail(path, errno);
        FileDescriptor unusable(created.fd);
        return false;
    }
    Pending pending{path, created.path, made.st_dev, made.st_ino, nameWasFree, created.fd};
    const bool written =
        std::all_of(pieces.begin(), pieces.end(),
                    [&](std::string_view piece) { return WriteAll(created.fd, piece); }) &&
        TakeFinalAccess(created.fd, path, m_access) && fsync(created.fd) == 0;
    if (!written) {
        Fail(path, errno);
        Remove(pending);
        return false;
    }
    m_pending.push_back(std::move(pending));
    return true;
}

bool CompanionFiles::TakesName(const Pending& pending) const {
    if (!MayTakeName(pending.path) || !StillWritten(pending)) {
        return false;
    }
    if (m_existing == Existing::KeepOthers && pending.nameWasFree) {
        return RenameToFreeName(pending.temporary, pending.path);
    }
    return rename(pending.temporary.c_str(), pending.path.c_str()) == 0;
}

std::vector<std::string> CompanionFiles::MoveIn() {
    std::vector<std::string> refused;
    for (Pending& pending : m_pending) {
        if (TakesName(pending)) {
            Release(pending);
            m_moved.push_back(pending);
        } else {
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

// Only a file still the one written, at a name that was free, goes: a name that held a file
// before keeps the new bytes, as the old are gone.
void CompanionFiles::TakeBack() {
    for (const Pending& moved : m_moved) {
        if (moved.nameWasFree) {
            RemoveIfSameFile(moved.path, moved.device, moved.inode);
        }
    }
    m_moved.clear();
}

size_t CompanionFiles::LongestName() {
    // The temporary is the fixed sibling name of the file's, or that name with a dot and a random
    // tail when another save holds the fixed one.
    const size_t sibling = ReplacementSiblingPath("x").filename().string().size() - 1;
    return NAME_MAX - sibling - 1 - UniqueNameLength;
}

bool CompanionFiles::NameServes(const std::filesystem::path& path,
                                std::initializer_list<std::string_view> pieces) {
    const std::string name = path.string();
    return NameIsFree(name) || (MayTakeName(name) && HoldsPieces(name, pieces));
}

// The temporary's name still leads to the file written: one taken over by someone else in the
// meantime is neither renamed nor removed.
bool CompanionFiles::StillWritten(const Pending& pending) {
    struct stat named {};
    return lstat(pending.temporary.c_str(), &named) == 0 && named.st_dev == pending.device &&
           named.st_ino == pending.inode;
}

void CompanionFiles::Remove(Pending& pending) {
    if (StillWritten(pending)) {
        unlink(pending.temporary.c_str());
    }
    Release(pending);
}

// The temporary's lock goes with its descriptor: until then no clean-up takes it for a killed
// save's.
void CompanionFiles::Release(Pending& pending) {
    FileDescriptor held(pending.fd);
    pending.fd = -1;
}

CompanionSave SaveWithCompanions(
    const std::filesystem::path& path, CompanionFiles::Existing existing,
    const std::function<bool(int written, CompanionFiles& companions)>& write,
    const std::function<bool(int written)>& check, const FileAccess& access) {
    const std::filesystem::path target = ReplacementTarget(path);
    FileReplacement file(path, access);
    if (!file.IsOpen()) {
        return {CompanionSaveStep::NotMade, file.Error(), {}};
    }
    // The companions go with the file: none gives anyone more than it ends with.
    FileAccess companionAccess = access;
    if (companionAccess.like.empty()) {
        companionAccess.like = target;
    }
    CompanionFiles companions(FolderOf(target), existing, companionAccess);
    const int written = file.Descriptor();
    if (!write(written, companions)) {
        return {CompanionSaveStep::NotWritten, file.Error(), {}};
    }
    if (!companions.Failed().empty()) {
        return {CompanionSaveStep::CompanionsNotWritten, companions.Error(), companions.Failed()};
    }
    // The writers tell no error number of their own: only the making and placing of the file do.
    if (check) {
        const FileDescriptor readBack = file.OpenToReadBack();
        if (readBack.Get() < 0 || !check(readBack.Get())) {
            return {CompanionSaveStep::NotCheckedBack, file.Error(), {}};
        }
    }
    if (std::vector<std::string> refused = companions.MoveIn(); !refused.empty()) {
        companions.TakeBack();
        return {CompanionSaveStep::CompanionsNotPlaced, EEXIST, std::move(refused)};
    }
    if (!file.Commit()) {
        companions.TakeBack();
        return {CompanionSaveStep::NotPlaced, file.Error(), {}};
    }
    return {};
}

} // namespace platform
