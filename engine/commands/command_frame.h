#pragma once
// The frame every interactive drawing and editing command runs in. The view calls a command's
// routine once when the command starts and once per input event; the routine reads the step
// counter and the input event of the view's running command and the snapped cursor point from
// the drawing state, does its step, sets the prompt bar and the rubber band, and moves the step
// counter on itself. The frame gathers what the routines reach around them and the small rules
// they share.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/model/drawing_state.h"

namespace display {
class CursorCommandHost;
}
namespace input {
class CommandHost;
}

namespace commands {

class CommandDialogs;

struct CommandFrame {
    input::CommandHost& host;          // prompt bar, buttons, selection modes, steps, views
    CommandDialogs& dialogs;           // the modal dialogs
    display::CursorCommandHost& marks; // the marked points in every view
    // Appends a new line or arc after the last element of the machining path (cut-order
    // continuation, connecting line) on the current layer and draws it; 0 when refused.
    std::function<int32_t(model::ElementRecord&)> addDrawnElement;
};

// Input events of a call.
inline constexpr int16_t ClickEvent = 0;
inline constexpr int16_t FinishEvent = 1;    // "指定終了": a point at the last mouse position
inline constexpr int16_t StepBackEvent = -1; // "前戻り"

// Step counter values of the calls that are not steps.
inline constexpr int16_t FirstCallStep = 0;
inline constexpr int16_t OtherViewStartStep = -1;
inline constexpr int16_t EndStep = -2;

// Prompt bar ids the drawing commands share.
inline constexpr int DrawModeText = 1067;      // "作図"
inline constexpr int MachiningModeText = 5499; // "加工"
inline constexpr int StartPointPrompt = 22001;
inline constexpr int EndPointPrompt = 22002;
inline constexpr int CentrePointPrompt = 22011;
inline constexpr int PassingPointPrompt = 22058;
inline constexpr int DialogInputPrompt = 22100;

// Rubber-band modes of the drawing commands.
inline constexpr uint16_t NoRubberBand = 0;
inline constexpr uint16_t RubberLine = 1;
inline constexpr uint16_t RubberAngleLine = 6;
inline constexpr uint16_t RubberThreePointArc = 11;

// The running command of the loaded view and the point of this call.
model::RunningCommand& Running();
model::DrawingPoint CursorPoint();

// The step rule: after a point (event 0 or above) the counter goes up by one, and past last it
// becomes overflowTo (last itself to stay there, 1 to start over); after "前戻り" it goes down by
// one, not below 1; other events leave it.
int16_t NextStep(int16_t step, int16_t event, int16_t last, int16_t overflowTo);
// Stores the next step in the running command and gives it back as the routine's result.
int EndCall(int16_t step);

void ShowPrompts(input::CommandHost& host, int modeId, int commandId, int promptId);
void ShowPrompt(input::CommandHost& host, int promptId);
// The three panes cleared.
void ClearPrompts(input::CommandHost& host);

void SetRubberBand(uint16_t mode);
// Stores the point as the rubber band's anchor.
void StoreAnchor(model::DrawingPoint point);

// A point kept between calls in the document's command work values, at slot and slot + 1.
model::DrawingPoint WorkPoint(size_t slot);
void SetWorkPoint(size_t slot, model::DrawingPoint point);

// Removes the temporary marked points from every view and empties the table.
void ClearMarkedPoints(display::CursorCommandHost& marks);

// The running command's routine bound to a command id; the frame outlives the tables.
using CommandStep = std::function<int()>;

} // namespace commands
