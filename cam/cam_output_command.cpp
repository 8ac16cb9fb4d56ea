/*
 * Takes the current drawing from a clicked origin to machine commands. OnCamOutput handles one
 * command step per call, and a click leads into RunDialogLoop, where the elements are ordered into
 * m_path, the dialog model turns its values into a job and Run generates the output from both.
 * m_path must be built before Run and is emptied once the loop is over. An estimate or a preview
 * goes round the loop again, while a cancel or an output ends it. AfterLoop then decides from the
 * output job and m_lastRun whether the work file is handed on.
 */
#include "cam/cam_output_command.h"

#include "cam/cam_output_ui.h"
#include "cam/cam_texts.h"
#include "cam/command_stream.h"
#include "cam/output_files.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/model/element_list.h"
#include "engine/settings/shell_settings.h"
#include "platform/program_launcher.h"

namespace cam {

namespace {

bool DrawingHasElements() {
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    return list != nullptr && list->recordCount > 0;
}

} // namespace

// The end step and steps the switch does not know return before the counter is advanced; the
// others fall through to NextCamOutputStep.
int CamOutputCommand::OnCamOutput() {
    model::RunningCommand& running = model::GlobalDrawingState().view.runningCommand;
    switch (running.step) {
    case input::EndCallStep:
        m_path.clear();
        return running.step;
    case input::StartInOtherViewStep:
    case 0:
        ShowOriginPrompt();
        break;
    case 1:
        // With a negative subState the dialog stays closed. A subState of -1 still leaves the
        // command at step 1, waiting for a click.
        if (running.subState >= 0) {
            const model::DrawingPoint origin = model::GlobalDrawingState().view.workPoint;
            RunDialogLoop(origin.x, origin.y);
        }
        break;
    default:
        return running.step;
    }
    // With subState 0, step 0 leads to 1 and step 1 leads to 1 again, because NextCamOutputStep
    // turns 2 back into 1. This is how one command takes origin after origin.
    running.step = NextCamOutputStep(running.step, running.subState);
    return running.step;
}

void CamOutputCommand::ShowOriginPrompt() {
    m_host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                    CamOutputCommandId);
    m_host.SendPromptMessage(input::SetPromptMode, CamOutputCommandId);
    m_host.SendPromptMessage(input::SetPromptCommand, 0);
    m_host.SendPromptMessage(input::SetPromptText, OriginPromptText);
}

// Cutting pens into the cutting length, the other lines into the connecting length.
PathLengths CamOutputCommand::BuildToolPath() {
    // Cleared before the list is checked, so that a missing list leaves an empty path instead of
    // the one gathered earlier.
    m_path.clear();
    PathLengths lengths;
    const model::ElementList* list = model::GlobalDrawingState().currentElementList;
    if (list == nullptr) {
        return lengths;
    }
    m_path = GatherPathOrder(*list);
    model::ElementRecord element;
    for (int32_t number : m_path) {
        if (model::ReadElement(*list, number, element) != model::ListDone) {
            continue;
        }
        const bool arc = element.type == model::ElementType::Arc;
        // Pens 1 to 4 cut. An arc with another pen enters neither sum, while a line with another
        // pen counts as a connecting move.
        if (element.pen >= 1 && element.pen <= LastCuttingPen) {
            lengths.cutting += arc ? element.ArcLength() : element.LineLength();
            // Overwritten by every cutting element in path order, so after the loop it is the end
            // of the last cut, from which the dialog model measures the way to the end position.
            CToolPath::GetEndPoint(element, lengths.endX, lengths.endY);
        } else if (!arc) {
            lengths.connecting += element.LineLength();
        }
    }
    return lengths;
}

void CamOutputCommand::RunDialogLoop(double clickedX, double clickedY) {
    // The model is made once and kept between clicks, because it remembers which machines it has
    // warned about and whether the values were already taken.
    if (!m_model) {
        m_model =
            std::make_unique<CamOutputDialogModel>(m_host.MachineFile(), m_host.Directories());
    }
    CamOutputDialogModel& model = *m_model;
    std::optional<CamJobParams> output;
    bool rebuild = true;
    PathLengths lengths;
    for (;;) {
        if (rebuild) {
            m_host.ShowWaitCursor();
            m_host.AutoSaveDocuments();
            m_host.SendPromptMessage(input::SetPromptText, DialogPromptText);
            lengths = BuildToolPath();
            m_host.RestoreCursor();
        }
        // After a time calculation rebuild is false, so the path and its lengths are reused and
        // the new estimate survives Fill. In other rounds Fill resets the estimate.
        model.Fill(m_host.DocumentParams(), clickedX, clickedY, lengths,
                   model::GlobalDrawingState().document.paperLimits, !rebuild);
        if (!m_host.ShowOutputDialog(model)) {
            break;
        }
        const CamOutputParams kept = m_host.DocumentParams();
        CamOutputParams params = kept;
        model.StoreInto(params);
        // Only values the user changed change the drawing: a preview or an output with the
        // values it holds leaves it as it was.
        if (params.reals != kept.reals || params.ints != kept.ints) {
            m_host.StoreDocumentParams(params);
        }
        CamJobParams job = model.MakeJob(params);
        job.findErrorArea = m_host.FindErrorArea();
        // Kept before estimateMode is set, so LastJob does not show that flag even after a time
        // calculation.
        m_lastJob = job;
        if (model.TimeCalculation()) {
            job.estimateMode = true;
            const CamRunResult result = Run(job, std::nullopt);
            model.SetEstimatedSeconds(result.estimatedSeconds);
            rebuild = false;
            continue;
        }
        rebuild = true;
        m_host.ShowWaitCursor();
        m_host.SendPromptMessage(input::SetPromptText, ProcessingPromptText);
        settings::DirectorySettings& directories = m_host.Directories();
        if (model.Preview()) {
            const SavedOutputFile saved = PreparePreviewFile(directories, m_host.DataFolder());
            Run(job, OutputFilePath(directories));
            platform::ProgramLauncher& launcher = m_host.Launcher();
            // The earlier viewer is stopped before the next one starts, and HasEnded is asked
            // first so that Stop goes to a process that is still running.
            if (m_previewViewer && !launcher.HasEnded(*m_previewViewer)) {
                launcher.Stop(*m_previewViewer);
            }
            m_previewViewer = LaunchPreviewViewer(directories, saved, m_host.DataFolder(), launcher,
                                                  m_host.Messages());
            m_host.RestoreCursor();
            continue;
        }
        Run(job, job.fileOutput ? std::optional(OutputFilePath(directories)) : std::nullopt);
        ShowOutputFolder(job.fileOutput, directories, m_host.Launcher());
        m_host.RestoreCursor();
        // Set on this path alone. A cancel, even one after a preview or an estimate, leaves it
        // empty, and AfterLoop then hands nothing on.
        output = job;
        break;
    }
    AfterLoop(output);
}

// A drawing without elements runs nothing, and so hands nothing on.
CamRunResult CamOutputCommand::Run(const CamJobParams& job,
                                   std::optional<std::filesystem::path> outputFile) {
    // Starts as failed with 0 seconds, which is what an empty drawing returns and leaves in
    // m_lastRun.
    CamRunResult result{CamRunFailed, 0};
    if (DrawingHasElements()) {
        m_host.SaveDocumentContext();
        WorkFileDestination destination(WorkFilePath(m_host.DataFolder()), std::move(outputFile));
        CamRunContext context{m_host.Progress(), m_host.Messages(), &destination};
        result = GenerateCamOutput(*model::GlobalDrawingState().currentElementList, m_path, job,
                                   context);
        m_host.LoadDocumentContext();
    }
    m_lastRun = result;
    return result;
}

void CamOutputCommand::AfterLoop(const std::optional<CamJobParams>& output) {
    ShowOriginPrompt();
    if (output && m_lastRun && HandsOverWorkFile(*output, *m_lastRun)) {
        HandOverWorkFile(WorkFilePath(m_host.DataFolder()), m_host.Launcher(), m_host.Messages());
    }
    m_path.clear();
}

// The binding holds a reference, so the command must outlive its use through the tables.
void BindCamOutputCommand(input::CommandTables& tables, CamOutputCommand& command) {
    tables.Bind(CamOutputCommandId, [&command] { return command.OnCamOutput(); });
}

} // namespace cam
