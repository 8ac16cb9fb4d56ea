#include "engine/commands/distance_command.h"

#include "engine/commands/command_feedback.h"
#include "engine/display/coordinate_readout.h"
#include "engine/display/cursor_commands.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_host.h"
#include "engine/model/geometry_kernel.h"
#include "platform/cp932.h"
#include "platform/number_text.h"

namespace commands {

namespace {

// Where the first point waits for the second in the document's command work values.
constexpr size_t FirstPointSlot = 4;

std::string FixedText3(double value) {
    return platform::FormatRealFixed(value, 3);
}

} // namespace

DistanceTexts MeasureDistance(model::DrawingPoint first, model::DrawingPoint second,
                              std::string_view unitName) {
    double length = 0;
    double angle = 0;
    if (model::VectorLengthAngle(first.x, first.y, second.x, second.y, length, angle) != 0) {
        length = 0;
        angle = 0;
    }
    DistanceTexts texts;
    texts.distance = FixedText3(length) + std::string(unitName);
    texts.angle = FixedText3(angle) + "°";
    texts.distanceLine = "距離 " + texts.distance;
    texts.angleLine = "角度 " + texts.angle;
    return texts;
}

void DistanceCommand::Measure(model::DrawingPoint second) {
    const model::DrawingPoint first = input::WorkPoint(FirstPointSlot);
    display::AddAuxiliaryPoint(m_marks, first.x, first.y, 0);
    display::AddAuxiliaryPoint(m_marks, second.x, second.y, 0);
    const model::DrawingState& state = model::GlobalDrawingState();
    const DistanceTexts texts = MeasureDistance(
        first, second, platform::Cp932ToUtf8Lossy(state.document.header.unitName.View()));
    input::ShowPrompt(m_frame.host, input::DialogInputPrompt);
    display::SetCoordinateTexts(texts.distanceLine, texts.angleLine);
    m_frame.dialogs.ShowInfoDialog2(TwoPointDistanceCommandId, {DistanceLabelText, AngleLabelText2},
                                    {texts.distance, texts.angle});
    ClearMarkedPoints(m_marks);
    input::ShowPrompt(m_frame.host, input::StartPointPrompt);
}

int DistanceCommand::TwoPointDistanceCommand() {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(m_frame.host, input::MachiningModeText,
                                     TwoPointDistanceCommandId, input::StartPointPrompt);
        return input::EndCall(1);
    case 1:
        input::SetWorkPoint(FirstPointSlot, input::CursorPoint());
        if (call.subState >= 0) {
            StoreAnchor(input::WorkPoint(FirstPointSlot));
            input::SetRubberBand(input::RubberLine);
            input::ShowPrompt(m_frame.host, input::EndPointPrompt);
        }
        return input::EndCall(input::NextStep(call.step, call.subState, 3, 1));
    case 2:
        input::SetRubberBand(input::NoRubberBand);
        if (call.subState < 0) {
            input::ShowPrompt(m_frame.host, input::StartPointPrompt);
            return input::EndCall(input::NextStep(call.step, call.subState, 3, 1));
        }
        m_frame.host.AdvanceCommandStep(1);
        Measure(input::CursorPoint());
        return input::EndCall(input::NextStep(input::Running().step, call.subState, 3, 1));
    case input::EndCallStep:
        ClearMarkedPoints(m_marks);
        return call.step;
    default:
        return call.step;
    }
}

} // namespace commands
