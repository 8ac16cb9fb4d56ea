#pragma once
// The drawing model's settings in the profile: the store through which the model reads and writes
// them (model::SettingsStore), and the slots of the three default text fonts in the order of
// start-up and shut-down.

#include "engine/model/settings_store.h"

namespace settings {

class SettingsRegistry;

class ProfileTextStore final : public model::SettingsStore {
public:
    std::string GetText(std::string_view section, std::string_view key,
                        std::string_view defaultText, size_t bufferSize) const override;
    bool PutText(std::string_view section, std::string_view key, std::string_view text) override;
};

// "DefaultFont", "DefaultSFont" and "DefaultFont2" of section "Condition", each loaded at start-up
// and saved at shut-down in its own slot.
void RegisterDefaultFontSettings(SettingsRegistry& registry);

} // namespace settings
