/*
 * Runs a dialog loop that turns tool positions read from a device into drawing elements. The
 * command's step decides whether a call runs the loop, only moves the step on or cleans up. Inside
 * the loop, one set of values carries the radio choices into each capture and the reading's
 * message back to the next dialog. A single line takes two readings, so its first point is held in
 * members between passes, while marks, repaint flag and running step live in the global drawing
 * state.
 */
#include "cam/coordinate_capture.h"

#include <algorithm>

#include "cam/cam_texts.h"
#include "cam/path/cut_order.h"
#include "cam/tool_position.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/view_transform.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_tables.h"
#include "engine/input/prompt_bar_state.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/view_update_sink.h"

namespace cam {

int CoordinateCaptureCommand::OnCaptureCoordinate() {
    model::RunningCommand& running = model::GlobalDrawingState().view.runningCommand;
    ShowPrompt();
    switch (running.step) {
    case input::EndCallStep:
        RemoveMarkedPoints();
        return running.step;
    case input::StartInOtherViewStep:
        model::GlobalDrawingState().selectionModeMask = 0;
        break;
    // Step 0 is raised to 1 before the loop runs, and the step is worked out again after it: a
    // click code of 0 then gives 2, where a further call opens no dialog, while -1 leaves 1, so
    // that the next call opens it again.
    case 0:
        running.step = 1;
        RunCaptureLoop();
        break;
    case 1:
        RunCaptureLoop();
        break;
    default:
        break;
    }
    running.step = NextCaptureStep(running.step, running.subState);
    return running.step;
}

void CoordinateCaptureCommand::ShowPrompt() {
    m_host.SendPromptMessage(input::SetPromptMode, DrawingModeText);
    m_host.SendPromptMessage(input::SetPromptCommand, CoordinateCaptureCommandId);
    m_host.SendPromptMessage(input::SetPromptText, DialogPromptText);
}

void CoordinateCaptureCommand::RunCaptureLoop() {
    CoordCaptureValues values{"", SelectedToolDevice(), m_drawing};
    model::GlobalDrawingState().repaintFlag = 0;
    m_hasFirstPoint = false;
    while (m_host.RunCaptureDialog(values)) {
        // The choices are kept only when a capture was asked for; ending the dialog drops a radio
        // changed since the last one.
        m_drawing = values.drawing;
        StoreSelectedToolDevice(values.device);
        Capture(values);
    }
    m_hasFirstPoint = false;
    RemoveMarkedPoints();
    RedrawAfterCaptures();
}

// With the automatic redraw on, the drawing is shown again: re-zoomed when the element drawing
// asked for it (text that only a full repaint cleans), else by drawing every element.
void CoordinateCaptureCommand::RedrawAfterCaptures() {
    model::DrawingState& state = model::GlobalDrawingState();
    if (state.editingOptions.cleanRedraw) {
        // The flag was cleared when the loop began, so it tells only of repaints asked for since
        // then.
        if (state.repaintFlag != 0) {
            m_host.ApplyZoom(display::RecomputeMappingOnly);
        } else if (model::ElementList* list = state.currentElementList) {
            model::ActiveViewUpdates().DrawAndUpdateViews(*list, 0, list->recordCount - 1,
                                                          state.defaultDrawRequest);
        }
    }
    state.repaintFlag = 0;
    m_host.RefreshAllViews();
}

void CoordinateCaptureCommand::Capture(CoordCaptureValues& values) {
    model::DrawingState& state = model::GlobalDrawingState();
    if (state.undoLock == 0 && state.currentElementList != nullptr) {
        model::CommitStep(*state.currentElementList);
    }
    double x = 0;
    double y = 0;
    m_host.SaveDocumentContext();
    const int read = ReadToolPosition(x, y, values.message, values.device, m_host.Devices());
    // Loaded before the result is looked at, so the context also comes back after a failed
    // reading. Such a reading keeps a first point already taken, and the second can be tried
    // again.
    m_host.LoadDocumentContext();
    if (read == 0) {
        return;
    }
    if (values.drawing != CaptureSingleLine) {
        AddAuxiliaryPoint(x, y);
    } else if (!m_hasFirstPoint) {
        m_firstX = x;
        m_firstY = y;
        m_hasFirstPoint = true;
        m_host.AddMarkedPoint(x, y);
        m_host.Beep();
        // Leaves early because the reset below would forget the point just taken. An auxiliary
        // point drawn before the second reading does reach that reset, and the line then starts
        // over.
        return;
    } else {
        RemoveMarkedPoints();
        AddSingleLine(x, y);
    }
    m_host.UpdateViewsAfterCapture();
    m_host.Beep();
    m_hasFirstPoint = false;
}

void CoordinateCaptureCommand::AddAuxiliaryPoint(double x, double y) {
    model::ElementRecord record = display::NewAuxiliaryRecord(model::GlobalDrawingState());
    // A point is stored as a line whose two ends coincide.
    record.line.x1 = record.line.x2 = x;
    record.line.y1 = record.line.y2 = y;
    model::AddElementAndDraw(record);
}

void CoordinateCaptureCommand::AddSingleLine(double x, double y) {
    model::ElementRecord record;
    record.InitLine();
    record.type = model::ElementType::Line;
    record.pen = 1;
    record.lineType = 0;
    record.line.x1 = m_firstX;
    record.line.y1 = m_firstY;
    record.line.x2 = x;
    record.line.y2 = y;
    record.line.pitch = 0;
    AddDrawnElement(record);
}

// The marked points are taken off the views and forgotten, so a later capture marks afresh.
void CoordinateCaptureCommand::RemoveMarkedPoints() {
    model::MarkedPointTable& marks = model::GlobalDrawingState().document.markedPoints;
    if (marks.count > 0) {
        m_host.RemoveMarkedPoints();
        marks.count = 0;
    }
}

int16_t NextCaptureStep(int16_t step, int16_t subState) {
    // Step 1 with code 0 gives 2, and 2 stays 2; a code below -1 leaves the step as it is.
    if (subState >= 0) {
        return static_cast<int16_t>(std::min(step + 1, 2));
    }
    if (subState == -1) {
        return static_cast<int16_t>(std::max(step - 1, 1));
    }
    return step;
}

void BindCoordinateCaptureCommand(input::CommandTables& tables, CoordinateCaptureCommand& command) {
    tables.Bind(CoordinateCaptureCommandId, [&command] { return command.OnCaptureCoordinate(); });
}

} // namespace cam
