/*
 * Carries out the shared needs of command routines as reads and writes on the global drawing state
 * and as messages to the host's prompt bar. The step counter, cursor and rubber band sit in the
 * view part of that state, the work points in the document part. NextStep only computes a step; it
 * becomes current once EndCall stores it.
 */
#include "engine/input/command_frame.h"

#include "engine/input/command_host.h"
#include "engine/input/prompt_bar_state.h"

namespace input {

model::RunningCommand& Running() {
    return model::GlobalDrawingState().view.runningCommand;
}

model::DrawingPoint CursorPoint() {
    const model::CursorBlock& cursor = model::GlobalDrawingState().view.cursor;
    return {cursor.x, cursor.y};
}

// With last 2 and overflowTo 1, a point at step 1 gives 2, and a point at step 2 gives 3, which is
// past last, so 1. FinishEvent counts as a point because it is not negative.
int16_t NextStep(int16_t step, int16_t event, int16_t last, int16_t overflowTo) {
    if (event >= 0) {
        const int16_t next = static_cast<int16_t>(step + 1);
        return next > last ? overflowTo : next;
    }
    if (event == StepBackEvent) {
        return step - 1 < 1 ? int16_t{1} : static_cast<int16_t>(step - 1);
    }
    return step;
}

int EndCall(int16_t step) {
    Running().step = step;
    return step;
}

void ShowPrompts(CommandHost& host, int modeId, int commandId, int promptId) {
    host.SendPromptMessage(SetPromptMode, modeId);
    host.SendPromptMessage(SetPromptCommand, commandId);
    host.SendPromptMessage(SetPromptText, promptId);
}

void ShowPrompt(CommandHost& host, int promptId) {
    host.SendPromptMessage(SetPromptText, promptId);
}

void ClearPrompts(CommandHost& host) {
    ShowPrompts(host, 0, 0, 0);
}

void ShowDialogPrompts(CommandHost& host, int commandId) {
    ShowDialogPrompts(
        [&host](int message, long argument) { host.SendPromptMessage(message, argument); },
        commandId);
}

void ShowDialogPrompts(const std::function<void(int message, long argument)>& send,
                       int commandId) {
    // Saving comes first: once the panes are overwritten, RestorePrompts could only bring back the
    // dialog's own texts.
    send(SavePromptState, 0);
    send(SetPromptMode, commandId);
    send(SetPromptCommand, 0);
    send(SetPromptText, DialogInputPrompt);
}

void RestorePrompts(CommandHost& host) {
    host.SendPromptMessage(RestorePromptState, 0);
}

void StartWithoutSelection(CommandHost& host, int modeId, int commandId, int promptId) {
    ShowPrompts(host, modeId, commandId, promptId);
    host.SetSelectionModeAvailability(NoSelectionModes);
}

void SetRubberBand(uint16_t mode) {
    model::GlobalDrawingState().view.cursor.feedbackMode = mode;
}

// A point fills two neighbouring slots, so points kept together need slots at least two apart,
// such as 0 and 2.
model::DrawingPoint WorkPoint(size_t slot) {
    const auto& reals = model::GlobalDrawingState().document.commandWork.reals;
    return {reals.at(slot), reals.at(slot + 1)};
}

void SetWorkPoint(size_t slot, model::DrawingPoint point) {
    auto& reals = model::GlobalDrawingState().document.commandWork.reals;
    reals.at(slot) = point.x;
    reals.at(slot + 1) = point.y;
}

} // namespace input
