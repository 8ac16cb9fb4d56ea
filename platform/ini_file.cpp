/*
 * Keeps settings in memory and carries changes over to the file. A change goes into m_document
 * and, if it altered something, onto m_pending; unless writes are held, Flush then reads the file
 * again under a lock, replays the queue on it and replaces it. A failed Flush leaves the queue as
 * it was, so the next Set, RemoveSection or ReleaseWrites tries again.
 */
#include "platform/ini_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A settings file reached through a link is written where the link points, so the link stays;
// the chain of links is followed as far as the system itself would follow it.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    constexpr int MaxLinks = 40;
    std::filesystem::path target = path;
    std::error_code error;
    // is_symlink is false for a path that does not exist, so a dangling link yields the place
    // where the file is to be created.
    for (int i = 0; i < MaxLinks && std::filesystem::is_symlink(target, error); ++i) {
        std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            break;
        }
        // A relative link counts from the link's own folder: "/a/b.ini" pointing to "c/d.ini"
        // gives "/a/c/d.ini".
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

} // namespace

FileReadStatus IniFile::Load() {
    FileReadResult file = ReadSmallFile(m_path, MaxIniFileBytes);
    m_document = IniDocument::Parse(file.bytes, IniDialect::Settings);
    // Changes not yet written are dropped along with the old document.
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
    // An unchanged value queues nothing, but the Flush below still retries what an earlier failure
    // left.
    if (m_document.Set(section, key, value)) {
        m_pending.push_back(
            PendingValue{std::string(section), std::string(key), std::string(value)});
    }
    return m_holds > 0 || Flush();
}

bool IniFile::RemoveSection(std::string_view section) {
    if (m_document.RemoveSection(section)) {
        m_pending.push_back(PendingValue{std::string(section), {}, {}, true});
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
    // The folder is locked, not the file: the file is replaced by a rename, and a lock on the old
    // one would not keep out a program that opens the new one.
    FileDescriptor folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || flock(folder.Get(), LOCK_EX) != 0) {
        return false;
    }
    FileReadResult disk = ReadSmallFile(target, MaxIniFileBytes);
    if (disk.status == FileReadStatus::Failed) {
        return false;
    }
    IniDocument merged = IniDocument::Parse(disk.bytes, IniDialect::Settings);
    // Order matters: removing a section and then setting a key in it must leave that key.
    for (const PendingValue& pending : m_pending) {
        if (pending.removeSection) {
            merged.RemoveSection(pending.section);
        } else {
            merged.Set(pending.section, pending.key, pending.value);
        }
    }
    std::string text = merged.Serialize();
    // A missing file is created even when the merged text is empty.
    if (disk.status == FileReadStatus::Missing || text != disk.bytes) {
        if (!ReplaceFileContents(target, text, FileAccess::Private)) {
            return false;
        }
        ++m_writeCount;
    }
    // From here on Find also sees what other programs had written.
    m_document = std::move(merged);
    m_pending.clear();
    return true;
}

} // namespace platform
