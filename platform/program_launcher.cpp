/*
 * Turns an OutsideProgram into a file on disk and runs it as a child process. LoadOutsidePrograms
 * gathers the administrator's paths, which Find prefers to the built-in names; Start runs what
 * Find returns and records the process id in m_started. That list ties the other methods together:
 * an id leaves it through CollectEnded, WaitForExit or HasEnded, and an id that is not in it is
 * neither waited for nor signalled.
 */
#include "platform/program_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/private_profile.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// Paths in the administrator's file are read through a buffer of this size.
constexpr size_t PathBufferBytes = 4096;

struct ProgramName {
    OutsideProgram program;
    std::string_view key;       // in the administrator's file
    std::string_view fileName;  // in the install folder
    std::string_view fixedPath; // a system program, absolute
    bool builtAlongside;        // built by this project: also in the build tree and on PATH
};

// A row gives either a fileName or a fixedPath and leaves the other empty; ExpectedPath tests
// fixedPath to tell them apart.
constexpr std::array<ProgramName, 6> ProgramNames = {{
    {OutsideProgram::Viewer, "Viewer", "lumora", "", true},
    {OutsideProgram::OutputTool, "OutputTool", "tessel", "", false},
    {OutsideProgram::VectorizingTool, "VectorizingTool", "quillon", "", false},
    {OutsideProgram::FolderViewer, "FolderViewer", "", "/usr/bin/xdg-open", false},
    {OutsideProgram::UtilityProgram, "UtilityProgram", "zizer10", "", false},
    {OutsideProgram::ImageConverter, "ImageConverter", "MARFIN.EXE", "", false},
}};

// Every enumerator needs a row in ProgramNames, for the search result is dereferenced without a
// test for the end.
const ProgramName& NameOf(OutsideProgram program) {
    return *std::find_if(ProgramNames.begin(), ProgramNames.end(),
                         [program](const ProgramName& name) { return name.program == program; });
}

// A folder may also carry the execute permission, so access alone would accept one; S_ISREG rules
// it out. stat follows symbolic links, so a link to a regular file passes.
bool IsExecutableFile(const fs::path& path) {
    struct stat info {};
    return path.is_absolute() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's file in the folders of PATH, first found first; folders that are not absolute
// (the current folder among them) are passed over.
std::optional<fs::path> FoundOnPath(std::string_view fileName) {
    const char* variable = std::getenv("PATH");
    std::string_view folders = variable == nullptr ? "" : variable;
    while (!folders.empty()) {
        // With "/usr/bin::bin" the passes see "/usr/bin", an empty folder and "bin", and only the
        // first is searched. The last entry has no colon, which empties folders and ends the loop.
        const size_t colon = folders.find(':');
        const fs::path folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
        if (folder.is_absolute() && IsExecutableFile(folder / fileName)) {
            return folder / fileName;
        }
    }
    return std::nullopt;
}

// A program this project builds is found beside the running program when installed, in its own
// folder of the build tree (apps/lumora beside apps/corvex) when run from the build, else on PATH.
std::optional<fs::path> FoundAlongside(const fs::path& installFolder, std::string_view fileName) {
    if (!installFolder.empty()) {
        // For "/b/apps/corvex" and "lumora" this tries "/b/apps/corvex/lumora", then
        // "/b/apps/lumora/lumora". The folder must come without a trailing slash, for parent_path
        // would strip only that.
        for (const fs::path& path :
             {installFolder / fileName, installFolder.parent_path() / fileName / fileName}) {
            if (IsExecutableFile(path)) {
                return path;
            }
        }
    }
    return FoundOnPath(fileName);
}

} // namespace

OutsidePrograms LoadOutsidePrograms(const fs::path& installFolder,
                                    const fs::path& administratorFile) {
    OutsidePrograms programs{installFolder, {}};
    const platform::PrivateProfile file = platform::PrivateProfile::Load(administratorFile);
    for (const ProgramName& name : ProgramNames) {
        const fs::path path =
            file.GetString(AdministratorProgramsSection, name.key, "", PathBufferBytes);
        // The empty default is not absolute either, so a key that is not set leaves no entry and
        // the built-in location stays in force.
        if (path.is_absolute()) {
            programs.administratorPaths[name.program] = path;
        }
    }
    return programs;
}

// Does not wait: programs still running go on after the launcher is gone.
ProgramLauncher::~ProgramLauncher() {
    CollectEnded();
}

fs::path ProgramLauncher::ExpectedPath(OutsideProgram program) const {
    const ProgramName& name = NameOf(program);
    if (auto set = m_programs.administratorPaths.find(program);
        set != m_programs.administratorPaths.end()) {
        return set->second;
    }
    if (!name.fixedPath.empty()) {
        return name.fixedPath;
    }
    return m_programs.installFolder.empty() ? fs::path(name.fileName)
                                            : m_programs.installFolder / name.fileName;
}

std::optional<fs::path> ProgramLauncher::Find(OutsideProgram program) const {
    const ProgramName& name = NameOf(program);
    // An administrator's path turns off the wider search: if that file is missing, Find gives
    // nullopt instead of falling back to another copy.
    if (name.builtAlongside && !m_programs.administratorPaths.contains(program)) {
        return FoundAlongside(m_programs.installFolder, name.fileName);
    }
    fs::path path = ExpectedPath(program);
    // Without an install folder ExpectedPath gives a bare name, fit for a message but not for
    // starting. A fixedPath differs from the empty fileName of its row and goes on to the check.
    if (m_programs.installFolder.empty() && path == fs::path(name.fileName)) {
        return std::nullopt;
    }
    if (!IsExecutableFile(path)) {
        return std::nullopt;
    }
    return path;
}

std::optional<pid_t> ProgramLauncher::Start(OutsideProgram program,
                                            std::span<const std::string> arguments) {
    // Each start first clears away children that have ended, so they do not pile up as zombies.
    CollectEnded();
    const std::optional<fs::path> path = Find(program);
    if (!path) {
        return std::nullopt;
    }
    std::string file = path->string();
    std::vector<char*> argv;
    argv.push_back(file.data());
    // posix_spawn wants pointers to writable characters, hence the copies. They are complete
    // before any pointer is taken, as a growing vector would move its strings.
    std::vector<std::string> copies(arguments.begin(), arguments.end());
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // The program starts with no signal blocked and default handlers, whatever the caller had.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the two signal sets above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, file.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        return std::nullopt;
    }
    m_started.push_back(pid);
    return pid;
}

void ProgramLauncher::CollectEnded() {
    // Each id is asked for by itself, so children started by other code are left alone. waitpid
    // gives 0 for one still running, which stays listed; ECHILD means there is nothing left to
    // collect.
    std::erase_if(m_started, [](pid_t pid) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        return ended == pid || (ended < 0 && errno == ECHILD);
    });
}

std::optional<int> ProgramLauncher::WaitForExit(pid_t pid) {
    const auto started = std::find(m_started.begin(), m_started.end(), pid);
    if (started == m_started.end()) {
        return std::nullopt;
    }
    m_started.erase(started);
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    // A program ended by a signal has no exit status, so it gives nullopt.
    if (ended != pid || !WIFEXITED(status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

bool ProgramLauncher::HasEnded(pid_t pid) {
    const auto started = std::find(m_started.begin(), m_started.end(), pid);
    if (started == m_started.end()) {
        // An id already collected, perhaps by the CollectEnded within Start, also counts as ended,
        // so a caller that polls still gets its answer.
        return true;
    }
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno == ECHILD)) {
        m_started.erase(started);
        return true;
    }
    return false;
}

void ProgramLauncher::Stop(pid_t pid) {
    // Once a child is collected the system may give its number to another process, so only an id
    // still listed is killed.
    if (std::find(m_started.begin(), m_started.end(), pid) == m_started.end()) {
        return;
    }
    ::kill(pid, SIGKILL);
    WaitForExit(pid);
}

} // namespace platform
