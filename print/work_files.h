#pragma once
// The folders and paths of a PDF save: page work files in the per-user data folder and the
// temporary sibling of the output file (both made with platform::CreateUniqueFile).

#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace print {

// Creates the folder and any missing parents (mode 0700 for the new ones); true when it exists.
bool EnsureFolder(const std::string& folder);

// The name prefixes and the extension of the page work files: a prefix, random characters and
// the extension (platform::IsUniqueName).
inline constexpr std::string_view ContentWorkPrefix = "CONTENT-";
inline constexpr std::string_view ResourceWorkPrefix = "RESOUCE-";
inline constexpr std::string_view WorkFileExtension = ".DAT";

// A page work file of a save: its path, and once it is no longer written its descriptor, held
// open until the file is removed. The lock a work file gets at its creation goes with that
// descriptor, so no other save's clean-up takes the file for a killed save's while its page
// waits to be copied into the PDF.
struct WorkFile {
    std::string path;
    platform::FileDescriptor held;
};

// Removes the page work files that saves killed mid-way left in the folder (see
// platform::RemoveAbandonedFile): only names of the exact form the writer makes; those of saves
// under way are kept.
void RemoveAbandonedWorkFiles(const std::string& folder);

// Whether the work file's name still leads to the file held (true for one not yet held).
bool StillNamed(const WorkFile& file);

// Removes the file when the path is not empty and clears the path: a file held is removed only
// while its name still leads to it, and then let go.
void RemoveWorkFile(std::string& path);
void RemoveWorkFile(WorkFile& file);

} // namespace print
