#pragma once
// Work run as a user without the administrator's rights, so that permissions count: the test
// programs run as root, and a forked child takes the user's ids before it works.

#include <grp.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The user nobody: no file of the tests is theirs unless a test gives it to them.
inline constexpr uid_t UnprivilegedUser = 65534;

// A folder of the test's under /tmp that every user may enter (the test's own folders are private),
// removed with everything in it at the end.
class FolderForUsers {
public:
    FolderForUsers() {
        std::string folder = "/tmp/corvex_users_XXXXXX";
        if (mkdtemp(folder.data()) != nullptr && chmod(folder.c_str(), 0755) == 0) {
            m_path = folder;
        }
    }
    ~FolderForUsers() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FolderForUsers(const FolderForUsers&) = delete;
    FolderForUsers& operator=(const FolderForUsers&) = delete;

    // Empty when it could not be made.
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Takes the ids of user, its group of the same number and groups as its only other groups, so
// that what the process makes and may touch is that user's; where the test runs as an ordinary
// user, the ids stay as they are. False when they could not be taken.
inline bool BecomeUser(uid_t user, std::initializer_list<gid_t> groups = {}) {
    if (geteuid() != 0) {
        return true;
    }
    const std::vector<gid_t> others(groups);
    return setgroups(others.size(), others.data()) == 0 && setresgid(user, user, user) == 0 &&
           setresuid(user, user, user) == 0;
}

// The owner a volume that gives every file one owner shows for the files of the tests' volumes:
// neither the test's user nor UnprivilegedUser.
inline constexpr uid_t VolumeOwner = 54322;

// Takes user's effective id, the one that says whose the process is, and owner's real and file
// system ids, so that every file the process makes is owner's and not user's, and the kernel's
// checks (access() among them) let the process do what it lets owner do: as on a FAT or exFAT
// volume mounted for every user with owner as the owner of all its files, which lets everyone
// write them. No other groups. Only the administrator may; false where the ids could not be
// taken.
inline bool BecomeUserOnVolumeOf(uid_t user, uid_t owner) {
    if (geteuid() != 0 || setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
        setresuid(owner, user, owner) != 0) {
        return false;
    }
    setfsuid(owner);
    // An id no user has changes nothing and tells the one in force.
    return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == owner;
}

// Runs work in a child as user (its group of the same number and groups as its other groups;
// where the test runs as an ordinary user, as that user) and hands back the text work returned;
// nullopt when the child could not take the user's ids or did not end by itself.
inline std::optional<std::string> TextAsUser(uid_t user, const std::function<std::string()>& work,
                                             std::initializer_list<gid_t> groups = {}) {
    std::array<int, 2> channel{};
    if (pipe(channel.data()) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (!BecomeUser(user, groups)) {
            _exit(1);
        }
        const std::string text = work();
        _exit(write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size())
                  ? 0
                  : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    const bool ended = child > 0 && waitpid(child, &status, 0) == child;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional(text)
                                                                 : std::nullopt;
}

} // namespace test_support
