#include "platform/lock_list.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"

namespace platform {
namespace {

// The most of a file of /proc (the machine's list of locks, a process's status) that is read.
constexpr size_t MaxProcFileBytes = 16 << 20;

// The inode numbers the kernel gives its first PID and user namespaces, the same on every machine.
constexpr ino_t FirstPidNamespace = 0xEFFFFFFC;
constexpr ino_t FirstUserNamespace = 0xEFFFFFFD;

bool IsNamespace(const char* link, ino_t inode) {
    struct stat ns {};
    return stat(link, &ns) == 0 && ns.st_ino == inode;
}

// The words of line, split at spaces and tabs.
std::vector<std::string_view> WordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

template <typename Number> bool ParseWhole(std::string_view text, Number& number, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Calls visit with each line of the small file at path (/proc's); false where the file cannot be
// read.
template <typename Visit> bool ForEachLine(const std::filesystem::path& path, Visit visit) {
    const FileReadResult file = ReadSmallFile(path, MaxProcFileBytes);
    if (file.status != FileReadStatus::Ok) {
        return false;
    }
    const std::string_view bytes = file.bytes;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        visit(bytes.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// Whether the list's "MAJOR:MINOR:INODE" (major and minor in hexadecimal) names file.
bool ListedAs(std::string_view listed, const struct stat& file) {
    const size_t first = listed.find(':');
    const size_t second = listed.find(':', first + 1);
    unsigned major = 0;
    unsigned minor = 0;
    ino_t inode = 0;
    return second != std::string_view::npos && ParseWhole(listed.substr(0, first), major, 16) &&
           ParseWhole(listed.substr(first + 1, second - first - 1), minor, 16) &&
           ParseWhole(listed.substr(second + 1), inode) && major == major(file.st_dev) &&
           minor == minor(file.st_dev) && inode == file.st_ino;
}

} // namespace

bool ListShowsEveryLock() {
    return IsNamespace("/proc/self/ns/pid", FirstPidNamespace);
}

bool ProcessIdsAreTheMachines() {
    return IsNamespace("/proc/self/ns/user", FirstUserNamespace);
}

std::optional<std::vector<pid_t>> LockTakersOf(const struct stat& file, const struct stat& own) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:01:5678 0 EOF"; one waiting: "1: -> FLOCK ...". Only the
    // lines that hold one of the two inodes are taken apart: the list may have many thousands.
    const std::string inode = ":" + std::to_string(file.st_ino) + " ";
    const std::string ownInode = ":" + std::to_string(own.st_ino) + " ";
    const pid_t self = getpid();
    std::vector<pid_t> takers;
    bool ownShown = false;
    const bool read = ForEachLine("/proc/locks", [&](std::string_view line) {
        if (line.find(inode) == std::string_view::npos &&
            line.find(ownInode) == std::string_view::npos) {
            return;
        }
        const std::vector<std::string_view> words = WordsOf(line);
        if (words.size() < 6 || words[1] == "->") {
            return;
        }
        pid_t pid = 0;
        const bool known = ParseWhole(words[4], pid) && pid > 0;
        if (ListedAs(words[5], file)) {
            takers.push_back(known ? pid : 0);
        }
        ownShown = ownShown || (known && pid == self && ListedAs(words[5], own));
    });
    return read && ownShown ? std::optional(takers) : std::nullopt;
}

std::optional<FileUser> IdsOf(pid_t pid) {
    // "Uid:" and "Gid:" give the real, effective, saved and file system ids, the last counting.
    std::optional<uid_t> uid;
    std::optional<gid_t> gid;
    FileUser user;
    const auto take = [&](std::string_view line) {
        const std::vector<std::string_view> words = WordsOf(line);
        if (words.empty()) {
            return;
        }
        std::vector<long> ids(words.size() - 1);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (!ParseWhole(words[i + 1], ids[i])) {
                return;
            }
        }
        if ((words[0] == "Uid:" || words[0] == "Gid:") && ids.size() == 4) {
            (words[0] == "Uid:" ? uid : gid) = static_cast<uid_t>(ids.back());
        } else if (words[0] == "Groups:") {
            user.groups.assign(ids.begin(), ids.end());
        }
    };
    if (pid <= 0 || !ForEachLine("/proc/" + std::to_string(pid) + "/status", take) || !uid ||
        !gid) {
        return std::nullopt;
    }
    user.uid = *uid;
    user.gid = *gid;
    return user;
}

} // namespace platform
