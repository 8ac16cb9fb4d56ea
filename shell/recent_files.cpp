/*
 * Keeps a short list of paths without duplicates, newest first, and moves it to and from numbered
 * profile keys. Add and Remove change only the list in memory; Save has to be called for the
 * profile to follow.
 */
#include "shell/recent_files.h"

#include <algorithm>
#include <string_view>

#include "platform/profile.h"

namespace shell {

namespace {

constexpr std::string_view RecentSection = "Recent File List";
constexpr int DefaultRecentFileCount = 10;
// Room for a whole path of the system.
constexpr size_t PathBufferBytes = 4096;

std::string EntryKey(int index) {
    // Keys count from 1, so index 0 is "File1".
    return "File" + std::to_string(index + 1);
}

} // namespace

int LoadRecentFileCount() {
    const int count = std::clamp(
        platform::ProfileGetInt("Condition", "MaxMRU", DefaultRecentFileCount), 0, MostRecentFiles);
    platform::ProfilePutInt("Condition", "MaxMRU", count);
    return count;
}

RecentFileList::RecentFileList(int capacity)
    : m_capacity(std::clamp(capacity, 0, MostRecentFiles)) {}

void RecentFileList::Load() {
    m_entries.clear();
    for (int i = 0; i < m_capacity; ++i) {
        std::string path =
            platform::ProfileGetText(RecentSection, EntryKey(i), {}, PathBufferBytes);
        if (!path.empty() &&
            std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end()) {
            m_entries.push_back(std::move(path));
        }
    }
}

bool RecentFileList::Save() const {
    bool saved = true;
    // Runs over the largest possible list, not the capacity, so keys left from a longer list are
    // emptied too. Keys already empty are skipped.
    for (int i = 0; i < MostRecentFiles; ++i) {
        const auto index = static_cast<size_t>(i);
        if (index >= m_entries.size() &&
            platform::ProfileGetText(RecentSection, EntryKey(i), {}, PathBufferBytes).empty()) {
            continue;
        }
        const std::string text = index < m_entries.size() ? m_entries[index] : std::string();
        // The write stands before the && so that one failure does not stop the remaining writes.
        saved = platform::ProfilePutTextIfChanged(RecentSection, EntryKey(i), text) && saved;
    }
    return saved;
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty() || m_capacity == 0) {
        return;
    }
    // Removing the path first moves a known file to the front without pushing out another entry.
    std::erase(m_entries, path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > static_cast<size_t>(m_capacity)) {
        m_entries.resize(static_cast<size_t>(m_capacity));
    }
}

void RecentFileList::Remove(size_t index) {
    if (index < m_entries.size()) {
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

} // namespace shell
