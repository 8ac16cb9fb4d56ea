/*
 * Ties command numbers to actions on the active view. The handlers go through OnActiveView, which
 * takes a working transform out of the global drawing state, lets a step change it and writes it
 * back before the host saves the context. Storing and recalling are left to the view-memory
 * functions, and the ruler mode is passed in by reference from its program-wide variable.
 */
#include "engine/display/view_commands.h"

#include "engine/display/drawing_state_view.h"
#include "engine/display/rulers.h"
#include "engine/display/view_layout.h"
#include "engine/display/view_memories.h"
#include "engine/display/view_painting.h"
#include "engine/display/zoom_commands.h"
#include "engine/input/command_tables.h"
#include "engine/model/drawing_state.h"

namespace display {
namespace {

constexpr int FirstViewMemoryCommand = 8201;
constexpr int LastViewMemoryCommand = 8220;

// Runs step on the active view's transform (with the drawing state and the cursor position) and
// puts the view back as the zoom commands do.
template <typename Step> int OnActiveView(ZoomHost& host, Step step) {
    model::DrawingState& state = model::GlobalDrawingState();
    ViewTransform view = ViewTransformOf(state);
    step(state, view, state.view.cursor.x, state.view.cursor.y);
    // The step may have moved the world window, so the offsets are derived again before the
    // transform is stored, and the context is saved only after that.
    UpdateScrollOffsets(view);
    StoreViewTransform(view, state);
    host.SaveActiveContext();
    host.UpdateScrollBars();
    return 0;
}

} // namespace

void BindViewCommands(input::CommandTables& tables, ZoomHost& host) {
    // The bound handlers keep this pointer, so the host must live as long as they can be run.
    ZoomHost* h = &host;
    for (const int commandId : {RecallPreviousViewCommand, StorePreviousViewCommand}) {
        const int16_t storeFlag = commandId == StorePreviousViewCommand ? -1 : 0;
        tables.Bind(static_cast<uint16_t>(commandId), [h, storeFlag] {
            return OnActiveView(*h, [h, storeFlag](model::DrawingState& state, ViewTransform& view,
                                                   double x, double y) {
                StoreOrRecallPreviousView(state.document.previousView, storeFlag, view, x, y, *h);
            });
        });
    }
    tables.Bind(static_cast<uint16_t>(CycleRulerModeCommand), [h] {
        return OnActiveView(*h, [h](model::DrawingState&, ViewTransform& view, double, double) {
            CycleRulerMode(ProgramRulerMode(), view, *h);
        });
    });
    for (int commandId = FirstViewMemoryCommand; commandId <= LastViewMemoryCommand; ++commandId) {
        // ViewMemoryCommandFor knows every number from 8201 to 8220, so the optional is never
        // empty here; a wider range would need it extended first.
        const ViewMemoryCommand memory = *ViewMemoryCommandFor(commandId);
        tables.Bind(static_cast<uint16_t>(commandId), [h, memory] {
            return OnActiveView(*h, [h, memory](model::DrawingState& state, ViewTransform& view,
                                                double x, double y) {
                RecallViewMemory(state.document.viewMemories, memory.slot, memory.storeFlag, view,
                                 x, y, *h);
            });
        });
    }
}

} // namespace display
