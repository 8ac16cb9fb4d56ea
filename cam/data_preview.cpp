/*
 * Runs the preview command from the speed question to the final redraw and decides which records
 * the replay counts. The command loads the replayed view's context, sets the replay flag and hands
 * control to a modal dialog, whose model narrows the element list step by step. The model puts the
 * whole list back before the flag is cleared and the elements are redrawn, so the last redraw
 * covers the complete drawing.
 */
#include "cam/data_preview.h"

#include "cam/cam_texts.h"

#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"

namespace cam {

namespace {

// Hands the buttons back to the command that the drawing state still names as running and resets
// both prompt entries to 0. Both ways out of the preview pass through here.
void ReleaseCommand(DataPreviewHost& host) {
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  model::GlobalDrawingState().view.runningCommand.commandId);
    host.SendPromptMessage(input::SetPromptCommand, 0);
    host.SendPromptMessage(input::SetPromptText, 0);
}

// The replay flag of the drawing state: the walks draw end arrows instead of cut-order marks
// while it is set.
void MarkReplay(ReplayScreen& screen, bool running) {
    screen.LoadReplayContext();
    model::GlobalDrawingState().document.endArrowDisplay = running ? 1 : 0;
    screen.SaveReplayContext();
}

} // namespace

// The layer number is compared with LayerCount before it indexes the flags, so the order of these
// conditions matters.
bool DataPreviewPolicy::Shows(const model::StoredElementRecord& record) const {
    const uint16_t layer = record.Layer();
    return record.Type() != model::ElementType::Auxiliary && record.Pen() != 0 &&
           record.State() < model::StateDeleted && layer < model::LayerCount &&
           (m_display.layerFlags[layer] & model::LayerEditable) != 0 &&
           m_display.IsPenShown(record.Pen());
}

int32_t DataPreviewPolicy::CountAtPosition(const model::ElementList& whole,
                                           int32_t position) const {
    return CountThroughShown(whole, position);
}

int32_t CountShownElements(const model::ElementList& list,
                           const model::LayerDisplayTable& display) {
    return DataPreviewPolicy(display).CountShown(list);
}

int OnDataPreview(DataPreviewHost& host) {
    host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                  DataPreviewCommandId);
    host.SendPromptMessage(input::SetPromptCommand, DataPreviewCommandId);
    host.SendPromptMessage(input::SetPromptText, DialogPromptText);
    const int speed = host.AskTwoWayChoice(DataPreviewCaptionText, NormalSpeedText, SlowSpeedText);
    // Cancel leaves before any context is loaded or flag set, so there is no list to put back.
    if (speed == 0) {
        ReleaseCommand(host);
        host.RefreshAllViews();
        return 0;
    }
    ReplayScreen& screen = host.Screen();
    screen.LoadReplayContext();
    host.ShowWaitCursor();
    host.SendPromptMessage(input::SetPromptText, ProcessingPromptText);
    // Read after the context is loaded, since the global state then describes the replayed view's
    // document. Both are copies, taken before the dialog runs.
    const model::LayerDisplayTable display = model::GlobalDrawingState().document.layerDisplay;
    const bool markedPoints = model::GlobalDrawingState().document.markedPoints.count > 0;
    MarkReplay(screen, true);
    {
        // 100 shown elements take about 14 s at the normal interval of 140 ms and 28 s at 280 ms.
        DataPreviewDialogModel model(screen, display,
                                     speed == 1 ? NormalSpeedInterval : SlowSpeedInterval);
        host.RunPreviewDialog(model);
        // Does nothing if the last tick has put the head back already; it matters when the dialog
        // is closed midway.
        model.OnClose();
    }
    host.RestoreCursor();
    host.SendPromptMessage(input::SetPromptText, DialogPromptText);
    host.ShowMessage(PreviewEndedText, DataPreviewCaptionText);
    if (markedPoints) {
        host.RedrawAuxiliaryPoints();
    }
    // The flag must be down before the redraw, or the elements would be drawn with end arrows
    // instead of cut-order marks.
    MarkReplay(screen, false);
    host.RedrawAllElements();
    ReleaseCommand(host);
    return 0;
}

void BindDataPreviewCommand(input::CommandTables& tables, DataPreviewHost& host) {
    tables.Bind(DataPreviewCommandId, [&host] { return OnDataPreview(host); });
}

} // namespace cam
