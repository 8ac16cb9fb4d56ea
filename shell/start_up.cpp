/*
 * Drives the program's start and end as fixed sequences of steps that a host object carries out.
 * ParseCommandLine turns the arguments into flags and a file name, and RunStartup uses them to
 * choose between a server start and a normal one. A failed step ends the start only when it stands
 * in the refusal table. The shutdown sequence has no such check, because its steps return nothing.
 */
#include "shell/start_up.h"

#include <algorithm>
#include <cctype>

#include "engine/settings/shell_texts.h"

namespace shell {

namespace {

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // non-ASCII bytes, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "/" also starts every absolute path here: a slash argument is a switch only when it is one word
// ("/Embedding"), never when it holds a further "/" or a "." as paths and file names do.
bool IsSwitch(std::string_view argument) {
    if (argument.size() < 2 || argument == "--") {
        return false;
    }
    if (argument.front() == '-') {
        return true;
    }
    // The search starts at index 1 to pass over the leading slash: "/Embedding" is a switch,
    // "/home/a" and "/a.dat" are not.
    return argument.front() == '/' && argument.find_first_of("/.", 1) == std::string_view::npos;
}

// A step whose failure refuses the start, with the text shown (0: none).
struct Refusal {
    StartupStep step;
    int textId;
};

// Looked up by step, so the order here has no meaning. A step that is not listed may fail without
// ending the start.
constexpr Refusal Refusals[] = {
    {StartupStep::RegisterWindowClasses, 0},
    {StartupStep::AcquireInstanceLock, settings::AlreadyRunningText},
    {StartupStep::CreateMainFrame, 0},
    {StartupStep::CheckMachineList, settings::ReinstallText},
    {StartupStep::OpenCommandLineFile, 0},
};

// The order matters: the instance lock comes before the main frame, so a start refused there has
// not yet reached the frame's step.
constexpr StartupStep BeforeServerCheck[] = {
    StartupStep::SetSplashFlag,       StartupStep::RegisterWindowClasses,
    StartupStep::AcquireInstanceLock, StartupStep::AttachProfile,
    StartupStep::CreateMainFrame,     StartupStep::ResetDrawingState,
    StartupStep::LoadSaveOptions,     StartupStep::InitPrinterSettings,
    StartupStep::CreateScreenFonts,   StartupStep::LoadConditionSettings,
    StartupStep::CreatePromptBar,     StartupStep::CreateBarWindows,
    StartupStep::CreateToolBars,      StartupStep::DisableDocumentCommands,
    StartupStep::LoadColorSettings,   StartupStep::CreateBackgroundBrush,
    StartupStep::CreateDisplayPens,   StartupStep::LoadAllSettings,
    StartupStep::CheckMachineList,    StartupStep::LoadStrokeFont,
    StartupStep::AcceptDroppedFiles,
};

// Runs the step; false when it refused the start (its message shown).
bool Run(StartupHost& host, StartupStep step) {
    bool done = host.RunStep(step);
    if (done) {
        return true;
    }
    for (const Refusal& refusal : Refusals) {
        if (refusal.step == step) {
            if (refusal.textId != 0) {
                host.ShowStartupMessage(refusal.textId);
            }
            return false;
        }
    }
    // The step failed but is not in the table, so the start goes on as if it had succeeded.
    return true;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine commandLine;
    for (const std::string& argument : arguments) {
        if (!IsSwitch(argument)) {
            // An empty argument is no switch and leaves fileToOpen empty, so the next file
            // argument still counts.
            if (commandLine.fileToOpen.empty()) {
                commandLine.fileToOpen = argument;
            }
            continue;
        }
        std::string_view name = std::string_view(argument).substr(1);
        if (EqualsIgnoringCase(name, "Embedding") || EqualsIgnoringCase(name, "Automation")) {
            commandLine.embedded = true;
            commandLine.showSplash = false;
        }
    }
    return commandLine;
}

StartupOutcome RunStartup(StartupHost& host, const CommandLine& commandLine) {
    for (StartupStep step : BeforeServerCheck) {
        if (!Run(host, step)) {
            return StartupOutcome::Refused;
        }
    }
    // A server start ends here, so a file named beside "-Embedding" is not opened.
    if (commandLine.embedded) {
        Run(host, StartupStep::LoadRecentFilesForServer);
        return StartupOutcome::Server;
    }
    Run(host, StartupStep::RecoverAutoSaves);
    Run(host, StartupStep::LoadRecentFiles);
    // The emptiness test comes first so that the step does not run without a file. A refusal here
    // comes before the main window is shown.
    if (!commandLine.fileToOpen.empty() && !Run(host, StartupStep::OpenCommandLineFile)) {
        return StartupOutcome::Refused;
    }
    Run(host, StartupStep::ShowMainWindow);
    return StartupOutcome::Normal;
}

void RunShutdown(ShutdownHost& host) {
    // The lock is released last, once the temporary files are gone, so that another start cannot
    // take it while they are being deleted.
    constexpr ShutdownStep Steps[] = {
        ShutdownStep::SaveFrameMaximised,      ShutdownStep::SavePrinterSettings,
        ShutdownStep::DestroyToolBars,         ShutdownStep::SaveConditionSettings,
        ShutdownStep::SaveAllSettings,         ShutdownStep::FreeStrokeFont,
        ShutdownStep::DeleteScreenFonts,       ShutdownStep::DeleteDisplayPens,
        ShutdownStep::DestroyCoordinateWindow, ShutdownStep::CloseHelpWindows,
        ShutdownStep::DeleteTemporaryFiles,    ShutdownStep::ReleaseInstanceLock,
    };
    for (ShutdownStep step : Steps) {
        host.RunStep(step);
    }
}

void DeleteTemporaryFiles(const std::filesystem::path& dataFolder) {
    for (std::string_view name : TemporaryFileNames) {
        // With an error code, remove does not throw for a file it cannot delete, and the loop goes
        // on to the next name.
        std::error_code ignored;
        std::filesystem::remove(dataFolder / name, ignored);
    }
}

} // namespace shell
