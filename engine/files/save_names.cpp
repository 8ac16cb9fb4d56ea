#include "engine/files/save_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "engine/files/document_lock.h"
#include "engine/files/path_helpers.h"
#include "engine/model/view_update_sink.h"
#include "platform/cp932.h"
#include "platform/file_access.h"
#include "platform/file_replacement.h"
#include "platform/regular_file.h"

namespace files {

namespace fs = std::filesystem;

namespace {

constexpr char CtrlZ = 26;

// The last characters of the temporary names, in the order they are tried.
constexpr std::string_view UnderscoreNameEnds = "_012345678";

// Any directory entry under the name, a dangling link included: a name taken is never reused.
bool NameTaken(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The path up to its extension's dot and the extension's first two characters (never half a
// character), filled up with fill.
std::string BackupStem(std::string_view path, char fill) {
    const std::string extension = GetFileExtension(path);
    size_t kept = 0;
    while (kept < extension.size()) {
        const size_t length = PathCharacterLength(extension[kept]);
        if (kept + length > 2) {
            break;
        }
        kept += length;
    }
    std::string stem = StripExtension(path) + "." + extension.substr(0, kept);
    stem.append(2 - kept, fill);
    return stem;
}

std::string TildeName(std::string_view path) {
    return BackupStem(path, '~') + "~";
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

// Copies the companion of oldPath with fromExtension to the companion of newPath with
// toExtension, never over a file there.
bool CopyCompanion(const fs::path& newPath, const fs::path& oldPath, std::string_view fromExtension,
                   std::string_view toExtension) {
    if (oldPath.empty() || newPath.empty()) {
        return false;
    }
    const fs::path source = FindCompanionFile(oldPath, fromExtension);
    const fs::path target = FindCompanionFile(newPath, toExtension);
    if (NameTaken(target.string()) || !NameTaken(source.string())) {
        return false;
    }
    return CopyFileToNewName(source, target);
}

int WriteMemo(const fs::path& path, std::string_view extension, std::string_view text) {
    const fs::path memo = FindCompanionFile(path, extension);
    return platform::ReplaceFileContents(memo, text, platform::FileAccess::Shared) ? 0 : 1;
}

// The length of the longest prefix of bytes that ends on a CP932 character boundary.
size_t WholeCharacters(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length =
            platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[at])) ? 2 : 1;
        if (at + length > bytes.size()) {
            break;
        }
        at += length;
    }
    return at;
}

} // namespace

bool CopyFileToNewName(const fs::path& from, const fs::path& to) {
    platform::FileDescriptor source(platform::OpenRegularFile(from, O_RDONLY));
    if (source.Get() < 0) {
        return false;
    }
    platform::FileDescriptor target(
        open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, platform::NewFileMode));
    if (target.Get() < 0) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(source.Get(), buffer, sizeof buffer);
        if (count == 0 && fsync(target.Get()) == 0) {
            return true;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0 || !platform::WriteAll(
                              target.Get(), std::string_view(buffer, static_cast<size_t>(count)))) {
            std::error_code ignored;
            fs::remove(to, ignored);
            return false;
        }
    }
}

void RemoveKilledSaveFiles(const fs::path& path) {
    std::vector<fs::path> written = {path, TildeName(path.string())};
    const std::string stem = BackupStem(path.string(), '_');
    for (char last : UnderscoreNameEnds) {
        written.emplace_back(stem + last);
    }
    platform::RemoveAbandonedSiblings(written);
}

bool MakeTildeBackupName(std::string& path) {
    path = TildeName(path);
    return !NameTaken(path);
}

WriteNameClaim::~WriteNameClaim() {
    struct stat held {};
    if (m_held.Get() >= 0 && fstat(m_held.Get(), &held) == 0) {
        platform::RemoveIfSameFile(m_marker, held.st_dev, held.st_ino);
    }
}

bool WriteNameClaim::Take(const std::string& name) {
    // The hidden file holds nothing and is nobody's business but the saver's.
    platform::CreatedFile claimed = platform::ClaimReplacementSibling(name, 0600);
    if (claimed.fd < 0) {
        return false;
    }
    m_held = platform::FileDescriptor(claimed.fd);
    m_marker = std::move(claimed.path);
    return true;
}

int MakeUnderscoreBackupName(std::string& path, WriteNameClaim& claim) {
    const std::string stem = BackupStem(path, '_');
    for (char last : UnderscoreNameEnds) {
        std::string candidate = stem + last;
        if (NameTaken(candidate)) {
            continue;
        }
        // A claim refused for any cause but another save's claim (a folder the user may not
        // write, a full disk) would refuse every name: the save goes on with this one and fails
        // with that cause when it writes.
        if (claim.Take(candidate) || errno != EEXIST) {
            path = std::move(candidate);
            return 0;
        }
    }
    return 1;
}

bool IsInvalidSaveName(std::string_view fileName) {
    constexpr std::string_view ExtensionLetters = "ABDJPSVYZ";
    if (fileName.empty() || fileName.find('>') != std::string_view::npos) {
        return true;
    }
    for (size_t dot = fileName.find('.'); dot != std::string_view::npos;
         dot = fileName.find('.', dot + 1)) {
        if (dot + 1 == fileName.size() ||
            ExtensionLetters.find(UpperAscii(fileName.substr(dot + 1, 1))[0]) ==
                std::string_view::npos) {
            return true;
        }
    }
    return false;
}

SaveTargetState CheckSaveTarget(const fs::path& path) {
    if (!NameTaken(path.string())) {
        return SaveTargetState::Missing;
    }
    // A pipe, a device or a folder under the name is no file a drawing can be saved into.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return SaveTargetState::OpenFailed;
    }
    // Non-blocking, so that a pipe without a reader under the name cannot stop the save.
    platform::FileDescriptor writer(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (writer.Get() < 0) {
        return errno == EACCES || errno == EPERM || errno == ETXTBSY ? SaveTargetState::HeldByOther
                                                                     : SaveTargetState::OpenFailed;
    }
    return HeldByAnother(writer.Get()) ? SaveTargetState::HeldByOther : SaveTargetState::Writable;
}

fs::path FindCompanionFile(const fs::path& drawingPath, std::string_view extension) {
    fs::path exact = StripExtension(drawingPath.string()) + "." + std::string(extension);
    if (NameTaken(exact.string())) {
        return exact;
    }
    const std::string name = exact.filename().string();
    const fs::path folder = platform::FolderOf(exact);
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        if (SameNameIgnoringCase(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return exact;
}

bool CopyMemoFile(const fs::path& newPath, const fs::path& oldPath) {
    const std::string_view from =
        ExtensionEquals(oldPath.string(), "VKT") ? MemoExtension : OlderMemoExtension;
    return CopyCompanion(newPath, oldPath, from, MemoExtension);
}

bool CopyCamSettingsFile(const fs::path& newPath, const fs::path& oldPath) {
    return CopyCompanion(newPath, oldPath, CamSettingsExtension, CamSettingsExtension);
}

int WriteSavePanelMemo(const fs::path& path, std::string_view text) {
    return WriteMemo(path, MemoExtension, text);
}

int WriteSaveMemo(const fs::path& path, std::string_view text) {
    return WriteMemo(path, OlderMemoExtension, text);
}

std::optional<std::string> ReadSaveMemo(const fs::path& memoPath) {
    platform::FileDescriptor file(platform::OpenRegularFile(memoPath, O_RDONLY));
    if (file.Get() < 0) {
        return std::nullopt;
    }
    const model::WaitCursorScope wait;
    std::string bytes;
    char buffer[65536];
    bool cut = false;
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        const size_t room = MaxMemoBytes - bytes.size();
        bytes.append(buffer, std::min(room, static_cast<size_t>(count)));
        if (static_cast<size_t>(count) > room || bytes.size() == MaxMemoBytes) {
            cut = static_cast<size_t>(count) > room || read(file.Get(), buffer, 1) > 0;
            break;
        }
    }
    if (cut) {
        bytes.resize(WholeCharacters(bytes));
    } else if (!bytes.empty() && bytes.back() == CtrlZ) {
        bytes.pop_back();
    }
    return bytes;
}

} // namespace files
