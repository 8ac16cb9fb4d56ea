#include "print/work_files.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace print {
namespace {

constexpr int NameAttempts = 100;

std::string RandomName() {
    static constexpr std::string_view Letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, Letters.size() - 1);
    std::string name(6, ' ');
    for (char& c : name) {
        c = Letters[pick(generator)];
    }
    return name;
}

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

CreatedFile CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix, int mode) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string path = folder + "/";
        path.append(prefix).append(RandomName()).append(suffix);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            return {fd, path};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

std::string FolderOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RemoveWorkFile(std::string& path) {
    if (!path.empty()) {
        ::unlink(path.c_str());
        path.clear();
    }
}

} // namespace print
