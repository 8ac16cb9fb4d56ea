#pragma once
// The recent-file list at the end of the File menu: the paths of the files last opened or saved,
// newest first, kept in the profile's section "Recent File List" under the keys "File1",
// "File2" ... as the framework of the original program kept them, so an existing profile keeps
// its list. [Condition] "MaxMRU" says how many are kept.

#include <string>
#include <vector>

namespace shell {

// The menu command of the first entry; entry i (0-based) is this plus i.
inline constexpr int FirstRecentFileCommand = 57616;
// The most entries the menu can carry.
inline constexpr int MostRecentFiles = 16;

// [Condition] "MaxMRU" (default 10), held to 0 .. MostRecentFiles; the value is written back, so
// that the key exists afterwards.
int LoadRecentFileCount();

class RecentFileList {
public:
    explicit RecentFileList(int capacity);

    // Reads the entries from the profile, skipping empty and repeated ones.
    void Load();
    // Writes the entries; a key beyond them that holds a path is emptied. False when the profile
    // could not be written.
    bool Save() const;

    // The path goes first; the same path further down leaves its place, and the oldest entry
    // falls out beyond the capacity.
    void Add(const std::string& path);
    void Remove(size_t index);

    const std::vector<std::string>& Entries() const { return m_entries; }
    int Capacity() const { return m_capacity; }

private:
    int m_capacity;
    std::vector<std::string> m_entries;
};

} // namespace shell
