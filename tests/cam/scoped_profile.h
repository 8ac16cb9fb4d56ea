/*
 * Gives a test an empty profile of its own, which the test and the code it calls share through the
 * platform's profile functions. If the folder cannot be made nothing is attached, so check Ready
 * before using the profile or File.
 */
#pragma once
// A settings file in a fresh temporary folder, attached as the profile for the life of the object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "platform/profile.h"

namespace cam {

class ScopedProfile {
public:
    ScopedProfile() {
        std::string folder = ::testing::TempDir() + "cam_profile_XXXXXX";
        if (mkdtemp(folder.data()) != nullptr) {
            m_folder = folder;
            m_file.emplace(m_folder / "corvex.ini");
            m_file->Load();
            platform::AttachProfile(&*m_file);
        }
    }
    ~ScopedProfile() {
        // Detached first, since m_file is destroyed only after this body has run.
        platform::AttachProfile(nullptr);
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder);
        }
    }
    ScopedProfile(const ScopedProfile&) = delete;
    ScopedProfile& operator=(const ScopedProfile&) = delete;

    bool Ready() const { return m_file.has_value(); }
    platform::IniFile& File() { return *m_file; }

private:
    std::filesystem::path m_folder;
    std::optional<platform::IniFile> m_file;
};

} // namespace cam
