/*
 * Walks a folder with opendir and readdir and hands each entry's name to the callback; the
 * unique_ptr closes the listing even if visit throws.
 */
#include "platform/folder_entries.h"

#include <dirent.h>
#include <memory>

namespace platform {

void ForEachEntryName(const std::filesystem::path& folder,
                      const std::function<void(std::string_view name)>& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        visit(entry->d_name);
    }
}

} // namespace platform
