/*
 * Keeps and restores cursor positions with their zoom scales, in numbered slots and in a single
 * previous view. ViewMemoryCommandFor turns a command number into a slot and a store flag, and the
 * two store-or-recall functions beep, then either overwrite the record or hand it to Recall.
 * Recall changes the transform but not its scroll offsets, which the caller has to update.
 */
#include "engine/display/view_memories.h"

#include "engine/display/view_host.h"

namespace display {

namespace {

constexpr int FirstRecallCommand = 8201; // slot 1
constexpr int RecallSlotZeroCommand = 8210;
constexpr int StoreSlotZeroCommand = 8211;
constexpr int LastStoreCommand = 8220; // slot 9

void Recall(double x, double y, double zoomScale, ViewTransform& view, double cursorX,
            double cursorY, ViewHost& host) {
    // SetViewScale centres a zoomed window on the work point, so the point must be in place before
    // the call.
    view.workPointX = x;
    view.workPointY = y;
    SetViewScale(view, zoomScale, cursorX, cursorY);
    host.InvalidateActiveView(true);
    host.HideCursorMarkInAllViews();
    host.ShowCursorMarkInAllViews();
}

} // namespace

// Slot 0 comes last among the recall numbers but first among the store numbers: 8205 recalls slot
// 5, and 8216 stores it, as 8216 - 8211 = 5.
std::optional<ViewMemoryCommand> ViewMemoryCommandFor(int commandId) {
    if (commandId >= FirstRecallCommand && commandId < RecallSlotZeroCommand) {
        return ViewMemoryCommand{static_cast<int16_t>(commandId - FirstRecallCommand + 1), 0};
    }
    if (commandId == RecallSlotZeroCommand) {
        return ViewMemoryCommand{0, 0};
    }
    if (commandId >= StoreSlotZeroCommand && commandId <= LastStoreCommand) {
        return ViewMemoryCommand{static_cast<int16_t>(commandId - StoreSlotZeroCommand), -1};
    }
    return std::nullopt;
}

void RecallViewMemory(ViewMemories& memories, int16_t slot, int16_t storeFlag, ViewTransform& view,
                      double cursorX, double cursorY, ViewHost& host) {
    CommandBeep(host);
    if (slot < 0 || slot >= ViewMemoryCount) {
        return;
    }
    ViewMemory& memory = memories[slot];
    if (storeFlag < 0) {
        // The leading 1 marks the slot as used; without it a later recall would only beep.
        memory = {1, cursorX, cursorY, view.zoomScale};
        return;
    }
    if (memory.used) {
        Recall(memory.x, memory.y, memory.zoomScale, view, cursorX, cursorY, host);
    }
}

void StoreOrRecallPreviousView(PreviousView& previous, int16_t storeFlag, ViewTransform& view,
                               double cursorX, double cursorY, ViewHost& host) {
    CommandBeep(host);
    if (storeFlag < 0) {
        previous = {cursorX, cursorY, view.zoomScale};
        return;
    }
    // A record with scale 1 or less is left alone, so the view and its work point stay as they
    // were.
    if (previous.zoomScale > 1) {
        Recall(previous.x, previous.y, previous.zoomScale, view, cursorX, cursorY, host);
    }
}

} // namespace display
