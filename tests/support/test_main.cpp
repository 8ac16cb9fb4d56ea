// ctest runs every test as its own process, many at once: each process gets a private temporary
// folder (TMPDIR, gtest's TEST_TMPDIR, the runtime folder of the one-instance lock and the state
// folder, where auto-saves go), so tests that write fixed file names or start the program never
// race.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
    const char* folder = mkdtemp(pattern.data());
    if (folder != nullptr) {
        setenv("TMPDIR", folder, 1);
        setenv("TEST_TMPDIR", (std::string(folder) + "/").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        setenv("XDG_STATE_HOME", (std::string(folder) + "/state").c_str(), 1);
    }
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (folder != nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return result;
}
