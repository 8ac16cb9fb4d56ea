#pragma once
// The three commands that change the cut order of the machining path: the change by clicks
// (4206), which works on a renumbered copy of the path and rebuilds the path with its connecting
// lines when the input ends; the reversal (4207) after a question; and the optimisation (4208)
// from a clicked start point. Each leaves its change as the current editing step, so that undo
// takes it back; while 4206 runs, undo does nothing.

#include <cstdint>
#include <vector>

#include "cam/path/cut_order_optimizer.h"

namespace display {
class ObjectSnapHost;
}

namespace input {
class BusyDialogs;
class CommandHost;
class CommandTables;
} // namespace input

namespace model {
class DrawingDocument;
}

namespace cam {

inline constexpr int ChangeCutOrderCommandId = 4206;
inline constexpr int ReverseCutOrderCommandId = 4207;
inline constexpr int OptimizeCutOrderCommandId = 4208;

// The keys held at a click that 4206 reads.
inline constexpr int16_t SetNextNumberKey = 17; // Ctrl
inline constexpr int16_t ReverseElementKey = 18; // Alt

// What the commands ask of the windows beyond routing. The user interface implements it; tests
// record the calls.
class CutOrderHost {
public:
    virtual ~CutOrderHost() = default;

    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(int textId, int captionId) = 0;
    // A message box with OK; caption 0 is the program's own.
    virtual void ShowMessage(int textId, int captionId) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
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

// What the commands reach around them: routing (prompt bar, buttons, selection modes, views,
// zoom), the pick with its confirmation, and the windows above.
struct CutOrderFrame {
    input::CommandHost& host;
    display::ObjectSnapHost& picks;
    CutOrderHost& windows;
};

// 4206's renumbered copy of one document's path: the first record of the copy and the number
// the next plain click gives. The command starts in every view, so a document gets at most one
// copy however many of its views run the command.
struct TemporaryNumbering {
    uint64_t documentSerial = 0;
    int32_t firstTemporary = 0;
    int32_t nextNumber = 0;
};

// What the commands keep between their calls.
struct CutOrderCommandState {
    double startX = 0; // 4208's start point
    double startY = 0;
    std::vector<TemporaryNumbering> numberings;
    OptimizerLimits limits;
};

// One call of each command with the running command's step and click code; the new step.
int ChangeCutOrderCommand(CutOrderCommandState& state, const CutOrderFrame& frame);
int ReverseCutOrderCommand(CutOrderCommandState& state, const CutOrderFrame& frame);
int OptimizeCutOrderCommand(CutOrderCommandState& state, const CutOrderFrame& frame);

// Forgets the copy of a document that closes, whatever command runs.
void ForgetTemporaryNumbering(CutOrderCommandState& state, const model::DrawingDocument& document);

// The state and the frame must outlive the tables' use.
void BindCutOrderCommands(input::CommandTables& tables, CutOrderCommandState& state,
                          CutOrderFrame frame);

} // namespace cam
