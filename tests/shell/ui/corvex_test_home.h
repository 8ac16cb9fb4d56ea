#pragma once
// A home of its own for each application test: the settings, data and state folders and the
// instance lock in a fresh temporary folder, with the generated data of this build standing in
// for an installed share folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/app_folders.h"
#include "shell/ui/corvex_application.h"
#include "tests/support/test_paths.h"

namespace shell::testing {

// A fresh folder named after prefix, set as the XDG homes of this process; empty when it could not
// be made.
inline std::filesystem::path MakeCorvexHome(const std::string& prefix) {
    std::string root = ::testing::TempDir() + prefix + "XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        return {};
    }
    const std::filesystem::path home = root;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        setenv(variable, (home / variable).c_str(), 1);
    }
    return home;
}

// The options of a corvex run in home, without message boxes.
inline ApplicationOptions CorvexHomeOptions(const std::filesystem::path& home) {
    ApplicationOptions options;
    options.folders =
        platform::ResolveAppFolders(platform::CorvexProgram, home / "usr" / "bin" / "corvex");
    options.folders.buildShareFolder =
        std::filesystem::path(test_support::BinaryFolder()) / "share" / "corvex";
    options.lockFile = home / "instance.lock";
    options.showMessageBoxes = false;
    return options;
}

} // namespace shell::testing
