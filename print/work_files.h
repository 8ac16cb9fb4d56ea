#pragma once
// The folders and paths of a PDF save: page work files in the per-user data folder and the
// temporary sibling of the output file (both made with platform::CreateUniqueFile).

#include <string>
#include <string_view>

namespace print {

// Creates the folder and any missing parents (mode 0700 for the new ones); true when it exists.
bool EnsureFolder(const std::string& folder);

// The name prefixes of the page work files.
inline constexpr std::string_view ContentWorkPrefix = "CONTENT-";
inline constexpr std::string_view ResourceWorkPrefix = "RESOUCE-";

// Removes the page work files that saves killed mid-way left in the folder (see
// platform::RemoveAbandonedFile); those of saves under way are kept.
void RemoveAbandonedWorkFiles(const std::string& folder);

// Removes the file when the path is not empty and clears the path.
void RemoveWorkFile(std::string& path);

} // namespace print
