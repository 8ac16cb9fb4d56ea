#pragma once
// Command 1030, the CAM output of the current drawing: the user clicks the point that becomes
// the machine's origin, then the CAM output dialog loops: a time calculation shows the dialog
// again with the estimate, a preview starts the viewer on the preview file and shows the dialog
// again, an output writes the work file and ends the loop. After an output without file output
// the work file goes on to the output tool or the spooler; a cancelled or failed run hands
// nothing on. The command then waits for the next origin click until the user ends it.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "cam/cam_output_dialog_model.h"
#include "cam/cam_output_params.h"
#include "cam/command_generator.h"
#include "cam/path/path_write_back.h"

namespace platform {
class ProgramLauncher;
}
namespace settings {
struct DirectorySettings;
}
namespace input {
class CommandTables;
}

namespace cam {

class CamMessageSink;
class CamProgress;

// What the command asks of the program around it.
class CamOutputHost {
public:
    virtual ~CamOutputHost() = default;

    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    virtual void SendPromptMessage(int message, long argument) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // Writes the modified documents to their auto-save files when automatic saving is on.
    virtual void AutoSaveDocuments() = 0;

    // The current document's block of CAM output parameters; storing marks it modified.
    virtual CamOutputParams DocumentParams() = 0;
    virtual void StoreDocumentParams(const CamOutputParams& params) = 0;

    // Shows the dialog modally over the model; false on Cancel.
    virtual bool ShowOutputDialog(CamOutputDialogModel& model) = 0;

    // The document's context around a run, which lets other windows' messages run.
    virtual void SaveDocumentContext() = 0;
    virtual void LoadDocumentContext() = 0;

    virtual CamProgress& Progress() = 0;
    virtual CamMessageSink& Messages() = 0;
    virtual platform::ProgramLauncher& Launcher() = 0;
    virtual settings::DirectorySettings& Directories() = 0;
    virtual std::filesystem::path DataFolder() = 0;
    virtual std::filesystem::path MachineFile() = 0;
    // [Attribute] "FindErrorArea".
    virtual double FindErrorArea() = 0;
};

class CamOutputCommand {
public:
    explicit CamOutputCommand(CamOutputHost& host) : m_host(host) {}
    CamOutputCommand(const CamOutputCommand&) = delete;
    CamOutputCommand& operator=(const CamOutputCommand&) = delete;

    // One step of the running command on the global drawing state; the new step counter.
    int OnCamOutput();

    // The result of the last run of the dialog loop, for tests: nullopt when none ran.
    const std::optional<CamRunResult>& LastRun() const { return m_lastRun; }
    const std::optional<CamJobParams>& LastJob() const { return m_lastJob; }

private:
    void ShowOriginPrompt();
    void RunDialogLoop(double clickedX, double clickedY);
    PathLengths BuildToolPath();
    CamRunResult Run(const CamJobParams& job, std::optional<std::filesystem::path> outputFile);
    void AfterLoop(const std::optional<CamJobParams>& output);

    CamOutputHost& m_host;
    std::unique_ptr<CamOutputDialogModel> m_model;
    PathOrder m_path;
    std::optional<CamRunResult> m_lastRun;
    std::optional<CamJobParams> m_lastJob;
    // The viewer the last preview started: it shows that run's file and gives way to the next.
    std::optional<pid_t> m_previewViewer;
};

// Binds 1030 to the command.
void BindCamOutputCommand(input::CommandTables& tables, CamOutputCommand& command);

} // namespace cam
