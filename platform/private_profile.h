#pragma once
// Read-only look-ups in a private profile file (the machine list), answering as the Windows
// private-profile string reader answers: the default for a missing file, section or key, the
// value cut to the caller's buffer, a quote pair around the value removed.

#include "platform/ini_document.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class PrivateProfile {
public:
    // A file that is missing, unreadable or larger than MaxIniFileBytes reads as an empty one.
    static PrivateProfile Load(const std::filesystem::path& path);
    static PrivateProfile FromText(std::string_view bytes);

    // The stored value, or the default with its trailing blanks removed when the section or key
    // is missing or the key line has no "="; either is cut to bufferSize - 1 bytes without
    // splitting a double-byte character. A stored empty value is returned as the empty text.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultText, size_t bufferSize) const;

private:
    IniDocument m_document;
};

// One look-up that reads the file anew, as each Windows call does.
std::string GetPrivateProfileText(const std::filesystem::path& path, std::string_view section,
                                  std::string_view key, std::string_view defaultText,
                                  size_t bufferSize);

} // namespace platform
