/*
 * Two click-driven commands written as step machines: each call reads the running step, handles
 * one click and returns the step to run next. A negative subState takes the last point back, so
 * that branch restores the prompt and rubber band of the step before. What has to outlive a call
 * sits in the object: m_points collects the clicks of the three-point arc, and m_values keeps the
 * dialog's last input to offer it again. Both commands commit the editing step just before they
 * add their arc.
 */
#include "engine/commands/arc_commands.h"

#include "engine/commands/centre_marks.h"
#include "engine/commands/command_feedback.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/rubber_band.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_host.h"
#include "engine/model/editing_steps.h"
#include "engine/model/geometry_kernel.h"

namespace commands {

namespace {

// Passed to DrawRubberBand once, when the end point is taken and before the band changes from a
// line to a three-point arc.
constexpr int16_t StoreSecondPointMode = 100;

// Compares exactly, without a tolerance: it catches a second click on the very same coordinates,
// not one close by.
bool SamePoint(model::DrawingPoint a, model::DrawingPoint b) {
    return a.x == b.x && a.y == b.y;
}

void AddCentreMarkOf(const input::ArcCenterRadiusValues& values, model::DrawingPoint centre) {
    switch (values.centreMark) {
    case input::CentreMarkKind::Point:
        AddCentreMark(centre.x, centre.y);
        return;
    case input::CentreMarkKind::CrossLines:
        AddCentreCrossLines(centre.x, centre.y);
        return;
    case input::CentreMarkKind::CentreCross: {
        const double length =
            CentreCrossLength(values, model::GlobalDrawingState().document.unitFactor);
        AddCentreCross(centre.x, centre.y, length, length, 0);
        return;
    }
    case input::CentreMarkKind::None:
        return;
    }
}

// A new arc record with the current attributes and pitch; its geometry is filled by the caller.
model::ElementRecord NewArcRecord() {
    model::ElementRecord record;
    record.InitArc();
    record.type = model::ElementType::Arc;
    record.arc.pitch = model::GlobalDrawingState().currentPitch;
    return record;
}

} // namespace

// Only equal angles are refused. An end below the start passes and gives a negative sweep.
bool MakesArc(const input::ArcCenterRadiusValues& values) {
    return values.radius > 0 && values.endAngle != values.startAngle;
}

double CentreCrossLength(const input::ArcCenterRadiusValues& values, double unitFactor) {
    // With unitFactor 1, projection length 3 and radius 10 this is 2 * (3 + 10) = 26: each arm
    // reaches 13 from the centre, 3 beyond the circle.
    return 2 * (unitFactor * values.projectionLength + values.radius);
}

bool ArcCommands::AskCenterRadius() {
    for (;;) {
        // The dialog edits a copy, so Cancel drops what was typed in that round.
        input::ArcCenterRadiusValues values = m_values;
        if (!m_frame.dialogs.AskArcCenterRadius(values)) {
            return false;
        }
        // Kept before the check, so that after a refused entry the dialog opens again with the
        // radius and angles just typed. The centre mark is kept only once the entry makes an arc.
        m_values.radius = values.radius;
        m_values.endAngle = values.endAngle;
        m_values.startAngle = values.startAngle;
        if (!MakesArc(values)) {
            continue;
        }
        m_values.centreMark = values.centreMark;
        // A mark kind without a projection length leaves the remembered one alone, ready for the
        // next time it is needed.
        if (input::TakesProjectionLength(values.centreMark)) {
            m_values.projectionLength = values.projectionLength;
        }
        return true;
    }
}

void ArcCommands::AddCenterRadiusArc(model::DrawingPoint centre) {
    model::ElementRecord record = NewArcRecord();
    record.arc.cx = centre.x;
    record.arc.cy = centre.y;
    record.arc.ra = m_values.radius;
    record.arc.rb = m_values.radius;
    record.arc.start = m_values.startAngle;
    // The sweep is signed and not normalised: start 30 and end 120 give 90, start 90 and end 0
    // give -90.
    record.arc.sweep = m_values.endAngle - m_values.startAngle;
    // Closes the step before, so that the arc and the centre mark added below form one step of
    // their own.
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    m_frame.addDrawnElement(record);
    AddCentreMarkOf(m_values, centre);
}

int ArcCommands::ArcCenterRadiusCommand() {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::DrawModeText, ArcCenterRadiusCommandId,
                                     input::CentrePointPrompt);
        return input::EndCall(1);
    case 1: {
        // Removes the mark of an earlier centre before the branch, so going back leaves none
        // behind either.
        ClearMarkedPoints(m_marks);
        if (call.subState < 0) {
            return input::EndCall(input::NextStep(call.step, call.subState, 1, 1));
        }
        const model::DrawingPoint centre = input::CursorPoint();
        display::AddAuxiliaryPoint(m_marks, centre.x, centre.y, 0);
        input::ShowPrompt(m_frame.host, input::DialogInputPrompt);
        const bool confirmed = AskCenterRadius();
        // The temporary mark goes whether the dialog was confirmed or cancelled, and before the
        // arc is added. Both outcomes then ask for the next centre.
        ClearMarkedPoints(m_marks);
        if (confirmed) {
            AddCenterRadiusArc(centre);
        }
        input::ShowPrompt(m_frame.host, input::CentrePointPrompt);
        return input::EndCall(input::NextStep(call.step, call.subState, 1, 1));
    }
    case input::EndCallStep:
        ClearMarkedPoints(m_marks);
        return call.step;
    default:
        return call.step;
    }
}

// Step 2 of the three-point arc. Going back drops the line band and asks for the start again; the
// old start needs no clearing, because the next click overwrites it.
int16_t ArcCommands::TakeEndPoint(const model::RunningCommand& call) {
    if (call.subState < 0) {
        input::SetRubberBand(input::NoRubberBand);
        input::ShowPrompt(m_frame.host, input::StartPointPrompt);
        return input::NextStep(call.step, call.subState, 3, 1);
    }
    const model::DrawingPoint cursor = input::CursorPoint();
    if (SamePoint(cursor, m_points.start)) {
        // An end on the start is ignored: the step, prompt and band stay as they are and the next
        // click is tried instead.
        return call.step;
    }
    display::DrawRubberBand(cursor.x, cursor.y, StoreSecondPointMode);
    m_points.end = cursor;
    input::SetRubberBand(input::RubberThreePointArc);
    input::ShowPrompt(m_frame.host, input::PassingPointPrompt);
    return input::NextStep(call.step, call.subState, 3, 1);
}

// Step 3, which finishes the arc. Going back returns to the line band from the start and asks for
// the end point again.
int16_t ArcCommands::TakePassingPoint(const model::RunningCommand& call) {
    if (call.subState < 0) {
        input::ShowPrompt(m_frame.host, input::EndPointPrompt);
        input::SetRubberBand(input::RubberLine);
        return input::NextStep(call.step, call.subState, 3, 1);
    }
    const model::DrawingPoint cursor = input::CursorPoint();
    if (SamePoint(cursor, m_points.start) || SamePoint(cursor, m_points.end)) {
        return call.step;
    }
    model::ElementRecord record = NewArcRecord();
    // The passing point goes in the middle, between start and end. A nonzero result also leaves
    // the command waiting for another click; since nothing is committed until after this test, a
    // refused point leaves no trace in the editing steps.
    if (model::CircleFrom3Points(m_points.start.x, m_points.start.y, cursor.x, cursor.y,
                                 m_points.end.x, m_points.end.y, record.arc) != 0) {
        return call.step;
    }
    m_points.passing = cursor;
    input::SetRubberBand(input::NoRubberBand);
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    record.arc.rotation = 0;
    m_frame.addDrawnElement(record);
    input::ShowPrompt(m_frame.host, input::StartPointPrompt);
    return input::NextStep(call.step, call.subState, 3, 1);
}

int ArcCommands::ArcThreePointsCommand() {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::DrawModeText, ArcThreePointsCommandId,
                                     input::StartPointPrompt);
        return input::EndCall(1);
    case 1:
        if (call.subState >= 0) {
            m_points.start = input::CursorPoint();
            StoreAnchor(m_points.start);
            input::SetRubberBand(input::RubberLine);
            input::ShowPrompt(m_frame.host, input::EndPointPrompt);
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 3, 1));
    case 2:
        return input::EndCall(TakeEndPoint(call));
    case 3:
        return input::EndCall(TakePassingPoint(call));
    default:
        return call.step;
    }
}

} // namespace commands
