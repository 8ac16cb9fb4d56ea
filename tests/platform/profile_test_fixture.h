#pragma once
// A fixture whose tests read and write the profile through a fresh settings file of their own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "platform/profile.h"

namespace platform {

class AttachedProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "profile_XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        m_file.emplace(m_folder / "corvex.ini");
        m_file->Load();
        AttachProfile(&*m_file);
    }
    void TearDown() override {
        AttachProfile(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::optional<platform::IniFile> m_file;
};

} // namespace platform
