/*
 * Reads and writes settings through one shared pointer to a settings file, which AttachProfile
 * sets and the helpers test before use. The flag readers fetch their text through ProfileGetText
 * and judge only how it begins; the menu forms pass the result on to a check mark. The flag
 * writers compare with the stored text first and reach ProfilePutText only for a change.
 * ProfileWriteBatch puts a run of writes between HoldWrites and ReleaseWrites.
 */
#include "platform/profile.h"

#include "platform/ini_file.h"
#include "platform/text_to_number.h"

#include <string>

namespace platform {
namespace {

// Flag texts are read into a buffer of this size.
constexpr size_t FlagTextSize = 144;

platform::IniFile* g_profile = nullptr;

// The prefix must be given in capitals, for only the text's letters a to z are raised: "on,2"
// matches "ON", but a prefix "on" would match nothing.
bool BeginsWithIgnoringCase(std::string_view text, std::string_view upperPrefix) {
    if (text.size() < upperPrefix.size()) {
        return false;
    }
    for (size_t i = 0; i < upperPrefix.size(); ++i) {
        char c = text[i];
        char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (upper != upperPrefix[i]) {
            return false;
        }
    }
    return true;
}

std::string FlagText(std::string_view section, std::string_view key) {
    return ProfileGetText(section, key, "", FlagTextSize);
}

} // namespace

void AttachProfile(platform::IniFile* file) {
    g_profile = file;
}

std::string ProfileGetText(std::string_view section, std::string_view key,
                           std::string_view defaultText, size_t bufferSize) {
    std::optional<std::string> stored;
    if (g_profile != nullptr) {
        stored = g_profile->Find(section, key);
    }
    // The view points into stored or into the caller's default, so stored has to live until
    // FitToBuffer has made its result.
    std::string_view text = stored ? std::string_view(*stored) : defaultText;
    return platform::FitToBuffer(text, bufferSize);
}

bool ProfilePutText(std::string_view section, std::string_view key, std::string_view text) {
    return g_profile != nullptr && g_profile->Set(section, key, text);
}

bool ProfileDeleteSection(std::string_view section) {
    return g_profile != nullptr && g_profile->RemoveSection(section);
}

int ProfileGetInt(std::string_view section, std::string_view key, int defaultValue) {
    std::optional<std::string> stored;
    if (g_profile != nullptr) {
        stored = g_profile->Find(section, key);
    }
    if (!stored || stored->empty()) {
        return defaultValue;
    }
    return TextToInt(*stored);
}

bool ProfilePutInt(std::string_view section, std::string_view key, int value) {
    return ProfilePutText(section, key, std::to_string(value));
}

int16_t ProfileGetOnOff(int16_t& flag, std::string_view section, std::string_view key) {
    flag = BeginsWithIgnoringCase(FlagText(section, key), "ON") ? 1 : 0;
    return flag;
}

int16_t ProfileGetNotOff(int16_t& flag, std::string_view section, std::string_view key) {
    flag = BeginsWithIgnoringCase(FlagText(section, key), "OFF") ? 0 : 1;
    return flag;
}

int16_t ProfileGetOnOffToMenu(platform::MenuCheckState& menu, int itemId, std::string_view section,
                              std::string_view key) {
    int16_t flag = 0;
    menu.SetItemChecked(itemId, ProfileGetOnOff(flag, section, key) != 0);
    return flag;
}

int16_t ProfileGetNotOffToMenu(platform::MenuCheckState& menu, int itemId, std::string_view section,
                               std::string_view key) {
    int16_t flag = 0;
    menu.SetItemChecked(itemId, ProfileGetNotOff(flag, section, key) != 0);
    return flag;
}

bool ProfilePutOnOff(int16_t flag, std::string_view section, std::string_view key,
                     std::string_view suffix) {
    // Any non-zero flag counts as on: flag 2 with suffix ",3" stores "On,3", which the flag
    // readers still take as on.
    std::string text = flag != 0 ? "On" : "Off";
    text += suffix;
    return ProfilePutTextIfChanged(section, key, text);
}

bool ProfilePutMenuOnOff(const platform::MenuCheckState& menu, int itemId, std::string_view section,
                         std::string_view key, std::string_view suffix) {
    return ProfilePutOnOff(menu.IsItemChecked(itemId) ? 1 : 0, section, key, suffix);
}

// The whole stored text is compared, so a long stored text that merely begins like the new one
// is still replaced.
bool ProfilePutTextIfChanged(std::string_view section, std::string_view key,
                             std::string_view text) {
    // A missing key compares unequal even to an empty text, so an empty text is still written the
    // first time.
    if (g_profile != nullptr && g_profile->Find(section, key) == text) {
        return true;
    }
    return ProfilePutText(section, key, text);
}

std::string StripFileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The file is remembered here, so the release reaches the file that was held even if another
// profile is attached meanwhile; that file must outlive the batch.
ProfileWriteBatch::ProfileWriteBatch() : m_file(g_profile) {
    if (m_file != nullptr) {
        m_file->HoldWrites();
    }
}

ProfileWriteBatch::~ProfileWriteBatch() {
    Commit();
}

bool ProfileWriteBatch::Commit() {
    if (m_file == nullptr) {
        return false;
    }
    platform::IniFile* file = m_file;
    // Cleared before the release, so that the destructor after an explicit Commit does not release
    // a second time.
    m_file = nullptr;
    return file->ReleaseWrites();
}

} // namespace platform
