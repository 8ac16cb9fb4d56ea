#include "engine/commands/arc_commands.h"

#include "engine/commands/centre_marks.h"
#include "engine/commands/command_dialogs.h"
#include "engine/display/cursor_commands.h"
#include "engine/display/rubber_band.h"
#include "engine/input/command_host.h"
#include "engine/model/editing_steps.h"
#include "engine/model/geometry_kernel.h"

namespace commands {

namespace {

constexpr int16_t StoreSecondPointMode = 100;

bool SamePoint(model::DrawingPoint a, model::DrawingPoint b) {
    return a.x == b.x && a.y == b.y;
}

void AddCentreMarkOf(const ArcCenterRadiusValues& values, model::DrawingPoint centre) {
    switch (values.centreMark) {
    case CentreMarkKind::Point:
        AddCentreMark(centre.x, centre.y);
        return;
    case CentreMarkKind::CrossLines:
        AddCentreCrossLines(centre.x, centre.y);
        return;
    case CentreMarkKind::CentreCross: {
        const double length =
            CentreCrossLength(values, model::GlobalDrawingState().document.unitFactor);
        AddCentreCross(centre.x, centre.y, length, length, 0);
        return;
    }
    case CentreMarkKind::None:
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

bool TakesProjectionLength(CentreMarkKind kind) {
    return kind == CentreMarkKind::CentreCross;
}

bool MakesArc(const ArcCenterRadiusValues& values) {
    return values.radius > 0 && values.endAngle != values.startAngle;
}

double CentreCrossLength(const ArcCenterRadiusValues& values, double unitFactor) {
    return 2 * (unitFactor * values.projectionLength + values.radius);
}

bool ArcCommands::AskCenterRadius() {
    for (;;) {
        ArcCenterRadiusValues values = m_values;
        if (!m_frame.dialogs.AskArcCenterRadius(values)) {
            return false;
        }
        m_values.radius = values.radius;
        m_values.endAngle = values.endAngle;
        m_values.startAngle = values.startAngle;
        if (!MakesArc(values)) {
            continue;
        }
        m_values.centreMark = values.centreMark;
        if (TakesProjectionLength(values.centreMark)) {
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
    record.arc.sweep = m_values.endAngle - m_values.startAngle;
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    m_frame.addDrawnElement(record);
    AddCentreMarkOf(m_values, centre);
}

int ArcCommands::ArcCenterRadiusCommand() {
    const model::RunningCommand call = Running();
    switch (call.step) {
    case FirstCallStep:
    case OtherViewStartStep:
        ShowPrompts(m_frame.host, DrawModeText, ArcCenterRadiusCommandId, CentrePointPrompt);
        m_frame.host.SetSelectionModeAvailability(input::NoSelectionModes);
        return EndCall(1);
    case 1: {
        ClearMarkedPoints(m_frame.marks);
        if (call.subState < 0) {
            return EndCall(NextStep(call.step, call.subState, 1, 1));
        }
        const model::DrawingPoint centre = CursorPoint();
        display::AddAuxiliaryPoint(m_frame.marks, centre.x, centre.y, 0);
        ShowPrompt(m_frame.host, DialogInputPrompt);
        const bool confirmed = AskCenterRadius();
        ClearMarkedPoints(m_frame.marks);
        if (confirmed) {
            AddCenterRadiusArc(centre);
        }
        ShowPrompt(m_frame.host, CentrePointPrompt);
        return EndCall(NextStep(call.step, call.subState, 1, 1));
    }
    case EndStep:
        ClearMarkedPoints(m_frame.marks);
        return call.step;
    default:
        return call.step;
    }
}

int16_t ArcCommands::TakeEndPoint(const model::RunningCommand& call) {
    if (call.subState < 0) {
        SetRubberBand(NoRubberBand);
        ShowPrompt(m_frame.host, StartPointPrompt);
        return NextStep(call.step, call.subState, 3, 1);
    }
    const model::DrawingPoint cursor = CursorPoint();
    if (SamePoint(cursor, m_points.start)) {
        return call.step;
    }
    display::DrawRubberBand(cursor.x, cursor.y, StoreSecondPointMode);
    m_points.end = cursor;
    SetRubberBand(RubberThreePointArc);
    ShowPrompt(m_frame.host, PassingPointPrompt);
    return NextStep(call.step, call.subState, 3, 1);
}

int16_t ArcCommands::TakePassingPoint(const model::RunningCommand& call) {
    if (call.subState < 0) {
        ShowPrompt(m_frame.host, EndPointPrompt);
        SetRubberBand(RubberLine);
        return NextStep(call.step, call.subState, 3, 1);
    }
    const model::DrawingPoint cursor = CursorPoint();
    if (SamePoint(cursor, m_points.start) || SamePoint(cursor, m_points.end)) {
        return call.step;
    }
    model::ElementRecord record = NewArcRecord();
    if (model::CircleFrom3Points(m_points.start.x, m_points.start.y, cursor.x, cursor.y,
                                 m_points.end.x, m_points.end.y, record.arc) != 0) {
        return call.step;
    }
    m_points.passing = cursor;
    SetRubberBand(NoRubberBand);
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    record.arc.rotation = 0;
    m_frame.addDrawnElement(record);
    ShowPrompt(m_frame.host, StartPointPrompt);
    return NextStep(call.step, call.subState, 3, 1);
}

int ArcCommands::ArcThreePointsCommand() {
    const model::RunningCommand call = Running();
    switch (call.step) {
    case FirstCallStep:
    case OtherViewStartStep:
        ShowPrompts(m_frame.host, DrawModeText, ArcThreePointsCommandId, StartPointPrompt);
        m_frame.host.SetSelectionModeAvailability(input::NoSelectionModes);
        return EndCall(1);
    case 1:
        if (call.subState >= 0) {
            m_points.start = CursorPoint();
            StoreAnchor(m_points.start);
            SetRubberBand(RubberLine);
            ShowPrompt(m_frame.host, EndPointPrompt);
        }
        return EndCall(NextStep(call.step, call.subState, 3, 1));
    case 2:
        return EndCall(TakeEndPoint(call));
    case 3:
        return EndCall(TakePassingPoint(call));
    default:
        return call.step;
    }
}

} // namespace commands
