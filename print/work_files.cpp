#include "print/work_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return IsFolder(folder);
}

void RemoveWorkFile(std::string& path) {
    if (!path.empty()) {
        ::unlink(path.c_str());
        path.clear();
    }
}

} // namespace print
