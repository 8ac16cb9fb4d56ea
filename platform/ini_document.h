#pragma once
// The text model of an ini-format file, shared by the writable settings file and the read-only
// private-profile look-up. Lines are bytes: Shift-JIS texts pass through unchanged, and a
// double-byte character is never split or case-folded.
//
// Names (sections and keys) are matched without regard to ASCII case and with blanks around them
// ignored. Values are plain text: never split at commas, no escapes. A value whose first and last
// characters are the same quote (" or ') loses that pair when it is read, as the Windows reader
// does; the writer adds such a pair only where a value would otherwise not read back exactly.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Larger files are refused, so a hostile or broken file cannot exhaust memory.
inline constexpr size_t MaxIniFileBytes = 16 * 1024 * 1024;

// How lines that are neither headers nor "key=value" are taken.
enum class IniDialect {
    // The Windows private-profile reader: every line after a header is a key, a line without "="
    // is a key without a value (it reads as missing); repeated sections and keys are kept and the
    // first one answers.
    PrivateProfile,
    // The program's own settings: lines starting with ";" or "#" are comments and are kept, other
    // lines without "=" and lines before the first header are dropped, repeated sections are
    // merged into the first and repeated keys keep their first value.
    Settings,
};

struct IniLine {
    std::string key;   // empty for a comment line
    std::string value; // the value as read (quote pair removed), or the whole comment line
    bool hasValue = true;
};

struct IniSection {
    std::string name;
    std::vector<IniLine> lines;
};

class IniDocument {
public:
    static IniDocument Parse(std::string_view bytes, IniDialect dialect);

    // The first key of that name in the first section of that name; nullopt when either is
    // missing or the key line had no "=".
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Sets a value, adding the section and key at their ends when missing. Returns true when the
    // stored value changed. Names and value must pass IsValidIniSection / IsValidIniKey /
    // IsValidIniValue; the caller checks.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every section of that name with all its lines; true when one was there.
    bool RemoveSection(std::string_view section);

    // The settings-file form: comments kept, "key=value" lines, a blank line between sections.
    std::string Serialize() const;

private:
    std::vector<std::string> m_leadingComments;
    std::vector<IniSection> m_sections;
};

// What the writer can store so that it reads back unchanged and the file stays well-formed.
bool IsValidIniSection(std::string_view name);
bool IsValidIniKey(std::string_view name);
bool IsValidIniValue(std::string_view value);

// Names compare equal without regard to the case of ASCII letters, blanks around them ignored;
// the trail byte of a double-byte character is compared exactly.
bool IniNamesEqual(std::string_view a, std::string_view b);

// The text as a caller's buffer of bufferSize bytes receives it: cut at its first zero byte and
// to bufferSize - 1 bytes, without splitting a double-byte character (empty for size 0).
std::string FitToBuffer(std::string_view text, size_t bufferSize);

} // namespace platform
