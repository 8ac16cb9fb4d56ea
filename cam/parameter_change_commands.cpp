#include "cam/parameter_change_commands.h"

#include <cmath>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/command_feedback.h"
#include "engine/commands/element_param_dialog.h"
#include "engine/commands/parameter_list_model.h"
#include "engine/display/element_renderer.h"
#include "engine/display/object_snap.h"
#include "engine/display/search_window.h"
#include "engine/input/command_dispatcher.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"

namespace cam {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr uint16_t RubberRectangle = 2;
constexpr std::array<int16_t, 7> WindowSelectionOnly{1, 0, 0, 0, 0, 0, 0};
constexpr std::array<int16_t, 7> SingleElementOnly{0, 0, 0, 1, 0, 0, 0};
// Element types 1 to 10 are looked at when 5102 picks.
constexpr int16_t LowestPickType = 1;
constexpr int16_t HighestPickType = 10;
// Zoom code of a full refresh of the active view.
constexpr double FullRefreshZoomCode = -2;
// The pen of a cutting element without values of its own.
constexpr uint8_t StandardCuttingPen = 1;

constexpr commands::ElementMoves ChainMoves{&CToolPath::TranslateElement, &CToolPath::OffsetElement,
                                            &CToolPath::ReverseElement};

model::DrawingState& State() {
    return model::GlobalDrawingState();
}

model::ElementList& PathList() {
    return *model::ActiveElementListContext().CurrentElementList();
}

bool HasPathList() {
    return model::ActiveElementListContext().CurrentElementList() != nullptr;
}

// A live line or arc in a pen, on any layer: an element these commands change. Those of the
// machining layer are the path's; the others join it when they get values.
bool IsParameterElement(const ElementRecord& record) {
    return (record.state & model::StateDeletedBit) == 0 && record.pen != 0 &&
           (record.type == ElementType::Line || record.type == ElementType::Arc);
}

// An element that is drawing, not yet machining: one of another layer, or one of the machining
// layer in a pen above the cutting pens that is no connecting line of the path (what a drawing
// read from another program's file holds, colour 7 above all). Given values, it is cut.
bool JoinsPathAsCut(const ElementRecord& record) {
    return record.layer != model::MainLayer ||
           (!IsCuttingPen(record.pen) && record.lineType != ConnectingLineType);
}

// The copy of a joining element as the dialog shows it: a cutting element of the machining
// layer without values of its own.
void PrepareJoiningCopy(ElementRecord& copy) {
    copy.layer = model::MainLayer;
    copy.pen = StandardCuttingPen;
    double& z = commands::ZValueOf(copy);
    if (z == 0) {
        z = HUGE_VAL;
    }
}

// Adds a raw copy of element e, a joining element made ready for the dialog.
void AddDialogCopy(CToolPath& path, const ElementRecord& record, int32_t e) {
    path.Add(record, 0, e, 1);
    if (JoinsPathAsCut(record)) {
        PrepareJoiningCopy(*path.GetElementAt(path.GetCount() - 1));
    }
}

// The path's copies, for the dialogs that edit them in place.
std::vector<ElementRecord*> CopiesOf(CToolPath& path) {
    std::vector<ElementRecord*> copies;
    for (int i = 0; i < path.GetCount(); ++i) {
        copies.push_back(path.GetElementAt(i));
    }
    return copies;
}

// OK takes a joining element into the path even with its values left standard.
void MarkJoiningCopiesChanged(CToolPath& path) {
    const model::ElementList& list = PathList();
    for (int i = 0; i < path.GetCount(); ++i) {
        ElementRecord source;
        ToolPathElement& copy = *path.GetElementAt(i);
        if (copy.state == ActionUnchanged &&
            model::ReadElement(list, path.GetTagAt(i), source) == model::ListDone &&
            JoinsPathAsCut(source)) {
            copy.state = ActionChanged;
        }
    }
}

// Runs dialog 847 over the copies of the path; true on OK.
bool RunDialog(ParameterCommandHost& dialogs, int captionId, CToolPath& path) {
    commands::CElementParamDialog dialog(captionId, CopiesOf(path), ChainMoves);
    dialog.Initialise();
    if (!dialogs.RunElementParamDialog(dialog)) {
        return false;
    }
    if (HasPathList()) {
        MarkJoiningCopiesChanged(path);
    }
    return true;
}

// All elements redrawn with "DispClean" on; for 5101 a full refresh instead when the drawing
// code asked for one.
void RedrawAfterDialog(input::CommandHost& routing, bool refreshOnRequest) {
    model::DrawingState& state = State();
    if (!state.editingOptions.cleanRedraw || !HasPathList()) {
        return;
    }
    if (refreshOnRequest && state.repaintFlag != 0) {
        routing.ApplyZoom(FullRefreshZoomCode);
        state.repaintFlag = 0;
        return;
    }
    model::ElementList& list = PathList();
    if (list.recordCount > 0) {
        model::ActiveViewUpdates().DrawAndUpdateViews(list, 0, list.recordCount - 1,
                                                      state.defaultDrawRequest);
    }
}

// ---- 5101 ----------------------------------------------------------------------------------

int CollectedCount() {
    return State().selectionMarks.count;
}

// The prompt and the input end after the collection changed; undo and redo wait while elements
// are collected, so that the marks never name elements an undo revived or removed.
void ShowCollection(const ParameterCommandContext& context) {
    const bool collected = CollectedCount() > 0;
    State().batchCollecting = collected ? 1 : 0;
    context.dialogs.SetInputEndStep(collected ? 1 : 0);
    input::ShowPrompt(context.routing, collected ? WindowCornerOrFinishPrompt : WindowCornerPrompt);
}

void EndCollection(const ParameterCommandContext& context) {
    model::UpdateSelectionMarks(-1, model::MarksClear);
    State().batchCollecting = 0;
    context.dialogs.SetInputEndStep(0);
}

// The machining elements of the window, found before any of them is marked so that the marks
// are drawn with the view's own window.
std::vector<int32_t> ElementsInWindow(model::DrawingPoint a, model::DrawingPoint b,
                                      int16_t searchMode) {
    model::WindowLimits world;
    model::IntWindow logical;
    model::ClampRectToPaper(a.x, a.y, b.x, b.y, world, logical);
    std::vector<int32_t> found;
    if (!HasPathList()) {
        return found;
    }
    const model::ElementList& list = PathList();
    const auto room = static_cast<size_t>(model::SelectionMarkCapacity - CollectedCount());
    const display::SearchWindowScope scope(world, logical);
    const int32_t last = list.recordCount - 1;
    int32_t e = display::FindElementInWindow(0, last, static_cast<uint8_t>(searchMode));
    while (e >= 0 && found.size() < room) {
        ElementRecord record;
        if (model::ReadElement(list, e, record) == model::ListDone && IsParameterElement(record)) {
            found.push_back(e);
        }
        e = e < last ? display::FindElementInWindow(e + 1, last, static_cast<uint8_t>(searchMode))
                     : -1;
    }
    return found;
}

void CollectWindow(const ParameterCommandContext& context, int16_t searchMode) {
    input::ShowPrompt(context.routing, ProcessingDataPrompt);
    const model::DrawingPoint first = State().document.rubberBandPoints[0];
    for (const int32_t e : ElementsInWindow(first, input::CursorPoint(), searchMode)) {
        if (CollectedCount() >= model::SelectionMarkCapacity) {
            break;
        }
        model::UpdateSelectionMarks(e, model::MarksAdd);
    }
    input::SetRubberBand(input::NoRubberBand);
    ShowCollection(context);
}

void EditCollection(const ParameterCommandContext& context) {
    input::ShowPrompt(context.routing, input::DialogInputPrompt);
    context.dialogs.ShowWaitCursor();
    CToolPath path;
    if (HasPathList()) {
        const model::SelectionMarkList& marks = State().selectionMarks;
        for (int i = 0; i < marks.count; ++i) {
            const int32_t e = marks.elements[static_cast<size_t>(i)];
            ElementRecord record;
            if (model::ReadElement(PathList(), e, record) == model::ListDone) {
                AddDialogCopy(path, record, e);
            }
        }
    }
    context.dialogs.RestoreCursor();
    if (path.GetCount() > 0) {
        if (!RunDialog(context.dialogs, BatchParameterChangeCommandId, path)) {
            ShowCollection(context);
            return;
        }
        EndCollection(context);
        WriteParameterChanges(path);
        input::ShowPrompt(context.routing, WindowCornerPrompt);
    }
    path.RemoveAll();
    RedrawAfterDialog(context.routing, true);
}

int BatchFirstCorner(const ParameterCommandContext& context, int16_t event) {
    if (event == input::StepBackEvent) {
        if (CollectedCount() > 0) {
            const model::SelectionMarkList& marks = State().selectionMarks;
            model::UpdateSelectionMarks(marks.elements[static_cast<size_t>(marks.count - 1)],
                                        model::MarksDropLast);
        }
        ShowCollection(context);
        return 1;
    }
    if (event == input::FinishEvent) {
        EditCollection(context);
        return 1;
    }
    commands::StoreAnchor(input::CursorPoint());
    input::SetRubberBand(RubberRectangle);
    input::ShowPrompt(context.routing, WindowOppositeCornerPrompt);
    return 2;
}

int BatchOppositeCorner(const ParameterCommandContext& context, int16_t event, int16_t searchMode) {
    if (event == input::StepBackEvent) {
        input::SetRubberBand(input::NoRubberBand);
        ShowCollection(context);
        return 1;
    }
    const model::DrawingPoint first = State().document.rubberBandPoints[0];
    const model::DrawingPoint second = input::CursorPoint();
    if (first.x == second.x || first.y == second.y) {
        return 2;
    }
    CollectWindow(context, searchMode);
    return 1;
}

// ---- 5102 ----------------------------------------------------------------------------------

// The first element near the point that these commands change, passing over others; -1 when
// there is none.
int32_t PickMachiningElement(display::ObjectSnapHost& snap, model::DrawingPoint point,
                             ElementRecord& record) {
    int32_t start = 0;
    while (true) {
        int32_t element = start;
        if (display::FindNextElementNear(snap, point.x, point.y, LowestPickType, HighestPickType,
                                         element, record, 0) != 1) {
            return -1;
        }
        if (IsParameterElement(record)) {
            return element;
        }
        start = element + 1;
    }
}

void EditPickedElement(const ParameterCommandContext& context, int32_t element,
                       const ElementRecord& record) {
    input::ShowPrompt(context.routing, input::DialogInputPrompt);
    CToolPath path;
    AddDialogCopy(path, record, element);
    if (path.GetCount() > 0 && RunDialog(context.dialogs, ParameterChangeCommandId, path)) {
        WriteParameterChanges(path);
    }
    path.RemoveAll();
    model::UpdateSelectionMarks(-1, model::MarksClear);
    RedrawAfterDialog(context.routing, false);
    input::ShowPrompt(context.routing, PickElementPrompt);
}

bool AnyChanged(CToolPath& dialogPath) {
    for (int i = 0; i < dialogPath.GetCount(); ++i) {
        if (dialogPath.GetElementAt(i)->state != ActionUnchanged) {
            return true;
        }
    }
    return false;
}

// The changed copy over its element of the path; one of another layer joins the path at its end.
void ReplaceByTag(CToolPath& rebuild, const CToolPath& dialogPath, int index) {
    const ToolPathElement& copy = *dialogPath.GetElementAt(index);
    const int32_t tag = dialogPath.GetTagAt(index);
    int match = rebuild.FindByTag(tag);
    if (match < 0) {
        rebuild.Add(copy, 0, tag, 1);
        match = rebuild.GetCount() - 1;
    }
    *rebuild.GetElementAt(match) = copy;
}

} // namespace

const commands::ElementMoves& PathElementMoves() {
    return ChainMoves;
}

void WriteParameterChanges(CToolPath& dialogPath) {
    // Nothing changed writes no step and closes none, so that undo and redo go on as before.
    if (!HasPathList() || !AnyChanged(dialogPath)) {
        return;
    }
    model::ElementList& list = PathList();
    model::CommitStep(list);
    CToolPath rebuild;
    GatherPathElements(list, rebuild);
    for (int i = 0; i < dialogPath.GetCount(); ++i) {
        if (dialogPath.GetElementAt(i)->state != ActionUnchanged) {
            ReplaceByTag(rebuild, dialogPath, i);
        }
    }
    rebuild.CloseGaps(1);
    ApplyPathDefaults(list, rebuild);
    model::RevertCurrentStep(list);
    rebuild.RemoveAll();
}

int BatchParameterChangeCommand(const ParameterCommandContext& context, int16_t searchMode) {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(context.routing, input::MachiningModeText, BatchParameterChangeCommandId,
                           WindowCornerPrompt);
        context.routing.SetSelectionModeAvailability(WindowSelectionOnly);
        context.dialogs.SetInputEndStep(0);
        return input::EndCall(1);
    case 1:
        return input::EndCall(static_cast<int16_t>(BatchFirstCorner(context, call.subState)));
    case 2:
        return input::EndCall(
            static_cast<int16_t>(BatchOppositeCorner(context, call.subState, searchMode)));
    case 3:
        EditCollection(context);
        return input::EndCall(1);
    case input::EndCallStep:
        EndCollection(context);
        commands::ClearShownMarkedPoints(context.snap);
        return call.step;
    default:
        return call.step;
    }
}

int ParameterChangeCommand(const ParameterCommandContext& context) {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::ShowPrompts(context.routing, input::MachiningModeText, ParameterChangeCommandId,
                           PickElementPrompt);
        context.routing.SetSelectionModeAvailability(SingleElementOnly);
        return input::EndCall(1);
    case 1:
    case 2: {
        if (call.subState == input::StepBackEvent) {
            return input::EndCall(1);
        }
        ElementRecord record;
        const int32_t element = PickMachiningElement(context.snap, input::CursorPoint(), record);
        if (element >= 0) {
            model::UpdateSelectionMarks(element, model::MarksAdd);
            EditPickedElement(context, element, record);
        }
        return input::EndCall(1);
    }
    case input::EndCallStep:
        model::UpdateSelectionMarks(-1, model::MarksClear);
        return call.step;
    default:
        return call.step;
    }
}

commands::StandardValues StandardValuesOf(const CamOutputParams& params) {
    commands::StandardValues values;
    values.cutSpeed = params.ints[CutSpeedSlot];
    values.plungeSpeed = params.ints[PlungeSpeedSlot];
    values.escapeHeight = params.reals[EscapeHeightSlot];
    values.depths = {params.reals[DepthSlot1], params.reals[DepthSlot2], params.reals[DepthSlot3],
                     params.reals[DepthSlot4], params.reals[DepthSlot5]};
    return values;
}

int ParameterListCommand(const ParameterCommandContext& context) {
    const model::RunningCommand call = input::Running();
    if (call.step < 0) {
        return call.step;
    }
    input::CommandHost& routing = context.routing;
    input::ShowPrompts(routing, input::MachiningModeText, ParameterListCommandId,
                       input::DialogInputPrompt);
    routing.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton,
                                     ParameterListCommandId);
    context.dialogs.ShowWaitCursor();
    CToolPath path;
    if (HasPathList()) {
        GatherPathElements(PathList(), path);
    }
    context.dialogs.RestoreCursor();
    commands::ParameterListModel list(CopiesOf(path),
                                      StandardValuesOf(context.dialogs.DocumentCamParams()));
    // The modal run brings the active view's drawing back before it returns.
    if (context.dialogs.RunParameterListDialog(list) && HasPathList()) {
        model::CommitStep(PathList());
        ResetPathParameters(PathList(), path, 0);
    }
    path.RemoveAll();
    routing.ApplyZoom(FullRefreshZoomCode);
    input::ClearPrompts(routing);
    routing.SetCommandButtonsPressed(input::FirstCommandButton, input::LastCommandButton, 0);
    routing.RefreshAllViews();
    return 0;
}

void BindParameterCommands(input::CommandTables& tables, const ParameterCommandContext& context) {
    tables.Bind(BatchParameterChangeCommandId,
                [context] { return BatchParameterChangeCommand(context, WindowTouchingSearch); });
    tables.Bind(ParameterChangeCommandId, [context] { return ParameterChangeCommand(context); });
    tables.Bind(ParameterListCommandId, [context] { return ParameterListCommand(context); });
}

} // namespace cam
