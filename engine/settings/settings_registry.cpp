/*
 * Keeps one optional load step and one optional save step per settings module, indexed by the
 * enumerator's value.
 */
#include "engine/settings/settings_registry.h"

namespace settings {

// ConditionDefaults has to stay the last enumerator, because its value sizes the two arrays.
static_assert(static_cast<size_t>(SettingsModule::ConditionDefaults) + 1 == SettingsModuleCount);

void SettingsRegistry::Register(SettingsModule module, Step load, Step save) {
    m_loaders[static_cast<size_t>(module)] = std::move(load);
    m_savers[static_cast<size_t>(module)] = std::move(save);
}

void SettingsRegistry::Load(SettingsModule module) const {
    if (const Step& step = m_loaders[static_cast<size_t>(module)]) {
        step();
    }
}

void SettingsRegistry::Save(SettingsModule module) const {
    if (const Step& step = m_savers[static_cast<size_t>(module)]) {
        step();
    }
}

} // namespace settings
