/*
 * Runs the cut and the extension of a path element as a small step machine: a call handles the
 * running command's current step and its event, and the value returned is the next step. Step 1
 * picks the element, step 2 takes a point and step 3 the closing point, while an extension needs
 * just one of the last two. Only the element's index and the first point survive between calls, so
 * the element is read and checked again before it is used. Execute computes the remaining pieces,
 * and ReplaceByPieces puts them into the path and writes it back.
 */
#include "cam/cut_extend_segment_command.h"

#include <utility>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "cam/segment_edit.h"
#include "engine/commands/command_feedback.h"
#include "engine/commands/window_selection.h"
#include "engine/display/object_snap.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/selection_marks.h"

namespace cam {

namespace {

using model::ElementRecord;
using model::ElementType;

constexpr int SegmentPickPrompt = 22008;
// The picked element and point 1 live in the document's command work values between calls.
constexpr size_t PickedSlot = 0;
constexpr size_t FirstPointSlot = 0;

model::ElementList* SegmentList() {
    return model::ActiveElementListContext().CurrentElementList();
}

// Returned by reference so that the steps can store the index; a negative value means nothing is
// picked, which ReadPicked turns down.
int32_t& PickedElement() {
    return model::GlobalDrawingState().document.commandWork.numbers[PickedSlot];
}

PathPoint ToPathPoint(model::DrawingPoint point) {
    return {point.x, point.y};
}

// Deleted elements, other layers and pens above 4 are refused; both the pick and the later
// re-reading go through this test.
bool IsCuttingPathElement(const ElementRecord& record) {
    return (record.state & model::StateDeletedBit) == 0 && record.layer == model::MainLayer &&
           IsPathType(record.type) && record.pen <= 4;
}

// The first cutting line or arc of the machining layer near the point, passing over others; -1
// when there is none.
int32_t PickSegmentElement(display::ObjectSnapHost& snap, model::DrawingPoint point,
                           ElementRecord& record) {
    constexpr auto LowType = static_cast<int16_t>(ElementType::Line);
    constexpr auto HighType = static_cast<int16_t>(ElementType::Arc);
    int32_t start = 0;
    while (true) {
        int32_t element = start;
        // The index goes in as the place to search from and comes back as the hit. If element 7 is
        // near but is no cutting element, the next search starts at 8, so the loop moves on.
        if (display::FindNextElementNear(snap, point.x, point.y, LowType, HighType, element, record,
                                         0) != 1) {
            return -1;
        }
        if (IsCuttingPathElement(record)) {
            return element;
        }
        start = element + 1;
    }
}

// The list may have changed since the pick, so a missing list, an unreadable record or an element
// deleted meanwhile gives false.
bool ReadPicked(ElementRecord& record) {
    model::ElementList* list = SegmentList();
    return list != nullptr && PickedElement() >= 0 &&
           model::ReadElement(*list, PickedElement(), record) == model::ListDone &&
           IsCuttingPathElement(record);
}

void ClearPick(const SegmentCommandContext& context) {
    display::RedrawMarkedElementsAndSave(context.snap, -1, model::MarksClear);
}

// A record the element store would refuse is never written: the picked element stays.
bool AllStorable(const SegmentEditBlock& block) {
    for (int i = 0; i < block.pieceCount; ++i) {
        // The check runs on a copy, so the pieces themselves reach the path exactly as they were
        // computed.
        ElementRecord probe = block.pieces[static_cast<size_t>(i)];
        if (!model::NormaliseElementRecord(probe, model::RecordCheck::Append)) {
            return false;
        }
    }
    return true;
}

// The picked element is deleted and its pieces take its place in the machining path, in the
// order the tool runs them; the path's gaps are closed and the path written back, one step.
void ReplaceByPieces(model::ElementList& list, int32_t picked, SegmentEditBlock& block) {
    // Committed first, so that the deletion and the rewritten path fall into one new step.
    model::CommitStep(list);
    CToolPath path;
    GatherPathElements(list, path);
    // The place is looked up before the element goes. For a path A, B, C with B picked it is 1; B
    // is removed, and two pieces inserted at 1 and 2 give A, B1, B2, C.
    int position = path.FindByTag(picked);
    if (position >= 0) {
        path.RemoveAt(position);
    } else {
        // An element that is not in the gathered path has no place to hand on, so its pieces go to
        // the end.
        position = path.GetCount();
    }
    // If the original cannot be deleted the path is not written back, or it would lie beside its
    // own pieces.
    if (!DeleteSourceElement(list, picked)) {
        return;
    }
    // A negative sweep is run in the opposite sense, so the two pieces of such an arc change
    // places; a single piece needs no swap.
    const bool clockwiseArc = block.record.type == ElementType::Arc && block.record.arc.sweep < 0;
    if (clockwiseArc && block.pieceCount == 2) {
        std::swap(block.pieces[0], block.pieces[1]);
    }
    for (int i = 0; i < block.pieceCount; ++i) {
        path.InsertAt(position + i, block.pieces[static_cast<size_t>(i)], 0, ChainMadeTag, 1);
    }
    path.CloseGaps(0);
    ResetPathParameters(list, path, 1);
    path.RemoveAll();
}

// The prompt, mark and rubber band are put back first, so the command is ready for the next pick
// even when one of the checks below gives up.
void Execute(const SegmentCommandContext& context, bool cut, PathPoint point1, PathPoint point2) {
    input::SetRubberBand(input::NoRubberBand);
    ClearPick(context);
    input::ShowPrompt(context.routing, SegmentPickPrompt);
    SegmentEditBlock block;
    if (!ReadPicked(block.record)) {
        return;
    }
    block.record.state = model::StateAdded;
    block.point1 = point1;
    block.point2 = point2;
    const bool line = block.record.type == ElementType::Line;
    if (cut) {
        line ? CutLine(block) : CutArc(block);
    } else {
        line ? ExtendLine(block) : ExtendArc(block);
    }
    // No step has been committed yet at this point, so giving up leaves the drawing and its undo
    // history alone.
    if (block.pieceCount == 0 || !AllStorable(block)) {
        return;
    }
    ReplaceByPieces(*SegmentList(), PickedElement(), block);
    commands::RedrawAfterEdit(context.routing);
}

int16_t PickStep(const SegmentCommandContext& context, bool cut, int16_t event) {
    if (event == input::StepBackEvent) {
        return 1;
    }
    const model::DrawingPoint at = input::CursorPoint();
    ElementRecord record;
    const int32_t picked = PickSegmentElement(context.snap, at, record);
    if (picked < 0) {
        return 1;
    }
    PickedElement() = picked;
    display::RedrawMarkedElementsAndSave(context.snap, picked, model::MarksAdd);
    if (cut) {
        input::ShowPrompt(context.routing, FirstCutPointPrompt);
        return 2;
    }
    commands::StoreAnchor(at);
    input::SetRubberBand(input::RubberLine);
    input::ShowPrompt(context.routing, ExtensionPointPrompt);
    // For an arc the pick point itself serves as point 1, so step 2 is skipped and the next click
    // completes the extension. A line goes through step 2 instead.
    if (record.type == ElementType::Arc) {
        input::SetWorkPoint(FirstPointSlot, at);
        return 3;
    }
    return 2;
}

// The picked index keeps its old value here; step 1 stores a new one before step 2 or 3 is reached
// again.
int16_t BackToPick(const SegmentCommandContext& context) {
    ClearPick(context);
    input::SetRubberBand(input::NoRubberBand);
    input::ShowPrompt(context.routing, SegmentPickPrompt);
    return 1;
}

int16_t FirstPointStep(const SegmentCommandContext& context, bool cut, int16_t event) {
    if (event == input::StepBackEvent) {
        return BackToPick(context);
    }
    const model::DrawingPoint at = input::CursorPoint();
    ElementRecord record;
    if (!ReadPicked(record)) {
        return BackToPick(context);
    }
    // Only the extension of a line gets here, and its single click is passed as both points.
    if (!cut) {
        Execute(context, cut, ToPathPoint(at), ToPathPoint(at));
        return 1;
    }
    // A click outside the arc's span is ignored: the command stays in step 2 under the same prompt
    // and waits for another point.
    if (record.type == ElementType::Arc && ArcSpanAngleOfPoint(record, ToPathPoint(at)).outside) {
        return 2;
    }
    input::SetWorkPoint(FirstPointSlot, at);
    commands::StoreAnchor(at);
    input::SetRubberBand(input::RubberLine);
    input::ShowPrompt(context.routing, SecondCutPointPrompt);
    return 3;
}

int16_t SecondPointStep(const SegmentCommandContext& context, bool cut, int16_t event) {
    input::SetRubberBand(input::NoRubberBand);
    if (event == input::StepBackEvent) {
        // An arc extension has no first point of its own to return to, so stepping back gives up
        // the pick; a cut only asks for its first point again.
        if (!cut) {
            return BackToPick(context);
        }
        input::ShowPrompt(context.routing, FirstCutPointPrompt);
        return 2;
    }
    Execute(context, cut, ToPathPoint(input::WorkPoint(FirstPointSlot)),
            ToPathPoint(input::CursorPoint()));
    return 1;
}

} // namespace

int CutExtendSegmentCommand(const SegmentCommandContext& context, bool cut) {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        input::StartWithoutSelection(context.routing, input::DrawModeText,
                                     cut ? CutSegmentCommandId : ExtendSegmentCommandId,
                                     SegmentPickPrompt);
        // The work value belongs to the document and may hold another number, so it is set to no
        // pick before step 1.
        PickedElement() = -1;
        return input::EndCall(1);
    case 1:
        return input::EndCall(PickStep(context, cut, call.subState));
    case 2:
        return input::EndCall(FirstPointStep(context, cut, call.subState));
    case 3:
        return input::EndCall(SecondPointStep(context, cut, call.subState));
    case input::EndCallStep:
        ClearPick(context);
        return call.step;
    default:
        return call.step;
    }
}

void BindCutExtendSegmentCommands(input::CommandTables& tables,
                                  const SegmentCommandContext& context) {
    // The context is copied into the handlers but holds references, so the host and the snap
    // object must outlive the tables.
    tables.Bind(CutSegmentCommandId, [context] { return CutExtendSegmentCommand(context, true); });
    tables.Bind(ExtendSegmentCommandId,
                [context] { return CutExtendSegmentCommand(context, false); });
}

} // namespace cam
