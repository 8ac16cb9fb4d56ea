/*
 * Makes the folder for a PDF save's work files and removes those files again. Removal by WorkFile
 * checks the held descriptor against the name first, then shares the plain path overload.
 */
#include "print/work_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_replacement.h"

namespace print {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool EnsureFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    if (IsFolder(folder)) {
        return true;
    }
    // The search starts at 1 so that a leading slash yields no empty part: "/a/b" makes "/a", then
    // "/a/b".
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    // EEXIST also comes back for a plain file of that name, so only this check proves a folder.
    return IsFolder(folder);
}

void RemoveAbandonedWorkFiles(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (platform::IsUniqueName(name, ContentWorkPrefix, WorkFileExtension) ||
            platform::IsUniqueName(name, ResourceWorkPrefix, WorkFileExtension)) {
            platform::RemoveAbandonedFile(it->path());
        }
    }
}

bool StillNamed(const WorkFile& file) {
    return file.held.Get() < 0 || platform::NamesOpenFile(file.path, file.held.Get());
}

void RemoveWorkFile(std::string& path) {
    if (!path.empty()) {
        ::unlink(path.c_str());
        path.clear();
    }
}

void RemoveWorkFile(WorkFile& file) {
    if (!StillNamed(file)) {
        // The name now leads to another file: clearing the path makes the call below skip the
        // unlink.
        file.path.clear();
    }
    RemoveWorkFile(file.path);
    // Let go last, so the lock outlives the name.
    file.held = platform::FileDescriptor();
}

} // namespace print
