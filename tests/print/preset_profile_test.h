#pragma once
// A fixture over a settings file of its own, with the keys of the print presets at hand.

#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "tests/platform/profile_test_fixture.h"

namespace print {

class PresetProfileTest : public platform::AttachedProfileTest {
protected:
    // Preset is the number of the section, 1 to 5.
    std::optional<std::string> Stored(int preset, const char* key) const {
        return m_file->Find("PrintPreset" + std::to_string(preset), key);
    }
    void Store(int preset, const char* key, const char* text) {
        ASSERT_TRUE(m_file->Set("PrintPreset" + std::to_string(preset), key, text));
    }
};

} // namespace print
