#include "engine/commands/command_frame.h"

#include "engine/display/cursor_commands.h"
#include "engine/display/rubber_band.h"
#include "engine/input/command_host.h"
#include "engine/input/prompt_bar_state.h"

namespace commands {

model::RunningCommand& Running() {
    return model::GlobalDrawingState().view.runningCommand;
}

model::DrawingPoint CursorPoint() {
    const model::CursorBlock& cursor = model::GlobalDrawingState().view.cursor;
    return {cursor.x, cursor.y};
}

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

void ShowPrompts(input::CommandHost& host, int modeId, int commandId, int promptId) {
    host.SendPromptMessage(input::SetPromptMode, modeId);
    host.SendPromptMessage(input::SetPromptCommand, commandId);
    host.SendPromptMessage(input::SetPromptText, promptId);
}

void ShowPrompt(input::CommandHost& host, int promptId) {
    host.SendPromptMessage(input::SetPromptText, promptId);
}

void ClearPrompts(input::CommandHost& host) {
    ShowPrompts(host, 0, 0, 0);
}

void SetRubberBand(uint16_t mode) {
    model::GlobalDrawingState().view.cursor.feedbackMode = mode;
}

void StoreAnchor(model::DrawingPoint point) {
    display::DrawRubberBand(point.x, point.y, display::StorePointMode);
}

model::DrawingPoint WorkPoint(size_t slot) {
    const auto& reals = model::GlobalDrawingState().document.commandWork.reals;
    return {reals.at(slot), reals.at(slot + 1)};
}

void SetWorkPoint(size_t slot, model::DrawingPoint point) {
    auto& reals = model::GlobalDrawingState().document.commandWork.reals;
    reals.at(slot) = point.x;
    reals.at(slot + 1) = point.y;
}

void ClearMarkedPoints(display::CursorCommandHost& marks) {
    display::RedrawAuxiliaryPoints(marks, 0);
    model::GlobalDrawingState().document.markedPoints.count = 0;
}

} // namespace commands
