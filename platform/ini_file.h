#pragma once
// A writable settings file in ini format, one per program. Every change reaches the disk through
// a temporary sibling that is renamed over the file, so a crash leaves either the old or the new
// file, never a half-written one. A value that does not change writes nothing.
//
// Writes merge into the file as it is on disk at that moment (under a lock of its folder), so two
// running programs that share a file keep each other's changes.

#include "platform/file_replacement.h"
#include "platform/ini_document.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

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
    // Removes the section with all its keys; false only when the file could not be written.
    bool RemoveSection(std::string_view section);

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
        bool removeSection = false; // the whole section goes; key and value are empty
    };

    bool Flush();

    std::filesystem::path m_path;
    IniDocument m_document;
    std::vector<PendingValue> m_pending;
    int m_holds = 0;
    size_t m_writeCount = 0;
};

} // namespace platform
