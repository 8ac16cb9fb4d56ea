/*
 * Checks that view positions can be stored in slots and recalled, and that the view before the
 * present one can be too. A store flag of -1 keeps the given point and the view's zoom, while 0
 * zooms back to them. The fake host records its calls by name, so the tests can tell a recall that
 * redraws from a call that merely beeps.
 */
#include "engine/display/view_memories.h"

#include "tests/engine/display/fake_view_host.h"

#include <gtest/gtest.h>

using namespace display;
using test_support::FakeViewHost;

namespace {

ViewTransform A3View() {
    ViewTransform view;
    SetPaper(view, 0, 0, 420, 297);
    SetLogicalExtents(view);
    RecomputeMapping(view);
    return view;
}

// The order counts: the vectors are compared whole, so the marks must be hidden before they are
// shown again.
const std::vector<std::string> RecallCalls = {"beep", "invalidate erase", "hide marks",
                                              "show marks"};

TEST(ViewMemories, StoreThenRecallZoomsToTheStoredPlace) {
    ViewMemories memories;
    ViewTransform view = A3View();
    FakeViewHost host;
    view.zoomScale = 4;
    RecallViewMemory(memories, 3, -1, view, 100, 50, host);
    EXPECT_EQ(memories[3].used, 1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"beep"});

    SetViewScale(view, 1, 0, 0);
    // Drops the beep of the store, so that the list holds the recall's calls alone.
    host.calls.clear();
    RecallViewMemory(memories, 3, 0, view, 0, 0, host);
    EXPECT_EQ(view.zoomScale, 4);
    EXPECT_EQ(view.workPointX, 100);
    // At zoom 4 the window is 420 / 4 = 105 mm wide, so its left edge lies 52.5 to the left of the
    // stored 100.
    EXPECT_EQ(view.windowX0, 100 - 52.5);
    EXPECT_EQ(host.calls, RecallCalls);
}

TEST(ViewMemories, EmptySlotsAndSlotsOutOfRangeOnlyBeep) {
    ViewMemories memories;
    ViewTransform view = A3View();
    const ViewTransform before = view;
    FakeViewHost host;
    RecallViewMemory(memories, 5, 0, view, 1, 1, host);
    // Slots run from 0 to 9, so 10 is one past the end; it is refused for storing just as -1 is
    // for recalling.
    RecallViewMemory(memories, 10, -1, view, 1, 1, host);
    RecallViewMemory(memories, -1, 0, view, 1, 1, host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"beep", "beep", "beep"}));
    EXPECT_EQ(view.windowX0, before.windowX0);
    EXPECT_EQ(view.zoomScale, before.zoomScale);
}

TEST(ViewMemories, PreviousViewIsRecalledOnlyAboveZoomOne) {
    PreviousView previous;
    ViewTransform view = A3View();
    FakeViewHost host;
    StoreOrRecallPreviousView(previous, 0, view, 0, 0, host); // starts at zoom 1
    EXPECT_EQ(host.calls, std::vector<std::string>{"beep"});

    view.zoomScale = 2;
    StoreOrRecallPreviousView(previous, -1, view, 300, 200, host);
    SetViewScale(view, 1, 0, 0);
    host.calls.clear();
    StoreOrRecallPreviousView(previous, 0, view, 0, 0, host);
    EXPECT_EQ(view.zoomScale, 2);
    EXPECT_EQ(view.workPointY, 200);
    EXPECT_EQ(host.calls, RecallCalls);
}

TEST(ViewMemories, CommandsMapToSlotsAndStoreFlags) {
    struct Case {
        int command;
        int16_t slot;
        int16_t storeFlag;
    };
    // Recall numbers start at slot 1 and put slot 0 last (8209 is 9, 8210 is 0). Store numbers
    // start at slot 0, so 8211 is 0 and 8220 is 9.
    const Case cases[] = {{8201, 1, 0}, {8209, 9, 0}, {8210, 0, 0}, {8211, 0, -1}, {8220, 9, -1}};
    for (const Case& c : cases) {
        const std::optional<ViewMemoryCommand> command = ViewMemoryCommandFor(c.command);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(command) << c.command;
        EXPECT_EQ(command->slot, c.slot) << c.command;
        EXPECT_EQ(command->storeFlag, c.storeFlag) << c.command;
    }
    EXPECT_FALSE(ViewMemoryCommandFor(8200));
    EXPECT_FALSE(ViewMemoryCommandFor(8221));
}

} // namespace
