#pragma once
// The order in which the program starts and ends. The steps themselves belong to the windows and
// modules; this file holds their sequence, which steps may refuse the start and with which text,
// the command line, and the removal of the temporary files at exit.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CommandLine {
    std::string fileToOpen; // empty: a plain start opens no document
    bool embedded = false;  // an embedding or automation switch: no main window
    bool showSplash = true;
};

// The program's arguments (without the program name). "-Embedding", "/Embedding", "-Automation"
// and "/Automation" (any case) ask for a start without a main window and without the splash;
// other switches are ignored; the first other argument is the file to open. A "/" argument with a
// further "/" or a "." is a path, not a switch.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

enum class StartupStep {
    SetSplashFlag,
    RegisterWindowClasses,
    AcquireInstanceLock,
    AttachProfile,
    CreateMainFrame,
    ResetDrawingState,
    LoadSaveOptions,
    InitPrinterSettings,
    CreateScreenFonts,
    LoadConditionSettings,
    CreatePromptBar,
    CreateBarWindows,
    CreateToolBars,
    DisableDocumentCommands,
    LoadColorSettings,
    CreateBackgroundBrush,
    CreateDisplayPens,
    LoadAllSettings,
    CheckMachineList,
    LoadStrokeFont,
    AcceptDroppedFiles,
    LoadRecentFilesForServer, // only for an embedded start, which ends there
    RecoverAutoSaves,
    LoadRecentFiles,
    OpenCommandLineFile, // only when a file was named
    ShowMainWindow,
};

enum class StartupOutcome {
    Refused, // the program ends
    Server,  // running without a main window
    Normal,
};

class StartupHost {
public:
    virtual ~StartupHost() = default;
    // False when the step failed; only the steps that may refuse the start are asked for it.
    virtual bool RunStep(StartupStep step) = 0;
    // The message box of a refusal: the program title as caption, an OK button.
    virtual void ShowStartupMessage(int textId) = 0;
};

StartupOutcome RunStartup(StartupHost& host, const CommandLine& commandLine);

enum class ShutdownStep {
    SaveFrameMaximised,
    SavePrinterSettings,
    DestroyToolBars,
    SaveConditionSettings,
    SaveAllSettings,
    FreeStrokeFont,
    DeleteScreenFonts,
    DeleteDisplayPens,
    DestroyCoordinateWindow,
    CloseHelpWindows,
    // The application object's exit, after the message loop has ended.
    DeleteTemporaryFiles,
    ReleaseInstanceLock,
};

class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    virtual void RunStep(ShutdownStep step) = 0;
};

// The main frame's part (when it is destroyed) and then the application's.
void RunShutdown(ShutdownHost& host);

// The temporary files that the exit removes from the data folder.
inline constexpr std::string_view TemporaryFileNames[] = {"TMP.BMP", "stock.sbs", "CORVEXOUT.TXT"};
void DeleteTemporaryFiles(const std::filesystem::path& dataFolder);

} // namespace shell
