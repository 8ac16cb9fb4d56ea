#pragma once
// A writable settings file in ini format, one per program. Every change reaches the disk through
// a temporary sibling that is renamed over the file, so a crash leaves either the old or the new
// file, never a half-written one. A value that does not change writes nothing.
//
// Writes merge into the file as it is on disk at that moment (under a lock of its folder), so two
// running programs that share a file keep each other's changes.

#include "platform/ini_document.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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

class IniFile {
public:
    explicit IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

    // Missing gives an empty file that the first write creates. Failed (unreadable, too large)
    // gives an empty file whose writes fail for as long as the file stays unreadable, so what the
    // user had there is never replaced.
    FileReadStatus Load();

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // False for a name or value the file cannot hold (see IsValidIni*) and when the file could
    // not be written; while writes are held, only the first kind fails.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Between HoldWrites and the matching ReleaseWrites changes collect in memory and reach the
    // disk in one write; ReleaseWrites returns whether that write succeeded.
    void HoldWrites() { ++m_holds; }
    bool ReleaseWrites();

    // How many times the file on disk has been replaced.
    size_t WriteCount() const { return m_writeCount; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    struct PendingValue {
        std::string section;
        std::string key;
        std::string value;
    };

    bool Flush();

    std::filesystem::path m_path;
    IniDocument m_document;
    std::vector<PendingValue> m_pending;
    int m_holds = 0;
    size_t m_writeCount = 0;
};

} // namespace platform
