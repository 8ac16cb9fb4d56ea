/*
 * Answers look-ups from a document parsed in the private-profile dialect. Load and FromText build
 * the profile, GetString reads from it without changing it, and GetPrivateProfileText does both
 * for a single call.
 */
#include "platform/private_profile.h"

#include "platform/ini_file.h"

namespace platform {

PrivateProfile PrivateProfile::Load(const std::filesystem::path& path) {
    FileReadResult file = ReadSmallFile(path, MaxIniFileBytes);
    return FromText(file.status == FileReadStatus::Ok ? file.bytes : std::string());
}

PrivateProfile PrivateProfile::FromText(std::string_view bytes) {
    PrivateProfile profile;
    profile.m_document = IniDocument::Parse(bytes, IniDialect::PrivateProfile);
    return profile;
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key,
                                      std::string_view defaultText, size_t bufferSize) const {
    // A stored empty value counts as found, so the default is not used for it.
    if (std::optional<std::string_view> value = m_document.Find(section, key)) {
        return FitToBuffer(*value, bufferSize);
    }
    // Only spaces are cut, tabs stay. "none  " becomes "none", and a bufferSize of 4 then leaves
    // "non"; a default of spaces alone becomes empty.
    size_t end = defaultText.find_last_not_of(' ');
    defaultText =
        end == std::string_view::npos ? std::string_view() : defaultText.substr(0, end + 1);
    return FitToBuffer(defaultText, bufferSize);
}

std::string GetPrivateProfileText(const std::filesystem::path& path, std::string_view section,
                                  std::string_view key, std::string_view defaultText,
                                  size_t bufferSize) {
    return PrivateProfile::Load(path).GetString(section, key, defaultText, bufferSize);
}

} // namespace platform
