#pragma once
// The three commands that change the cut order of the machining path: the change by clicks
// (4206), which works on a renumbered copy of the path and rebuilds the path with its connecting
// lines when the input ends; the reversal (4207) after a question; and the optimisation (4208)
// from a clicked start point. Each leaves its change as the current editing step, so that undo
// takes it back; while 4206 runs, undo does nothing.

#include <cstdint>

#include "cam/path/cut_order_optimizer.h"

namespace input {
class BusyDialogs;
class CommandTables;
} // namespace input

namespace cam {

inline constexpr int ChangeCutOrderCommandId = 4206;
inline constexpr int ReverseCutOrderCommandId = 4207;
inline constexpr int OptimizeCutOrderCommandId = 4208;

// The keys held at a click that 4206 reads.
inline constexpr int16_t SetNextNumberKey = 17; // Ctrl
inline constexpr int16_t ReverseElementKey = 18; // Alt

// What the commands ask of the windows. The user interface implements it; tests record the calls.
class CutOrderHost {
public:
    virtual ~CutOrderHost() = default;

    virtual void SendPromptMessage(int message, long argument) = 0;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(int textId, int captionId) = 0;
    // A message box with OK; caption 0 is the program's own.
    virtual void ShowMessage(int textId, int captionId) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    // Ends the command in every view, empties the prompt bar and redraws every view.
    virtual void RefreshAllViews() = 0;
    virtual void ApplyZoom(double code) = 0;
    // The busy dialog of a long search, whose Cancel stops it.
    virtual input::BusyDialogs& Busy() = 0;
    // Lets pending messages through with the active view's context kept; false after Cancel.
    virtual bool KeepWorking() = 0;

    // 4206: the key held at the last click (0, SetNextNumberKey or ReverseElementKey), the step
    // at which the view's context menu offers the end of input (0 none), the detail display
    // switched on, and the command's end handed to the other views.
    virtual int16_t HeldKey() = 0;
    virtual void SetInputEndStep(int16_t step) = 0;
    virtual void SwitchDetailDisplayOn() = 0;
    virtual void EndCommandInOtherViews(int commandId) = 0;
};

// What the commands keep between their calls.
struct CutOrderCommandState {
    double startX = 0; // 4208's start point
    double startY = 0;
    int32_t firstTemporary = 0; // 4206: the first record of the renumbered copy
    int32_t nextNumber = 0;     // 4206: the number the next plain click gives
    bool numbering = false;     // 4206: the renumbered copy is in the drawing
    OptimizerLimits limits;
};

// One call of each command with the running command's step and click code; the new step.
int ChangeCutOrderCommand(CutOrderCommandState& state, CutOrderHost& host);
int ReverseCutOrderCommand(CutOrderCommandState& state, CutOrderHost& host);
int OptimizeCutOrderCommand(CutOrderCommandState& state, CutOrderHost& host);

void BindCutOrderCommands(input::CommandTables& tables, CutOrderCommandState& state,
                          CutOrderHost& host);

// The live layer-0 line or arc nearest (x, y) within tolerance; -1 when there is none.
int32_t PickPathElement(double x, double y, double tolerance);

} // namespace cam
