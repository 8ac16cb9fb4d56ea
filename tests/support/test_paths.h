#pragma once
// The folders and files tests read and write. No path of the clone is compiled into a test, so a
// clone in another folder compiles the same objects: a test program finds its build folder above
// itself, and the source folder and the build's settings in that folder's CMake cache.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

// The build folder: the nearest folder above the running program that holds a CMake cache.
inline std::string BinaryFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error);
    while (!error && folder.has_parent_path() && folder != folder.parent_path()) {
        folder = folder.parent_path();
        if (std::filesystem::exists(folder / "CMakeCache.txt", error)) {
            return folder.string();
        }
    }
    return "";
}

// The value of a cache entry of the build ("CMAKE_HOME_DIRECTORY", "CORVEX_HERSHEY_FONTS");
// empty when the cache has none.
inline std::string CacheValue(std::string_view name) {
    std::ifstream cache(std::filesystem::path(BinaryFolder()) / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);) {
        const size_t colon = line.find(':');
        const size_t equals = line.find('=', colon);
        if (colon == name.size() && line.starts_with(name) && equals != std::string::npos) {
            return line.substr(equals + 1);
        }
    }
    return "";
}

// The source tree.
inline std::string SourceFolder() {
    return CacheValue("CMAKE_HOME_DIRECTORY");
}

// tests/data of the source tree.
inline std::string TestDataFolder() {
    return SourceFolder() + "/tests/data";
}

} // namespace test_support
