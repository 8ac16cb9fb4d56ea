#pragma once
// Naming and creating the files of a PDF save: page work files in the per-user data folder and the
// temporary sibling of the output file. Names are unique and files are created exclusively, so a
// file or link that someone else placed under a name is never opened, truncated or followed.

#include <string>
#include <string_view>

namespace print {

// Creates the folder and any missing parents (mode 0700 for the new ones); true when it exists.
bool EnsureFolder(const std::string& folder);

// An open, newly created file and its path.
struct CreatedFile {
    int fd = -1;
    std::string path;
};

// Creates "<folder>/<prefix><six random characters><suffix>" with O_EXCL, retrying other names
// while a name is taken. fd is -1 when no file could be created.
CreatedFile CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix, int mode);

// The folder part of a path ("." when it has none) and the name after the last "/".
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// Removes the file when the path is not empty and clears the path.
void RemoveWorkFile(std::string& path);

} // namespace print
