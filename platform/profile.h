#pragma once
// The thin helpers through which every module reads and writes the application profile: one
// settings file per program, attached at start-up. Texts are bytes (Shift-JIS passes through);
// flags are stored as "On" and "Off" and read in one of two ways:
// - an on-flag is on only when its text begins with "ON";
// - a not-off flag is on unless its text begins with "OFF";
// both without regard to case, so a missing key reads off as an on-flag and on as a not-off flag.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

namespace platform {

// The check marks of menu items, implemented by the user interface.
class MenuCheckState {
public:
    virtual ~MenuCheckState() = default;
    virtual void SetItemChecked(int itemId, bool checked) = 0;
    virtual bool IsItemChecked(int itemId) const = 0;
};

// Makes file the profile of every helper below (not owned; nullptr detaches). Without a profile
// the readers give their defaults and the writers fail.
void AttachProfile(platform::IniFile* file);

// The stored text, or the default when the key is missing, as a buffer of bufferSize bytes
// would receive it (cut to bufferSize - 1 bytes, never inside a double-byte character).
std::string ProfileGetText(std::string_view section, std::string_view key,
                           std::string_view defaultText, size_t bufferSize);
// False when the text could not be stored (a line break in it, or the file could not be written).
bool ProfilePutText(std::string_view section, std::string_view key, std::string_view text);
// The stored integer (its leading number, 0 when it has none), or the default when the key is
// missing or empty.
// Removes a whole section; false when the profile could not be written.
bool ProfileDeleteSection(std::string_view section);
int ProfileGetInt(std::string_view section, std::string_view key, int defaultValue);
bool ProfilePutInt(std::string_view section, std::string_view key, int value);

// Each stores 0 or 1 in flag and returns it.
int16_t ProfileGetOnOff(int16_t& flag, std::string_view section, std::string_view key);
int16_t ProfileGetNotOff(int16_t& flag, std::string_view section, std::string_view key);
// The same readings, also checking (on) or unchecking (off) the menu item.
int16_t ProfileGetOnOffToMenu(platform::MenuCheckState& menu, int itemId, std::string_view section,
                              std::string_view key);
int16_t ProfileGetNotOffToMenu(platform::MenuCheckState& menu, int itemId, std::string_view section,
                               std::string_view key);

// Writes "On" (flag non-zero) or "Off" followed by the suffix, only when the stored text differs
// from it exactly (case included). True when nothing had to be written or the write succeeded.
bool ProfilePutOnOff(int16_t flag, std::string_view section, std::string_view key,
                     std::string_view suffix = {});
bool ProfilePutMenuOnOff(const platform::MenuCheckState& menu, int itemId, std::string_view section,
                         std::string_view key, std::string_view suffix = {});

// Writes text only when the stored text differs from it.
bool ProfilePutTextIfChanged(std::string_view section, std::string_view key, std::string_view text);

// The folder part of a path: everything before its last "/", so that folder + "/" + name names
// a file beside it ("" for a file in the root folder and for a bare name).
std::string StripFileName(std::string_view path);

// Collects the writes of its lifetime into one write of the settings file; Commit reports it.
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

    bool Commit();

private:
    platform::IniFile* m_file;
};

} // namespace platform
