#pragma once
// The commands that give machining elements (the live lines and arcs of layer 0) their machining
// values: the batch change (5101) over the elements of range windows and the change of one
// picked element (5102), both through the element parameter dialog, which also moves elements;
// and the parameter list (1590) of the whole machining path. Each writes what its dialog
// changed back into the drawing as one editing step; 5101 and 5102 repair the machining path
// where a moved or reversed element no longer meets its neighbours.

#include <cstdint>

#include "cam/cam_output_params.h"

namespace commands {
class CElementParamDialog;
class ParameterListModel;
struct ElementMoves;
struct StandardValues;
} // namespace commands

namespace display {
class ObjectSnapHost;
}

namespace input {
class CommandHost;
class CommandTables;
} // namespace input

namespace cam {

class CToolPath;

inline constexpr int BatchParameterChangeCommandId = 5101;
inline constexpr int ParameterChangeCommandId = 5102;
inline constexpr int ParameterListCommandId = 1590;

// Prompt-bar texts of the commands.
inline constexpr int WindowCornerPrompt = 22006;
inline constexpr int WindowOppositeCornerPrompt = 22007;
inline constexpr int PickElementPrompt = 22008;
inline constexpr int WindowCornerOrFinishPrompt = 22056;
inline constexpr int ProcessingDataPrompt = 22038;

// The search mode 5101's table routine passes: elements at least partly inside a window.
inline constexpr int16_t WindowTouchingSearch = 1;

// What the parameter commands ask of the windows beyond the command frame. The user interface
// implements it; tests script the dialogs.
class ParameterCommandHost {
public:
    virtual ~ParameterCommandHost() = default;

    // Runs dialog 847 modally over the initialised model; true after an accepted OK.
    virtual bool RunElementParamDialog(commands::CElementParamDialog& dialog) = 0;
    // Runs dialog 861 modally over the model; true on OK.
    virtual bool RunParameterListDialog(commands::ParameterListModel& model) = 0;
    // The CAM output parameters of the active document.
    virtual CamOutputParams DocumentCamParams() = 0;
    // The step at which the view's context menu offers "指定終了" (0 none).
    virtual void SetInputEndStep(int16_t step) = 0;
    virtual void ShowWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
};

// The windows the commands reach.
struct ParameterCommandContext {
    input::CommandHost& routing;   // prompt bar, selection modes, zoom, tool-bar buttons
    display::ObjectSnapHost& snap; // element picking and the marked points
    ParameterCommandHost& dialogs;
};

// The moves the element parameter dialog makes, by the tool-path chain's geometry.
const commands::ElementMoves& PathElementMoves();

// One call of each command with the running command's step and input event; the new step.
int BatchParameterChangeCommand(const ParameterCommandContext& context, int16_t searchMode);
int ParameterChangeCommand(const ParameterCommandContext& context);
// Runs the list once for a call with a step of 0 or more; afterwards the command has ended.
int ParameterListCommand(const ParameterCommandContext& context);

// The standard values of the list: the speeds, the escape height and the five depths.
commands::StandardValues StandardValuesOf(const CamOutputParams& params);

// Writes the copies of the dialog path whose state is not 0 into the drawing as one editing step:
// each replaces its element in the machining path, the path's gaps are closed again and every
// changed element of the path is written back. The path is left as it was.
void WriteParameterChanges(CToolPath& dialogPath);

// Binds 5101, 5102 and 1590; the context's windows must outlive the tables' use.
void BindParameterCommands(input::CommandTables& tables, const ParameterCommandContext& context);

} // namespace cam
