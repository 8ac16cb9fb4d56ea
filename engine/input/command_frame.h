#pragma once
// The frame every interactive command runs in (the drawing and editing commands, the import and
// the delete-drawing command). The view calls a command's routine once when the command starts
// and once per input event; the routine reads the step counter and the input event of the
// view's running command and the snapped cursor point from the drawing state, does its step,
// sets the prompt bar and the rubber band, and moves the step counter on itself. The frame
// gathers what the routines reach around them and the small rules they share.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/input/command_tables.h"
#include "engine/model/drawing_state.h"

namespace input {

class CommandDialogs;
class CommandHost;

struct CommandFrame {
    CommandHost& host;       // prompt bar, buttons, selection modes, steps, views
    CommandDialogs& dialogs; // the modal dialogs
    // Appends a new element after the last one of the machining path (cut-order continuation,
    // connecting line) on the current layer and draws it; 0 when refused.
    std::function<int32_t(model::ElementRecord&)> addDrawnElement;
};

// Input events of a call.
inline constexpr int16_t ClickEvent = 0;
inline constexpr int16_t FinishEvent = 1;    // "指定終了": a point at the last mouse position
inline constexpr int16_t StepBackEvent = -1; // "前戻り"

// Prompt bar ids the commands share.
inline constexpr int DrawModeText = 1067;      // "作図"
inline constexpr int MachiningModeText = 5499; // "加工"
inline constexpr int StartPointPrompt = 22001;
inline constexpr int EndPointPrompt = 22002;
inline constexpr int CentrePointPrompt = 22011;
inline constexpr int PassingPointPrompt = 22058;
inline constexpr int DialogInputPrompt = 22100;
inline constexpr int ProcessingPrompt = 22038; // "データ処理中"

// Rubber-band modes of the commands.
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

void ShowPrompts(CommandHost& host, int modeId, int commandId, int promptId);
void ShowPrompt(CommandHost& host, int promptId);
// The three panes cleared.
void ClearPrompts(CommandHost& host);
// A modal dialog opens: the bar remembers its texts, then shows the command's id in the first
// pane, nothing in the second and "ダイアログ内の項目を入力してください。" in the third.
void ShowDialogPrompts(CommandHost& host, int commandId);
// The same messages to a sink of prompt-bar messages.
void ShowDialogPrompts(const std::function<void(int message, long argument)>& send,
                       int commandId);
// The dialog has closed: the remembered texts come back.
void RestorePrompts(CommandHost& host);
// The start of a command that selects no elements: its prompt panes and no selection mode
// offered.
void StartWithoutSelection(CommandHost& host, int modeId, int commandId, int promptId);

// The feedback the view draws from the cursor while the command waits.
void SetRubberBand(uint16_t mode);

// A point kept between calls in the document's command work values, at slot and slot + 1.
model::DrawingPoint WorkPoint(size_t slot);
void SetWorkPoint(size_t slot, model::DrawingPoint point);

} // namespace input
