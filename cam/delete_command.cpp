/*
 * Deletes what a window touches and repairs the machining path in the same pass. The command's
 * step selects the phase: start, first corner, then the diagonal corner, which calls back into the
 * deletion with the finished window. The deletion fixes its element numbers first, gathers the
 * path while it is still complete, takes the deleted elements out and only then closes the gaps
 * and writes the path back.
 */
#include "cam/delete_command.h"

#include <vector>

#include "cam/path/path_write_back.h"
#include "cam/path/tool_path.h"
#include "engine/commands/window_selection.h"
#include "engine/input/command_frame.h"
#include "engine/input/command_host.h"
#include "engine/input/command_tables.h"
#include "engine/model/editing_steps.h"
#include "engine/model/layer_display_table.h"
#include "engine/model/view_update_sink.h"

namespace cam {
namespace {

using model::ElementRecord;
using model::ElementType;

// The window's elements as the view draws them, found before anything changes.
std::vector<int32_t> SelectedElements(const commands::SelectionWindow& window) {
    // The last argument below is the number of the list's final record, so an empty list passes
    // -1.
    model::DrawingState& s = model::GlobalDrawingState();
    s.repaintFlag = 0;
    return commands::ElementsInWindow(window, commands::WindowTouchingKind,
                                      s.currentElementList->recordCount - 1);
}

// Marks each selected element for deletion in the open step and takes the machining elements
// out of the path.
void MarkForDeletion(model::ElementList& list, const std::vector<int32_t>& elements,
                     CToolPath& path) {
    for (const int32_t e : elements) {
        ElementRecord r;
        // Auxiliary elements and records that cannot be read are passed over, even when the window
        // touches them.
        if (model::ReadElement(list, e, r) != model::ListDone || r.type == ElementType::Auxiliary) {
            continue;
        }
        r.state = model::StateAdded;
        // When the record cannot be replaced, neither the step marker nor the path removal
        // follows, so path and list still agree about this element.
        if (model::ReplaceElement(list, e, r) != model::ListDone) {
            continue;
        }
        model::AppendStepMarker(model::StepMarkerKind::Reference, e);
        // The path's copies carry their element's number as tag; cut-order numbers may repeat
        // or be unset (-1) and would take another element out of the path.
        if (r.layer == model::MainLayer) {
            path.RemoveAt(path.FindByTag(e));
        }
    }
}

// Without a current list it returns before the wait cursor is shown; every later way through
// reaches RestoreCursor.
void DeleteWindow(const DeleteCommandContext& context, const commands::SelectionWindow& window) {
    model::DrawingState& s = model::GlobalDrawingState();
    if (s.currentElementList == nullptr) {
        return;
    }
    model::ViewUpdateSink& views = model::ActiveViewUpdates();
    views.ShowWaitCursor();
    const std::vector<int32_t> elements = SelectedElements(window);
    // A window that touches nothing leaves the open editing step as it is: CommitStep runs only
    // when there is something to delete.
    if (!elements.empty()) {
        model::ElementList& list = *s.currentElementList;
        model::CommitStep(list);
        CToolPath path;
        // The path has to be filled before the marking, which looks up each machining element in
        // it by tag.
        GatherPathElements(list, path);
        MarkForDeletion(list, elements, path);
        // Gaps are closed once, after all removals. With elements 4 and 5 deleted between 3 and 6,
        // the path is repaired around the pair rather than after each one.
        path.CloseGaps(0);
        ApplyPathDefaults(list, path);
        path.RemoveAll();
        model::RevertCurrentStep(list);
        commands::RedrawAfterEdit(context.routing);
    }
    views.RestoreCursor();
}

int16_t DiagonalCorner(const DeleteCommandContext& context, int16_t event) {
    return commands::DiagonalCornerStep(
        context.routing, event,
        [&context](const commands::SelectionWindow& window) { DeleteWindow(context, window); });
}

} // namespace

// Steps 1 and 2 pass the call's subState on as the input event, and the step each helper returns
// goes through EndCall. The end call and unknown steps return their step unchanged.
int DeleteCommand(const DeleteCommandContext& context) {
    const model::RunningCommand call = input::Running();
    switch (call.step) {
    case input::FirstCallStep:
    case input::StartInOtherViewStep:
        commands::StartWindowCommand(context.routing, DeleteCommandId);
        return input::EndCall(1);
    case 1:
        return input::EndCall(commands::WindowFirstCornerStep(context.routing, call.subState));
    case 2:
        return input::EndCall(DiagonalCorner(context, call.subState));
    case input::EndCallStep:
        commands::EndWindowCommand(context.marks);
        return call.step;
    default:
        return call.step;
    }
}

void BindDeleteCommand(input::CommandTables& tables, const DeleteCommandContext& context) {
    // The context is captured by value, but it holds references, so the host objects must outlive
    // the tables.
    tables.Bind(DeleteCommandId, [context] { return DeleteCommand(context); });
}

} // namespace cam
