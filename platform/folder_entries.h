#pragma once
// The names in a folder, for the work files a save looks for beside its target.

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// Calls visit with the name of every entry of folder ("." and ".." too), read with the system's
// calls, which report a lack of memory by their result rather than by an exception; nothing when
// the folder cannot be read.
void ForEachEntryName(const std::filesystem::path& folder,
                      const std::function<void(std::string_view name)>& visit);

} // namespace platform
