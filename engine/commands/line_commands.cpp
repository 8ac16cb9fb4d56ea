#include "engine/commands/line_commands.h"

#include "engine/commands/command_dialogs.h"
#include "engine/display/rubber_band.h"
#include "engine/input/command_host.h"
#include "engine/model/editing_steps.h"

namespace commands {

namespace {

constexpr int FirstCommandButton = 999;
constexpr int LastCommandButton = 11000;

// Where the pending start points live in the document's command work values: the continuous
// and single lines share one, the angle line keeps its own.
constexpr size_t LineStartSlot = 0;
constexpr size_t AngleLineStartSlot = 2;

void StartLineCommand(CommandFrame& frame, int commandId) {
    ShowPrompts(frame.host, DrawModeText, commandId, StartPointPrompt);
    frame.host.SetSelectionModeAvailability(input::NoSelectionModes);
}

// The start point taken: it is the anchor of the rubber line to the cursor.
void TakeStartPoint(CommandFrame& frame, size_t slot, uint16_t rubberBand) {
    SetWorkPoint(slot, CursorPoint());
    StoreAnchor(WorkPoint(slot));
    SetRubberBand(rubberBand);
    ShowPrompt(frame.host, EndPointPrompt);
}

void EndLine(CommandFrame& frame) {
    SetRubberBand(NoRubberBand);
    ShowPrompt(frame.host, StartPointPrompt);
}

bool IsAngleInRange(double angle) {
    return angle >= -LargestLineAngle && angle <= LargestLineAngle;
}

} // namespace

int32_t AddNewLine(CommandFrame& frame, model::DrawingPoint from, model::DrawingPoint to,
                   bool solid) {
    model::DrawingState& state = model::GlobalDrawingState();
    model::ElementRecord record;
    record.InitLine();
    record.line.x1 = from.x;
    record.line.y1 = from.y;
    record.line.x2 = to.x;
    record.line.y2 = to.y;
    model::CommitStep(*state.currentElementList);
    record.type = model::ElementType::Line;
    if (solid) {
        record.lineType = 0;
        record.line.pitch = 0;
    }
    return frame.addDrawnElement(record);
}

int LineCommands::ContinuousLineCommand() {
    const model::RunningCommand call = Running();
    switch (call.step) {
    case FirstCallStep:
    case OtherViewStartStep:
        StartLineCommand(m_frame, ContinuousLineCommandId);
        return EndCall(1);
    case 1:
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, LineStartSlot, RubberLine);
        }
        return EndCall(NextStep(call.step, call.subState, 2, 2));
    case 2:
        if (call.subState == StepBackEvent) {
            EndLine(m_frame);
        } else {
            AddNewLine(m_frame, WorkPoint(LineStartSlot), CursorPoint(), true);
            SetWorkPoint(LineStartSlot, CursorPoint());
            StoreAnchor(WorkPoint(LineStartSlot));
        }
        return EndCall(NextStep(call.step, call.subState, 2, 2));
    default:
        return call.step;
    }
}

int LineCommands::SingleLineCommand() {
    const model::RunningCommand call = Running();
    switch (call.step) {
    case FirstCallStep:
    case OtherViewStartStep:
        StartLineCommand(m_frame, SingleLineCommandId);
        return EndCall(1);
    case 1:
        SetWorkPoint(LineStartSlot, CursorPoint());
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, LineStartSlot, RubberLine);
        }
        return EndCall(NextStep(call.step, call.subState, 2, 1));
    case 2:
        if (call.subState >= 0) {
            AddNewLine(m_frame, WorkPoint(LineStartSlot), CursorPoint(), true);
        }
        EndLine(m_frame);
        return EndCall(NextStep(call.step, call.subState, 2, 1));
    default:
        return call.step;
    }
}

int16_t LineCommands::AskLineAngle() {
    ShowPrompts(m_frame.host, DrawModeText, AngleLineCommandId, DialogInputPrompt);
    for (;;) {
        double angle = m_angleDialogValue;
        if (m_frame.dialogs.AskAngle(AngleLineCommandId, AngleLabelText, angle) != 0) {
            ClearPrompts(m_frame.host);
            m_frame.host.RefreshAllViews();
            return 0;
        }
        m_angleDialogValue = angle;
        if (IsAngleInRange(angle)) {
            break;
        }
    }
    model::GlobalDrawingState().document.gridAngle = m_angleDialogValue;
    ShowPrompt(m_frame.host, StartPointPrompt);
    return 2;
}

int LineCommands::AngleLineCommand() {
    m_frame.host.SetCommandButtonsPressed(FirstCommandButton, LastCommandButton,
                                          Running().commandId);
    const model::RunningCommand call = Running();
    switch (call.step) {
    case OtherViewStartStep:
        ShowPrompts(m_frame.host, DrawModeText, AngleLineCommandId, DialogInputPrompt);
        m_frame.host.SetSelectionModeAvailability(input::NoSelectionModes);
        return EndCall(FirstCallStep);
    case FirstCallStep:
        m_frame.host.AdvanceCommandStep(1);
        return AskLineAngle() == 0 ? Running().step : EndCall(2);
    case 1:
        return AskLineAngle() == 0 ? Running().step : EndCall(2);
    case 2:
        SetWorkPoint(AngleLineStartSlot, CursorPoint());
        if (call.subState == StepBackEvent) {
            EndCall(1);
            return AskLineAngle() == 0 ? Running().step : EndCall(2);
        }
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, AngleLineStartSlot, RubberAngleLine);
            // The cursor handling holds the cursor on the line through the start point.
            display::DrawRubberBand(WorkPoint(AngleLineStartSlot).x,
                                    WorkPoint(AngleLineStartSlot).y, display::StoreGridOriginMode);
        }
        return EndCall(NextStep(call.step, call.subState, 3, 2));
    case 3:
        if (call.subState >= 0) {
            AddNewLine(m_frame, WorkPoint(AngleLineStartSlot), CursorPoint(), false);
        }
        EndLine(m_frame);
        return EndCall(NextStep(call.step, call.subState, 3, 2));
    default:
        return call.step;
    }
}

} // namespace commands
