/*
 * Moves the elements in a selection window, and for the second command also scales and rotates
 * them. Each call handles one step and returns the next: first corner, diagonal corner, base
 * point, destination, then the first corner again. The window and base point are kept between
 * calls by the shared window-command code, while scale and rotation live in a ScaleRotation that
 * both commands share. At the destination, path elements on the main layer are changed in a
 * CToolPath and written back together; other elements are replaced one by one.
 */
#include "cam/move_command.h"

#include <cmath>
#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/command_feedback.h"
#include "engine/input/command_dialogs.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/view_update_sink.h"

namespace cam {
namespace {

using commands::PlacementCommandContext;
using model::ElementRecord;
using model::ElementType;

constexpr double MaxRotation = 360;
// The path's state for a copy whose geometry changed, closed again in keep-states mode.
constexpr int16_t KeepStates = 1;

// Both commands run through the same step functions, so the running command's id is what tells
// them apart.
bool IsScaleRotate() {
    return input::Running().commandId == ScaleRotateMoveCommandId;
}

// The dialog until it holds a scale above 0 and an angle within ±360, or is cancelled; the
// program-wide values change only on a valid OK.
bool AskScaleRotation(const PlacementCommandContext& context, ScaleRotation& values) {
    input::ShowPrompt(context.frame.host, input::DialogInputPrompt);
    std::array<double, 2> asked{values.scale, values.rotation};
    // The tests are written as negations so that NaN, which fails every comparison, asks again and
    // does not slip through. A scale of 0 is refused, while exactly 360 or -360 is accepted.
    do {
        if (context.frame.dialogs.AskElementAngle(ScaleRotateMoveCommandId,
                                                  {ScaleLabel, RotationLabel}, asked) != 0) {
            return false;
        }
    } while (!(asked[0] > 0) || !(std::abs(asked[1]) <= MaxRotation));
    values = {asked[0], asked[1]};
    return true;
}

// The window accepted (and for 5041 the dialog answered): the base point step, or the diagonal
// corner again on Cancel.
int16_t ToBasePoint(const PlacementCommandContext& context, ScaleRotation& values,
                    const commands::SelectionWindow& window) {
    // The plain move skips the dialog and goes straight to the base point.
    if (IsScaleRotate() && !AskScaleRotation(context, values)) {
        return commands::BackToDiagonalCorner(context);
    }
    return commands::AskBasePoint(context, window);
}

// Writes the mapped geometry of a machining element into its path copy.
void MoveInPath(CToolPath& path, int index, const ElementRecord& mapped) {
    // A reference into the path, so the writes below change the path itself. The index must be one
    // that FindByTag found.
    ToolPathElement& copy = *path.GetElementAt(index);
    if (mapped.type == ElementType::Line) {
        copy.line.x1 = mapped.line.x1;
        copy.line.y1 = mapped.line.y1;
        copy.line.x2 = mapped.line.x2;
        copy.line.y2 = mapped.line.y2;
    } else {
        copy.arc.cx = mapped.arc.cx;
        copy.arc.cy = mapped.arc.cy;
        copy.arc.ra = mapped.arc.ra;
        copy.arc.rb = mapped.arc.rb;
        copy.arc.start = mapped.arc.start;
        copy.arc.sweep = mapped.arc.sweep;
        copy.arc.rotation = mapped.arc.rotation;
    }
    // Marks the copy as changed for the write-back that MoveSelection runs after its loop.
    copy.state = ActionChanged;
}

// Replaces element e by its moved record in the open step. A moved record the store would
// refuse leaves the element where it is.
void ReplaceByMoved(model::ElementList& list, int32_t e, ElementRecord source,
                    ElementRecord moved, commands::SeparatorRule& separators) {
    // Tested before anything is touched: once the old element had been replaced, a refused record
    // would mean losing it.
    if (!ListWouldStore(moved)) {
        return;
    }
    // Changes only this function's copy; the caller's record keeps its state.
    source.state = model::StateAdded;
    // A failed replacement returns before the marker and the new record are appended, so neither
    // appears without the other half of the move.
    if (model::ReplaceElement(list, e, source) != model::ListDone) {
        return;
    }
    model::AppendStepMarker(model::StepMarkerKind::Reference, e);
    separators.BeforeNewRecord();
    commands::AppendPlacedRecord(list, moved);
}

void MoveSelection(const PlacementCommandContext& context,
                   const commands::PlacementTransform& placement,
                   const std::vector<commands::WindowHit>& hits) {
    model::DrawingState& s = model::GlobalDrawingState();
    model::ElementList& list = *s.currentElementList;
    // The callback is optional and is tested before it is called; without one, elements keep their
    // layer.
    const bool specifiedLayer = context.specifiedLayer && context.specifiedLayer();
    // Gathered before the loop, so the tags looked up below refer to the elements as they were
    // before the move.
    CToolPath path;
    GatherPathElements(list, path);
    commands::SeparatorRule separators;
    for (const commands::WindowHit& hit : hits) {
        // Told about each hit, including those that are skipped or go through the path, before the
        // element is read.
        separators.Found(hit);
        ElementRecord r;
        if (model::ReadElement(list, hit.element, r) != model::ListDone ||
            r.type == ElementType::Auxiliary) {
            continue;
        }
        ElementRecord moved = r;
        commands::ApplyPlacementTransform(placement, moved);
        if (r.layer == model::MainLayer && IsPathType(r.type)) {
            // The path's copies carry their element's number as tag; cut-order numbers may
            // repeat or be unset. The write-back replaces the element.
            const int index = path.FindByTag(hit.element);
            // An element without a copy in the path is left where it is, because the loop moves on
            // either way.
            if (index >= 0) {
                MoveInPath(path, index, moved);
            }
            continue;
        }
        // Reached only by elements outside the path; those moved through it keep their layer.
        if (specifiedLayer) {
            moved.layer = s.currentAttributes.layer;
        }
        ReplaceByMoved(list, hit.element, r, moved, separators);
    }
    // The order matters: gaps are closed on the moved copies, the result is written to the list,
    // and only then is the path emptied.
    path.CloseGaps(KeepStates);
    ApplyPathDefaults(list, path);
    path.RemoveAll();
    model::RevertCurrentStep(list);
}

// Steps 4 to 6: the destination, the parameters and the move; then a new window.
int16_t Destination(const PlacementCommandContext& context, ScaleRotation& values,
                    int16_t event) {
    if (event == input::StepBackEvent) {
        return commands::DestinationStepBack(context);
    }
    const model::DrawingPoint destination = input::CursorPoint();
    input::SetRubberBand(input::NoRubberBand);
    // The plain move resets the shared values, so the next scale and rotate dialog starts from the
    // defaults and not from the last answer.
    if (!IsScaleRotate()) {
        values = {};
    }
    input::CommandHost& routing = context.frame.host;
    model::ViewUpdateSink& views = model::ActiveViewUpdates();
    views.ShowWaitCursor();
    input::ShowPrompt(routing, input::ProcessingPrompt);
    commands::ClearMarkedPoints(context.marks);
    model::DrawingState& s = model::GlobalDrawingState();
    // The step that was open is committed before the move writes its own changes, which keeps the
    // two apart.
    model::CommitStep(*s.currentElementList);
    s.repaintFlag = 0;
    const model::DrawingPoint base = commands::KeptBasePoint();
    const commands::PlacementTransform placement{
        base.x, base.y, destination.x, destination.y, values.scale, values.rotation};
    const std::vector<commands::WindowHit> hits =
        commands::WindowHits(commands::KeptWindow(), commands::WindowTouchingKind, -1);
    // An empty window changes nothing and needs no redraw, but the command still starts over with
    // a new window.
    if (!hits.empty()) {
        MoveSelection(context, placement, hits);
        commands::RedrawAfterEdit(routing);
    }
    views.RestoreCursor();
    input::ShowPrompt(routing, commands::WindowFirstCornerPrompt);
    return 1;
}

int16_t DiagonalCorner(const PlacementCommandContext& context, ScaleRotation& values,
                       int16_t event) {
    if (event == input::StepBackEvent) {
        return commands::WindowStepBack(context.frame.host);
    }
    const std::optional<commands::SelectionWindow> window = commands::AcceptedWindow();
    // Without an accepted window the command stays at this step and waits for another corner.
    if (!window) {
        return 2;
    }
    return ToBasePoint(context, values, *window);
}

int16_t BasePoint(const PlacementCommandContext& context, ScaleRotation& values, int16_t event) {
    if (event == input::StepBackEvent) {
        if (!IsScaleRotate()) {
            return commands::BackToDiagonalCorner(context);
        }
        // Going back from the base point reopens the dialog for the window already chosen. The
        // anchor is put back to the first rubber band point beforehand; cancelling the dialog
        // leads on to the diagonal corner.
        commands::ClearMarkedPoints(context.marks);
        commands::StoreAnchor(model::GlobalDrawingState().document.rubberBandPoints[0]);
        return ToBasePoint(context, values, commands::KeptWindow());
    }
    // The plain move resets the shared values only at its destination, so at this step they may
    // still hold an earlier scale and rotation; defaults are used in their place. The writer
    // captures its own copy and does not depend on this local.
    const ScaleRotation used = IsScaleRotate() ? values : ScaleRotation{};
    const commands::SelectionWriter write = [used](const std::filesystem::path& path,
                                                   model::DrawingPoint base,
                                                   std::span<const ElementRecord> records) {
        // Rotation comes before scale here, while the PlacementTransform in Destination takes
        // scale first.
        return commands::WriteTransformedSelectionToStock(path, base, records, used.rotation,
                                                          used.scale);
    };
    return commands::TakeBasePoint(context, std::nullopt, write);
}

} // namespace

int MoveScaleRotateCommand(const PlacementCommandContext& context, ScaleRotation& values) {
    const model::RunningCommand call = input::Running();
    // Later steps dereference the current list without a test of their own, so without one the
    // step is returned unchanged and nothing runs.
    if (model::GlobalDrawingState().currentElementList == nullptr) {
        return call.step;
    }
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        commands::StartWindowCommand(context.frame.host, call.commandId);
        return input::EndCall(1);
    case 1:
        return input::EndCall(
            commands::PlacementFirstCornerStep(context, call.commandId, call.subState));
    case 2:
        return input::EndCall(DiagonalCorner(context, values, call.subState));
    case 3:
        return input::EndCall(BasePoint(context, values, call.subState));
    case 4:
        return input::EndCall(Destination(context, values, call.subState));
    // Cleans up the marked points and leaves the step as it is, without going through EndCall.
    case input::EndCallStep:
        commands::EndWindowCommand(context.marks);
        return call.step;
    default:
        return call.step;
    }
}

// Both handlers hold the same ScaleRotation, which lives as long as either of them does; the
// pointer must not be null, since each call dereferences it. The context is copied into each
// handler.
void BindMoveCommands(input::CommandTables& tables, const PlacementCommandContext& context,
                      std::shared_ptr<ScaleRotation> values) {
    for (const int id : {MoveCommandId, ScaleRotateMoveCommandId}) {
        tables.Bind(static_cast<uint16_t>(id),
                    [context, values] { return MoveScaleRotateCommand(context, *values); });
    }
}

} // namespace cam
