/*
 * Sets permissions and access lists through libacl and reports what the file system made of them.
 * New-file probes create a real file, read it back with AccessOf and remove it, so umask and
 * default lists act as they would on any other file. The umask belongs to the whole process, so a
 * ScopedUmask must be alive while a probe runs to affect it. Most failures come back as values:
 * false, nullopt or a word in the record's list.
 */
#include "tests/support/access_lists.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace test_support {
namespace {

// libacl hands out both lists and their texts as memory for acl_free, so one deleter serves both.
struct ListRelease {
    void operator()(void* object) const { acl_free(object); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, ListRelease>;

// The list of text given to path as type; false where the file system holds none.
bool SetList(const std::filesystem::path& path, acl_type_t type, const std::string& text) {
    const AccessList list(acl_from_text(text.c_str()));
    // Text that does not parse gives a null list and so false as well.
    return list && acl_set_file(path.c_str(), type, list.get()) == 0;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const FileAccessRecord& access) {
    return out << access.owner << ":" << access.group << " " << std::oct << access.mode << std::dec
               << " [" << access.list << "]";
}

FileAccessRecord AccessOf(const std::filesystem::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return {0, 0, 0, "missing"};
    }
    // The mask drops the file type: 0100644 becomes 0644.
    FileAccessRecord access{info.st_uid, info.st_gid, info.st_mode & 07777, {}};
    const AccessList list(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    mode_t equivalent = 0;
    // The result is 1 only when the list says more than the mode bits can; otherwise the record's
    // list stays empty.
    if (list && acl_equiv_mode(list.get(), &equivalent) == 1) {
        const std::unique_ptr<char, ListRelease> text(
            acl_to_any_text(list.get(), nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS));
        access.list = text ? text.get() : "unreadable";
    }
    return access;
}

FileAccessRecord NewFileAccessIn(const std::filesystem::path& folder) {
    return MadeFileAccessIn(folder, 0666);
}

FileAccessRecord MadeFileAccessIn(const std::filesystem::path& folder, mode_t mode,
                                  bool keepMode) {
    const std::filesystem::path probe = folder / ".touched";
    // O_EXCL refuses an existing file, whose old permissions would falsify the answer. Without a
    // default list, 0666 under umask 022 becomes 0644.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return {0, 0, 0, "not made"};
    }
    if (keepMode) {
        // fchmod ignores the umask. A refusal is no error here, since the record shows the mode
        // that resulted.
        [[maybe_unused]] const int kept = fchmod(fd, mode);
    }
    close(fd);
    FileAccessRecord access = AccessOf(probe);
    unlink(probe.c_str());
    return access;
}

bool SetDefaultList(const std::filesystem::path& folder, const std::string& text) {
    return SetList(folder, ACL_TYPE_DEFAULT, text);
}

bool SetAccessList(const std::filesystem::path& file, const std::string& text) {
    return SetList(file, ACL_TYPE_ACCESS, text);
}

CaseFolder::CaseFolder(const std::filesystem::path& path, const FolderKind& kind) : m_path(path) {
    std::filesystem::create_directories(path);
    // Other users' reads need the folder searchable; on a file system without modes it is
    // searchable or not as it stands.
    chmod(path.c_str(), 0755);
    m_made = kind.list == nullptr || SetDefaultList(path, kind.list);
}

ScopedUmask::ScopedUmask(mode_t mask) : m_kept(umask(mask)) {}

ScopedUmask::~ScopedUmask() {
    umask(m_kept);
}

std::optional<bool> ReadsAs(const std::filesystem::path& path, uid_t uid, gid_t gid) {
    if (geteuid() != 0) {
        return std::nullopt;
    }
    // Opened before the fork with the parent's rights, so the child needs no access to the folders
    // above.
    const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        // The user id goes last: once root is given up, the groups can no longer be changed.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
            _exit(2);
        }
        const int fd = openat(folder, path.filename().c_str(), O_RDONLY | O_CLOEXEC);
        _exit(fd >= 0 ? 0 : 1);
    }
    close(folder);
    int status = 0;
    // Only exits 0 and 1 answer the question; 2 means the child could not change its user.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) > 1) {
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
}

bool OpensForReadingAndWriting(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

std::string OctalMode(mode_t mode) {
    // The masked mode has at most four digits, as in "7777", plus the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
    return text;
}

uid_t NobodyUid() {
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

} // namespace test_support
