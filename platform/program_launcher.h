#pragma once
// Starting the outside programs of the output road: the viewer with the preview file, the output
// tool with the work file, the vectorising tool and the file manager on the output folder. A
// program is started with an argument vector, never through a shell, and only from the folder the
// programs are installed in or from an absolute path an administrator set; no user setting
// chooses a program. Started programs are not waited for; their ends are collected later.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OutsideProgram {
    Viewer,          // the tool-path viewer, started on the preview file
    OutputTool,      // takes the work file when present, instead of the spooler
    VectorizingTool, // command 1300
    FolderViewer,    // shows the output folder
    UtilityProgram,  // the utility program of the help menu (command 7056)
    ImageConverter,  // turns an image into a bitmap ("MARFIN.EXE")
};

// The file an administrator may install beside the shared data (not the per-user copy), naming
// programs by absolute path in section "Programs": keys "Viewer", "OutputTool",
// "VectorizingTool", "FolderViewer", "UtilityProgram", "ImageConverter".
inline constexpr std::string_view AdministratorProgramsFile = "programs.ini";
inline constexpr std::string_view AdministratorProgramsSection = "Programs";

struct OutsidePrograms {
    std::filesystem::path installFolder; // the folder of the running program
    std::map<OutsideProgram, std::filesystem::path> administratorPaths;
};

// The install folder with the administrator's paths of the file; values that are not absolute
// paths are passed over.
OutsidePrograms LoadOutsidePrograms(const std::filesystem::path& installFolder,
                                    const std::filesystem::path& administratorFile);

class ProgramLauncher {
public:
    explicit ProgramLauncher(OutsidePrograms programs) : m_programs(std::move(programs)) {}
    ~ProgramLauncher();
    ProgramLauncher(const ProgramLauncher&) = delete;
    ProgramLauncher& operator=(const ProgramLauncher&) = delete;

    // The program's executable file: the administrator's path, else its file in the install
    // folder ("lumora", "tessel", "quillon", "zizer10", "MARFIN.EXE"; the file manager
    // "/usr/bin/xdg-open"); the viewer, built with this program, is also looked for in its
    // folder of the build tree ("../lumora/lumora") and then on PATH;
    // nullopt when that is not an executable file.
    std::optional<std::filesystem::path> Find(OutsideProgram program) const;
    // Where Find looks for the program first, to name it when it is missing.
    std::filesystem::path ExpectedPath(OutsideProgram program) const;

    // Starts the program with the arguments and does not wait; the process id, or nullopt when
    // the program is missing or could not be started.
    std::optional<pid_t> Start(OutsideProgram program, std::span<const std::string> arguments);

    // Collects the started programs that have ended.
    void CollectEnded();
    // Waits for a started program to end (tests); its exit status, or nullopt.
    std::optional<int> WaitForExit(pid_t pid);
    // True once a started program has ended (it is then collected), without waiting.
    bool HasEnded(pid_t pid);
    // Ends a started program that is still running and collects it.
    void Stop(pid_t pid);

private:
    OutsidePrograms m_programs;
    std::vector<pid_t> m_started;
};

} // namespace platform
