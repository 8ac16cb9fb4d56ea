/*
 * Copies the elements of a window to each clicked destination. The step dispatcher leads from the
 * two window corners over the base point to the destination step, which returns its own number and
 * so repeats; window, base point and element bound are kept outside this code between the calls.
 * Each placement moves fresh records and sends them two ways: ordinary elements are appended at
 * once, while machining elements are collected in a temporary path and added last.
 */
#include "cam/copy_command.h"

#include <vector>

#include "cam/path/cut_order.h"
#include "cam/path/tool_path.h"
#include "engine/commands/command_feedback.h"
#include "engine/files/stock_file.h"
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

// Fresh machining values of a machining element copied to the end of the path.
void FreshMachiningValues(ElementRecord& r) {
    if (r.type == ElementType::Line) {
        r.line.direction = 0;
        // Read before the line type is overwritten: any non-zero type counts as connecting and
        // gets the standard type and pitch, while a cutting line gets 0 for both.
        const bool connecting = r.lineType != 0;
        r.lineType = connecting ? ConnectingLineType : 0;
        r.line.pitch = connecting ? ConnectingLinePitch : 0;
    } else {
        // Everything that is not a line is reset through its arc values, so only path types may be
        // passed in.
        r.arc.pitch = 0;
        r.arc.direction = 0;
        r.lineType = 0;
    }
}

// The copies of the machining elements, after the others, in ascending cut order and without a
// connecting line at the end. They join the path on the main layer whatever the current layer
// is: on another layer they would leave the path, and each would draw one more connecting line
// from the path's unchanged end.
void AddPathCopies(const PlacementCommandContext& context, CToolPath& path) {
    path.SortByElementNumber(0);
    path.TrimMarkedTail();
    uint16_t& currentLayer = model::GlobalDrawingState().currentAttributes.layer;
    const uint16_t kept = currentLayer;
    // The reference writes into the global attributes, so the user's layer has to be put back
    // after the loop; an early return in between would leave the main layer selected.
    currentLayer = model::MainLayer;
    for (int i = 0; i < path.GetCount(); ++i) {
        ElementRecord r = *path.GetElementAt(i);
        FreshMachiningValues(r);
        context.frame.addDrawnElement(r);
    }
    currentLayer = kept;
    path.RemoveAll();
}

// Texts and bitmaps of the main layer are not part of the path; they are copied like elements
// of the other layers and keep their layer.
bool GoesIntoPath(const ElementRecord& r) {
    return r.layer == model::MainLayer && IsPathType(r.type);
}

void PlaceCopies(const PlacementCommandContext& context, model::DrawingPoint destination) {
    model::DrawingState& s = model::GlobalDrawingState();
    model::ElementList& list = *s.currentElementList;
    const model::DrawingPoint base = commands::KeptBasePoint();
    const commands::PlacementTransform placement{base.x,        base.y, destination.x,
                                                 destination.y, 1,      0};
    // The bound is the record count from when the window was accepted. With 40 records then, 39 is
    // the last number searched, so copies placed inside the window by earlier clicks are not
    // copied again.
    const std::vector<commands::WindowHit> hits = commands::WindowHits(
        commands::KeptWindow(), commands::WindowTouchingKind, commands::KeptBound() - 1);
    if (hits.empty()) {
        return;
    }
    const bool specifiedLayer = context.specifiedLayer && context.specifiedLayer();
    commands::SeparatorRule separators;
    CToolPath path;
    for (const commands::WindowHit& hit : hits) {
        separators.Found(hit);
        ElementRecord r;
        // Auxiliary elements are not copied, and a record that cannot be read is passed over
        // without stopping the rest.
        if (model::ReadElement(list, hit.element, r) != model::ListDone ||
            r.type == ElementType::Auxiliary) {
            continue;
        }
        // Moved before the two ways part, so records collected for the path already lie at the
        // destination: with base (10, 20) and a click at (50, 25) everything shifts by (40, 5).
        commands::ApplyPlacementTransform(placement, r);
        if (GoesIntoPath(r)) {
            path.Add(r, 0, ChainMadeTag, 1);
            continue;
        }
        if (specifiedLayer) {
            r.layer = s.currentAttributes.layer;
        }
        // Called only for a record that is really appended, whereas every hit was reported above,
        // skipped ones included.
        separators.BeforeNewRecord();
        commands::AppendPlacedRecord(list, r);
    }
    model::RevertCurrentStep(list);
    AddPathCopies(context, path);
}

// Steps 4 to 6: the destination, no parameters, the placement; then the next destination.
int16_t Destination(const PlacementCommandContext& context, int16_t event) {
    input::CommandHost& routing = context.frame.host;
    if (event == input::StepBackEvent) {
        if (context.restartOtherViews) {
            context.restartOtherViews();
        }
        return commands::DestinationStepBack(context);
    }
    const model::DrawingPoint destination = input::CursorPoint();
    input::SetRubberBand(input::NoRubberBand);
    const model::WaitCursorScope wait;
    input::ShowPrompt(routing, input::ProcessingPrompt);
    commands::ClearMarkedPoints(context.marks);
    model::CommitStep(*model::GlobalDrawingState().currentElementList);
    PlaceCopies(context, destination);
    commands::ResumeDragPreview(context);
    return 4;
}

int16_t DiagonalCorner(const PlacementCommandContext& context, int16_t event) {
    if (event == input::StepBackEvent) {
        if (context.restartOtherViews) {
            context.restartOtherViews();
        }
        return commands::WindowStepBack(context.frame.host);
    }
    const std::optional<commands::SelectionWindow> window = commands::AcceptedWindow();
    if (!window) {
        return 2;
    }
    commands::KeepBound(model::GlobalDrawingState().currentElementList->recordCount);
    return commands::AskBasePoint(context, *window);
}

int16_t BasePoint(const PlacementCommandContext& context, int16_t event) {
    if (event == input::StepBackEvent) {
        return commands::BackToDiagonalCorner(context);
    }
    const commands::SelectionWriter write = [](const std::filesystem::path& path,
                                               model::DrawingPoint base,
                                               std::span<const ElementRecord> records) {
        return files::WriteSelectionToStock(path, base, records);
    };
    return commands::TakeBasePoint(context, commands::KeptBound(), write);
}

} // namespace

int CopyCommand(const PlacementCommandContext& context) {
    // A copy, so step and event stay those of this call whatever the handlers do to the running
    // command. The element list is checked once below; the handlers use it without a test of their
    // own.
    const model::RunningCommand call = input::Running();
    if (model::GlobalDrawingState().currentElementList == nullptr) {
        return call.step;
    }
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        commands::StartWindowCommand(context.frame.host, CopyCommandId);
        return input::EndCall(1);
    case 1:
        return input::EndCall(
            commands::PlacementFirstCornerStep(context, CopyCommandId, call.subState));
    case 2:
        return input::EndCall(DiagonalCorner(context, call.subState));
    case 3:
        return input::EndCall(BasePoint(context, call.subState));
    case 4:
        return input::EndCall(Destination(context, call.subState));
    case input::EndCallStep:
        commands::EndWindowCommand(context.marks);
        return call.step;
    default:
        return call.step;
    }
}

void BindCopyCommand(input::CommandTables& tables, const PlacementCommandContext& context) {
    // The context is captured by value, so the caller's object may go; whatever it only refers to
    // has to live as long as the binding.
    tables.Bind(CopyCommandId, [context] { return CopyCommand(context); });
}

} // namespace cam
