#pragma once
// Where each program keeps what on Linux. The Windows program folder is read-only here, so its
// contents split up:
// - installed data (machine list, stroke font, help, layer icons): <prefix>/share/corvex, next to
//   the programs' bin folder; the per-user folder below is searched before it, so a user can
//   replace a shipped file;
// - the per-user data folder (temporary files, stock file, CAM work and preview files, and the
//   default of the "FontDirectory" setting): $XDG_DATA_HOME/corvex;
// - auto-save backups: a private folder (mode 0700) per program under $XDG_STATE_HOME;
// - settings: one ini file per program in $XDG_CONFIG_HOME/Ostrand (the profile's registry key).
// Both programs share the data folders; each keeps its own settings and backups.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramIdentity {
    std::string_view name; // lower case: folder names of the program's own files
    std::string_view settingsFileName;
};

inline constexpr ProgramIdentity CorvexProgram{"corvex", "corvex.ini"};
inline constexpr ProgramIdentity LumoraProgram{"lumora", "lumora.ini"};

// The folder named by the profile's registry key, under $XDG_CONFIG_HOME.
inline constexpr std::string_view ProfileFolderName = "Ostrand";
// The folder of the data the two programs share, under the share and $XDG_DATA_HOME folders.
inline constexpr std::string_view SuiteFolderName = "corvex";

struct AppFolders {
    std::filesystem::path shareFolder;
    // The share folder of the build tree the program was built in, searched after the installed
    // one so that a program run from its build folder finds the generated data; empty when the
    // build names none.
    std::filesystem::path buildShareFolder;
    std::filesystem::path userFolder;
    std::filesystem::path autoSaveFolder;
    std::filesystem::path configFolder;
    std::filesystem::path settingsFile;
};

// Resolves the folders from the environment; an unset, empty or relative XDG variable gives its
// default under $HOME (or the account's home folder), as the base-directory rules say.
AppFolders ResolveAppFolders(const ProgramIdentity& program,
                             const std::filesystem::path& programPath);

// The path of the running program file.
std::filesystem::path RunningProgramPath();

// Creates the per-user folders that do not exist yet: the data and settings folders, and the
// auto-save folder private to the user. False when one cannot be made or the auto-save folder
// cannot be made private.
bool CreateUserFolders(const AppFolders& folders);

// Creates the folder with mode 0700 when missing; an existing one must be a directory (not a
// link) owned by the user, and is narrowed to mode 0700.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

// The data folder: the "FontDirectory" setting when it holds an absolute folder, otherwise the
// per-user folder.
std::filesystem::path ResolveDataFolder(const AppFolders& folders,
                                        std::string_view fontDirectorySetting);

// The entry of folder whose name equals name without regard to ASCII case; an exact match wins,
// among several others the one that sorts first.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& folder,
                                                          std::string_view name);

// Looks an installed file up in the per-user folder, then the share folder, then the build
// tree's share folder (the Windows program folder: machine list, symbol index, help).
std::optional<std::filesystem::path> FindShareFile(const AppFolders& folders,
                                                   std::string_view name);

// Looks a data file up in the data folder first, then as FindShareFile (stroke font, layer icons).
std::optional<std::filesystem::path> FindDataFile(const AppFolders& folders,
                                                  const std::filesystem::path& dataFolder,
                                                  std::string_view name);

} // namespace platform
