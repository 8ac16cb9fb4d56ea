/*
 * Draws lines from cursor points with three commands that are called again for each input event
 * and resume at the running step. One step stores a start point and shows a rubber line, and the
 * next adds the line from that point to the cursor. The continuous command then reuses the end as
 * the next start, while the single and angle commands go back to asking for a start. The angle
 * command first asks for an angle and puts it into the document as the grid angle. Points survive
 * between calls in the document's work values, not in the command object.
 */
#include "engine/commands/line_commands.h"

#include "engine/commands/command_feedback.h"
#include "engine/display/rubber_band.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_host.h"
#include "engine/model/editing_steps.h"

namespace commands {

namespace {

// Where the pending start points live in the document's command work values: the continuous
// and single lines share one, the angle line keeps its own.
constexpr size_t LineStartSlot = 0;
constexpr size_t AngleLineStartSlot = 2;

// The start point taken: it is the anchor of the rubber line to the cursor.
void TakeStartPoint(input::CommandFrame& frame, size_t slot, uint16_t rubberBand) {
    // The work point is written first because the anchor is read back from it.
    input::SetWorkPoint(slot, input::CursorPoint());
    StoreAnchor(input::WorkPoint(slot));
    input::SetRubberBand(rubberBand);
    input::ShowPrompt(frame.host, input::EndPointPrompt);
}

// Removes the rubber line and asks for a start point again; the stored work point is left as it
// is.
void EndLine(input::CommandFrame& frame) {
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(frame.host, input::StartPointPrompt);
}

// An angle that is no number fails both comparisons, so it is asked for again.
bool IsAngleInRange(double angle) {
    return angle >= -LargestLineAngle && angle <= LargestLineAngle;
}

} // namespace

// The step is committed on the current list before the new record is handed over. With solid set,
// line type and pitch are zeroed; otherwise they stay as InitLine left them, which is how the
// angle line calls it.
int32_t AddNewLine(input::CommandFrame& frame, model::DrawingPoint from, model::DrawingPoint to,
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
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::DrawModeText, ContinuousLineCommandId,
                                     input::StartPointPrompt);
        return input::EndCall(1);
    case 1:
        // A negative sub-state brings no point, so no start is stored and no rubber line appears.
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, LineStartSlot, input::RubberLine);
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 2, 2));
    case 2:
        if (call.subState == input::StepBackEvent) {
            EndLine(m_frame);
        } else {
            AddNewLine(m_frame, input::WorkPoint(LineStartSlot), input::CursorPoint(), true);
            // The end becomes the next start and anchor: points (0, 0), (10, 0) and (10, 5) give
            // two joined lines. This must follow AddNewLine, which still needs the old start.
            input::SetWorkPoint(LineStartSlot, input::CursorPoint());
            StoreAnchor(input::WorkPoint(LineStartSlot));
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 2, 2));
    default:
        return call.step;
    }
}

int LineCommands::SingleLineCommand() {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::DrawModeText, SingleLineCommandId,
                                     input::StartPointPrompt);
        return input::EndCall(1);
    case 1:
        input::SetWorkPoint(LineStartSlot, input::CursorPoint());
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, LineStartSlot, input::RubberLine);
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 2, 1));
    case 2:
        if (call.subState >= 0) {
            AddNewLine(m_frame, input::WorkPoint(LineStartSlot), input::CursorPoint(), true);
        }
        // Runs whether or not a line was added, so the rubber line never outlasts this step.
        EndLine(m_frame);
        return input::EndCall(input::NextStep(call.step, call.subState, 2, 1));
    default:
        return call.step;
    }
}

// Repeats the dialog until the angle is in range or the user leaves it. Only an accepted angle
// reaches the document's grid angle, and the command then waits for a start point in step 2.
int LineCommands::AskLineAngle() {
    input::ShowPrompts(m_frame.host, input::DrawModeText, AngleLineCommandId,
                       input::DialogInputPrompt);
    for (;;) {
        double angle = m_angleDialogValue;
        // A result other than 0 ends the question without EndCall, so the command stays at
        // whatever step is running.
        if (m_frame.dialogs.AskAngle(AngleLineCommandId, AngleLabelText, angle) != 0) {
            input::ClearPrompts(m_frame.host);
            m_frame.host.RefreshAllViews();
            return input::Running().step;
        }
        // Stored before the check, so a rejected angle is shown again for correction.
        m_angleDialogValue = angle;
        if (IsAngleInRange(angle)) {
            break;
        }
    }
    model::GlobalDrawingState().document.gridAngle = m_angleDialogValue;
    input::ShowPrompt(m_frame.host, input::StartPointPrompt);
    return input::EndCall(2);
}

int LineCommands::AngleLineCommand() {
    m_frame.host.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                          input::Running().commandId);
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::DrawModeText, AngleLineCommandId,
                                     input::DialogInputPrompt);
        return input::EndCall(input::FirstCallStep);
    case input::FirstCallStep:
        // The step moves on before the dialog opens, because a cancelled dialog returns the
        // running step as it then stands.
        m_frame.host.AdvanceCommandStep(1);
        return AskLineAngle();
    case 1:
        return AskLineAngle();
    case 2:
        input::SetWorkPoint(AngleLineStartSlot, input::CursorPoint());
        if (call.subState == input::StepBackEvent) {
            // Stepping back from the start point reopens the angle question. EndCall comes first
            // for the same reason as above: a cancel returns the running step.
            input::EndCall(1);
            return AskLineAngle();
        }
        if (call.subState >= 0) {
            TakeStartPoint(m_frame, AngleLineStartSlot, input::RubberAngleLine);
            // The cursor handling holds the cursor on the line through the start point.
            display::DrawRubberBand(input::WorkPoint(AngleLineStartSlot).x,
                                    input::WorkPoint(AngleLineStartSlot).y,
                                    display::StoreGridOriginMode);
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 3, 2));
    case 3:
        if (call.subState >= 0) {
            // Passes false for solid, unlike the other two commands, so this line keeps its
            // initial line type and pitch.
            AddNewLine(m_frame, input::WorkPoint(AngleLineStartSlot), input::CursorPoint(), false);
        }
        EndLine(m_frame);
        return input::EndCall(input::NextStep(call.step, call.subState, 3, 2));
    default:
        return call.step;
    }
}

} // namespace commands
