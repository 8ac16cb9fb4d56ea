/*
 * Turns environment variables, the account entry and the program's own path into a set of folders,
 * creates the per-user ones, and finds files in them by name. ResolveAppFolders creates nothing;
 * CreateUserFolders makes the folders that its result names. Every lookup ends in
 * FindFileIgnoringCase, tried on the user's folders before the installed ones, so the first folder
 * with a match decides. No state is kept between calls except in the AppFolders value the caller
 * holds.
 */
#include "platform/app_folders.h"
#include "platform/ascii_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// An unset, empty or relative HOME falls through to the account entry, and a missing entry to the
// root folder.
fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? fs::path(account->pw_dir)
                                                            : fs::path("/");
}

fs::path XdgFolder(const char* variable, const char* defaultUnderHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return HomeFolder() / defaultUnderHome;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal takes no end for b and would read past a shorter
    // one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLowerAscii(x) == ToLowerAscii(y);
           });
}

// Keeps a lookup inside its folder: joining an absolute name to a path would replace the folder,
// and ".." would leave it.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A program run from a build tree finds the data generated there: the build folder is the
// nearest one above it that holds a CMake cache. An installed program has none.
fs::path BuildShareFolder(const fs::path& programPath) {
    std::error_code error;
    fs::path folder = programPath;
    // The root is its own parent, which ends the climb. For /work/build/bin/corvex the cache is
    // looked for in /work/build/bin, then /work/build, and so on upwards.
    while (folder.has_parent_path() && folder != folder.parent_path()) {
        folder = folder.parent_path();
        if (fs::exists(folder / "CMakeCache.txt", error)) {
            return folder / "share" / SuiteFolderName;
        }
    }
    return {};
}

} // namespace

AppFolders ResolveAppFolders(const ProgramIdentity& program, const fs::path& programPath) {
    AppFolders folders;
    // The first parent step drops the file name, the second the bin folder: /usr/bin/corvex gives
    // /usr/share/corvex.
    folders.shareFolder = programPath.parent_path().parent_path() / "share" / SuiteFolderName;
    folders.buildShareFolder = BuildShareFolder(programPath);
    folders.userFolder = XdgFolder("XDG_DATA_HOME", ".local/share") / SuiteFolderName;
    folders.autoSaveFolder =
        XdgFolder("XDG_STATE_HOME", ".local/state") / SuiteFolderName / program.name / "autosave";
    folders.configFolder = XdgFolder("XDG_CONFIG_HOME", ".config") / ProfileFolderName;
    folders.settingsFile = folders.configFolder / program.settingsFileName;
    return folders;
}

fs::path RunningProgramPath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

bool CreateUserFolders(const AppFolders& folders) {
    std::error_code error;
    fs::create_directories(folders.userFolder, error);
    if (error || !fs::is_directory(folders.userFolder, error)) {
        return false;
    }
    // Only the parents are made here, with default modes; the last folder is left to
    // EnsurePrivateFolder so that it has mode 0700 from the start. A parent that could not be made
    // shows up there as a failed mkdir.
    fs::create_directories(folders.configFolder.parent_path(), error);
    fs::create_directories(folders.autoSaveFolder.parent_path(), error);
    return EnsurePrivateFolder(folders.configFolder) && EnsurePrivateFolder(folders.autoSaveFolder);
}

bool EnsurePrivateFolder(const fs::path& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a directory fails the S_ISDIR test.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    // The mask includes the set-id and sticky bits, so 02700 is reset just as 0750 is.
    return (info.st_mode & 07777) == 0700 || chmod(folder.c_str(), 0700) == 0;
}

fs::path ResolveDataFolder(const AppFolders& folders, std::string_view fontDirectorySetting) {
    if (!fontDirectorySetting.empty() && fontDirectorySetting.front() == '/') {
        return fs::path(fontDirectorySetting);
    }
    return folders.userFolder;
}

std::optional<fs::path> FindFileIgnoringCase(const fs::path& folder, std::string_view name) {
    if (!IsPlainName(name)) {
        return std::nullopt;
    }
    std::error_code error;
    fs::path exact = folder / name;
    if (fs::exists(exact, error)) {
        return exact;
    }
    std::optional<fs::path> best;
    // A folder that cannot be opened gives no match; an error midway ends the scan and keeps the
    // best entry so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        // Directory order is arbitrary, so the smallest name is kept: for "font.dat", "FONT.DAT"
        // wins over "Font.dat".
        if (EqualIgnoringAsciiCase(entry, name) && (!best || entry < best->filename().string())) {
            best = it->path();
        }
    }
    return best;
}

std::optional<fs::path> FindShareFile(const AppFolders& folders, std::string_view name) {
    if (std::optional<fs::path> found = FindFileIgnoringCase(folders.userFolder, name)) {
        return found;
    }
    if (std::optional<fs::path> found = FindFileIgnoringCase(folders.shareFolder, name)) {
        return found;
    }
    // An empty folder joined with the name would be looked up in the working directory.
    if (folders.buildShareFolder.empty()) {
        return std::nullopt;
    }
    return FindFileIgnoringCase(folders.buildShareFolder, name);
}

std::optional<fs::path> FindDataFile(const AppFolders& folders, const fs::path& dataFolder,
                                     std::string_view name) {
    if (std::optional<fs::path> found = FindFileIgnoringCase(dataFolder, name)) {
        return found;
    }
    return FindShareFile(folders, name);
}

} // namespace platform
