#pragma once
// The settings (profile) texts as the drawing model reads and writes them. The shell's profile
// helpers implement it; the model never reaches the settings file itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace model {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or the default when the key is missing, cut to fit a buffer of bufferSize
    // bytes with its NUL.
    virtual std::string GetText(std::string_view section, std::string_view key,
                                std::string_view defaultText, size_t bufferSize) const = 0;
    // False when the text could not be stored.
    virtual bool PutText(std::string_view section, std::string_view key, std::string_view text) = 0;
};

} // namespace model
