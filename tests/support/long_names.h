#pragma once
// File names of an exact length in bytes, up to the longest a folder takes, and the files a save
// left beside them: what the tests of saves under long names share.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace test_support {

// The byte counts of the long names tried: the longest name a folder takes (255) and those whose
// hidden work names are the first to pass it.
inline constexpr size_t LongNameBytes[] = {200, 243, 246, 250, 255};

// A name of exactly bytes bytes ending in extension: Japanese characters (three bytes each in
// UTF-8) or Latin letters, filled up with digits.
inline std::string LongName(size_t bytes, bool japanese, std::string_view extension) {
    const std::string_view unit = japanese ? "図" : "p";
    std::string name;
    while (name.size() + unit.size() + extension.size() <= bytes) {
        name += unit;
    }
    while (name.size() + extension.size() < bytes) {
        name += '7';
    }
    return name + std::string(extension);
}

// Gives the hidden files of folder the age of files a program killed in an earlier run left, so
// that the clean-up of abandoned work files takes them.
inline void AgeHiddenFiles(const std::filesystem::path& folder) {
    const timespec hourAgo = {std::time(nullptr) - 3600, 0};
    const timespec times[2] = {hourAgo, hourAgo};
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with('.')) {
            utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
}

// The names in folder.
inline std::set<std::string> NameSet(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace test_support
