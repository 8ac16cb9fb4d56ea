#pragma once
// The modules that keep settings in the profile, and the fixed order in which start-up loads and
// shut-down saves them. Each module registers its loader and saver in its slot; a slot without
// one is skipped.

#include <array>
#include <cstddef>
#include <functional>

namespace settings {

enum class SettingsModule {
    SymbolFiles,       // symbol library file settings ([Directory] "SBLFile...")
    SymbolPaths,       // symbol library folders ([Directory] "SBLPath...")
    MouseZoom,         // shell
    ContextMenu,       // shell
    RecentCommands,    // recent-command slots
    UserCommands,      // user-command slots
    DirectKeys,        // direct keys (load only)
    Attributes,        // attribute settings
    DialogPlacement,   // dialog placement (load only)
    Search,            // shell: snap switches
    VectorDivision,    // [Vector] "Division"
    ArrowComments,     // arrow-comment presets
    DefaultFont,       // default text font
    DefaultSFont,      // default stroke-font text
    DefaultFont2,      // second default text font
    SearchBox,         // shell: "SearchBtnType" (load only)
    EasyInput,         // easy-input presets
    Directory,         // shell: [Directory] folders and the symbol savers (save only)
    ConditionDefaults, // shell: missing [Condition] switches, "FontSpace" (save only)
};

inline constexpr size_t SettingsModuleCount = 19;

inline constexpr std::array LoadAllOrder = {
    SettingsModule::SymbolFiles, SettingsModule::SymbolPaths,    SettingsModule::MouseZoom,
    SettingsModule::ContextMenu, SettingsModule::RecentCommands, SettingsModule::UserCommands,
    SettingsModule::DirectKeys,  SettingsModule::Attributes,     SettingsModule::DialogPlacement,
    SettingsModule::Search,      SettingsModule::VectorDivision, SettingsModule::ArrowComments,
    SettingsModule::DefaultFont, SettingsModule::DefaultSFont,   SettingsModule::DefaultFont2,
    SettingsModule::SearchBox,   SettingsModule::EasyInput,
};

// The symbol savers are not listed: the Directory saver calls them.
inline constexpr std::array SaveAllOrder = {
    SettingsModule::MouseZoom,         SettingsModule::ContextMenu, SettingsModule::RecentCommands,
    SettingsModule::UserCommands,      SettingsModule::Directory,   SettingsModule::Attributes,
    SettingsModule::ConditionDefaults, SettingsModule::Search,      SettingsModule::VectorDivision,
    SettingsModule::ArrowComments,     SettingsModule::DefaultFont, SettingsModule::DefaultSFont,
    SettingsModule::DefaultFont2,      SettingsModule::EasyInput,
};

class SettingsRegistry {
public:
    using Step = std::function<void()>;

    // Replaces what the slot held; an empty step leaves that direction out.
    void Register(SettingsModule module, Step load, Step save);

    void Load(SettingsModule module) const;
    void Save(SettingsModule module) const;

private:
    std::array<Step, SettingsModuleCount> m_loaders;
    std::array<Step, SettingsModuleCount> m_savers;
};

} // namespace settings
