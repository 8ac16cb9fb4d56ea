/*
 * Connects the default fonts to the settings registry, with the platform profile as their storage.
 * Registration itself loads nothing directly; it hands over a load and a save handler per font
 * slot, and these create their own text store when they run.
 */
#include "engine/settings/model_settings.h"

#include "engine/model/default_fonts.h"
#include "engine/settings/settings_registry.h"
#include "platform/profile.h"

namespace settings {

std::string ProfileTextStore::GetText(std::string_view section, std::string_view key,
                                      std::string_view defaultText, size_t bufferSize) const {
    return platform::ProfileGetText(section, key, defaultText, bufferSize);
}

bool ProfileTextStore::PutText(std::string_view section, std::string_view key,
                               std::string_view text) {
    return platform::ProfilePutText(section, key, text);
}

void RegisterDefaultFontSettings(SettingsRegistry& registry) {
    constexpr std::pair<SettingsModule, model::DefaultFontKind> Slots[] = {
        {SettingsModule::DefaultFont, model::DefaultFontKind::Font},
        {SettingsModule::DefaultSFont, model::DefaultFontKind::SFont},
        {SettingsModule::DefaultFont2, model::DefaultFontKind::Font2},
    };
    for (const auto& [module, kind] : Slots) {
        // The kind is captured by value, so the handlers don't depend on the loop variable.
        registry.Register(
            module, [kind] { model::LoadDefaultFont(kind, ProfileTextStore()); },
            [kind] {
                // PutText is not const, so saving uses a named, modifiable store.
                ProfileTextStore store;
                model::SaveDefaultFont(kind, store);
            });
    }
}

} // namespace settings
