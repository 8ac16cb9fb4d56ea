/*
 * Sends command ids through a CommandDispatcher that works on a fake host and two views of one
 * document, then checks what each id led to. Bound routines record their runs in m_calls, while
 * the host logs its own effects as text in m_host.calls. The running command and the zoom scale
 * live in the global drawing state, which is swapped in and out per view, so a test that sets them
 * by hand saves them to the first view before it dispatches. Both logs grow during a test, so they
 * are cleared where earlier calls would blur the result.
 */
#include "engine/input/command_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/selection_modes.h"
#include "engine/model/drawing_state.h"
#include "tests/engine/input/fake_command_host.h"
#include "tests/engine/model/drawing_test_support.h"

namespace input {
namespace {

using model::testing::FakeView;

// One call of a bound routine: the command, the view it ran in and its step.
struct RoutineCall {
    std::string table;
    uint16_t command = 0;
    model::DrawingView* view = nullptr;
    int16_t step = 0;
    // Lets a whole vector of calls be compared at once, which checks their order as well as their
    // content.
    bool operator==(const RoutineCall&) const = default;
};

class CommandDispatcherTest : public model::testing::DrawingStateFixture {
protected:
    // Both view blocks are filled from the fresh state before any context is loaded, so a later
    // switch to the second view finds valid contents there. The first view ends up both active and
    // loaded, and the tests start from that.
    void SetUp() override {
        DrawingStateFixture::SetUp();
        model::SaveViewState(m_first.m_block);
        model::SaveViewState(m_second.m_block);
        m_host.views = {&m_first, &m_second};
        m_host.active = &m_first;
        model::LoadDocumentContext(&m_first);
    }

    // Binds a routine that only notes its call and returns 0. View and step are read when the
    // routine runs, not when it is bound, so an entry shows the context the dispatcher had set up
    // at that moment. The step is not advanced.
    void BindRecording(uint16_t id, const std::string& table) {
        m_dispatcher.Tables().Bind(id, [this, id, table] {
            m_calls.push_back({table, id, m_host.active, Running().step});
            return 0;
        });
    }

    // Refers to the live global state, so it describes whichever view is loaded at the time.
    static model::RunningCommand& Running() {
        return model::GlobalDrawingState().view.runningCommand;
    }

    // Reads another view's running command by loading that view for a moment. The active view is
    // saved first and loaded again afterwards, otherwise its unsaved changes would be lost; the
    // command is returned as a copy because the global state changes back before the return.
    model::RunningCommand RunningIn(FakeView& view) {
        model::SaveDocumentContext(m_host.active);
        model::LoadDocumentContext(&view);
        model::RunningCommand running = Running();
        model::LoadDocumentContext(m_host.active);
        return running;
    }

    FakeView m_first{&m_document};
    FakeView m_second{&m_document};
    // Declared before the dispatcher, which takes it in its constructor; members are built in this
    // order and destroyed in reverse.
    test_support::FakeCommandHost m_host;
    CommandDispatcher m_dispatcher{m_host};
    std::vector<RoutineCall> m_calls;
};

// The return value alone does not tell whether a routine ran: 2011 gives 0 although nothing is
// bound to it, while 1001, 998 and 12002 give 1.
TEST_F(CommandDispatcherTest, EachTableTakesItsOwnIds) {
    BindRecording(8146, "C");
    BindRecording(5631, "A");
    BindRecording(1589, "B");
    struct Case {
        unsigned id;
        int result;
        const char* table; // null: no routine runs
    };
    const Case cases[] = {
        {8146, 0, "C"},    {5631, 0, "A"},      {1589, 0, "B"},     {1001, 1, nullptr},
        {998, 1, nullptr}, {12002, 1, nullptr}, {2011, 0, nullptr},
    };
    for (const Case& c : cases) {
        m_calls.clear();
        EXPECT_EQ(m_dispatcher.DispatchViewCommand(c.id), c.result) << c.id;
        if (c.table == nullptr) {
            EXPECT_TRUE(m_calls.empty()) << c.id;
        } else {
            ASSERT_FALSE(m_calls.empty()) << c.id;
            // Starting an interactive command also runs routines for the other view and for the
            // command being ended, so only the last call is sure to belong to this id.
            EXPECT_EQ(m_calls.back().table, c.table) << c.id;
            EXPECT_EQ(m_calls.back().command, c.id);
        }
    }
}

TEST_F(CommandDispatcherTest, StartingAnInteractiveCommandEndsTheOldOneInEveryView) {
    BindRecording(5631, "A");
    BindRecording(5091, "A");
    m_dispatcher.DispatchViewCommand(5631);
    // Drops the calls made while 5631 started, leaving only those of the change to 5091.
    m_calls.clear();

    EXPECT_EQ(m_dispatcher.DispatchViewCommand(5091), 0);

    const std::vector<RoutineCall> expected = {
        {"A", 5631, &m_first, -2},  // the active view ends its command
        {"A", 5631, &m_second, -2}, // the other view ends its own
        {"A", 5091, &m_second, -1}, // and starts the new one
        {"A", 5091, &m_first, 0},   // the first step in the active view
    };
    EXPECT_EQ(m_calls, expected);
    EXPECT_EQ(m_host.active, &m_first);
    EXPECT_EQ(m_host.drawing, 0);
    EXPECT_EQ(Running().commandId, 5091);
    EXPECT_EQ(RunningIn(m_second).commandId, 5091);
    // The second view has had only its -1 call, yet it already stands at step 1, even though the
    // recording routine never advances a step.
    EXPECT_EQ(RunningIn(m_second).step, 1);
    EXPECT_TRUE(m_host.Called("press 999 5091"));
}

TEST_F(CommandDispatcherTest, ATransparentCommandLeavesTheRunningCommandAlone) {
    BindRecording(5631, "A");
    BindRecording(8146, "C");
    m_dispatcher.DispatchViewCommand(5631);
    Running().step = 3;
    // Stores step 3 in the view as well, so it survives if the dispatch loads the view's context
    // again.
    model::SaveDocumentContext(&m_first);

    m_dispatcher.DispatchViewCommand(8146);

    EXPECT_EQ(Running().commandId, 5631);
    EXPECT_EQ(Running().step, 3);
    EXPECT_EQ(m_calls.back().table, "C");
}

TEST_F(CommandDispatcherTest, ClicksFeedTheRunningCommandStepByStep) {
    m_dispatcher.Tables().Bind(5631, [this] {
        // Recorded before the step is advanced, so the entry holds the step the routine ran with.
        m_calls.push_back({"A", 5631, m_host.active, Running().step});
        // The calls with -1 and -2 start and end the command in a view and must not count as
        // steps.
        if (Running().step >= 0) {
            m_dispatcher.AdvanceCommandStep(1);
        }
        return Running().step;
    });
    // The dispatch runs step 0 and moves on to 1; the two calls below run steps 1 and 2. The last
    // recorded step is therefore 2, while the command waits at 3.
    m_dispatcher.DispatchViewCommand(5631);
    m_dispatcher.RunCurrentCommandStep();
    m_dispatcher.RunCurrentCommandStep();

    EXPECT_EQ(m_calls.back().step, 2);
    EXPECT_EQ(Running().step, 3);
}

TEST_F(CommandDispatcherTest, RowsThatForceASelectionModeSetItOnEveryStep) {
    BindRecording(5102, "A");
    m_dispatcher.Routing().selectionMode = 2;
    m_dispatcher.DispatchViewCommand(5102);
    EXPECT_EQ(m_dispatcher.Routing().selectionMode, 4);
    // The button id is 11001 plus the mode, so mode 4 presses 11005.
    EXPECT_TRUE(m_host.Called("press 11002 11005"));
}

TEST_F(CommandDispatcherTest, CommandsWithoutRoutineDoNothingAndAreReported) {
    BindRecording(5631, "A");
    m_dispatcher.DispatchViewCommand(5631);
    m_host.calls.clear();

    // Both ids return 0 like a command that was carried out, but 5631 must keep running.
    // IsWithoutRoutine is what tells the cases apart.
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(2011), 0);
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(8101), 0);
    EXPECT_EQ(Running().commandId, 5631);
    EXPECT_FALSE(m_host.Called("press 999 2011"));

    EXPECT_TRUE(m_dispatcher.IsWithoutRoutine(2011)); // a row not bound yet
    EXPECT_TRUE(m_dispatcher.IsWithoutRoutine(1154)); // no table takes it
    EXPECT_TRUE(m_dispatcher.IsWithoutRoutine(6021));
    EXPECT_TRUE(m_dispatcher.IsWithoutRoutine(1164));  // its dialog is not bound
    EXPECT_FALSE(m_dispatcher.IsWithoutRoutine(5631)); // bound
    EXPECT_FALSE(m_dispatcher.IsWithoutRoutine(8501)); // zoom steps are the dispatcher's
    EXPECT_FALSE(m_dispatcher.IsWithoutRoutine(1001)); // the application's own
}

// With no view open, 5631 and 1137 are turned down with 1 and no routine runs, whereas 7054 needs
// no drawing and still reaches the host.
TEST_F(CommandDispatcherTest, InteractiveCommandsNeedADrawingWindow) {
    BindRecording(5631, "A");
    m_host.views.clear();
    m_host.active = nullptr;
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(5631), 1);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(1137), 1);
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(7054), 0);
    EXPECT_TRUE(m_host.Called("about"));
}

TEST_F(CommandDispatcherTest, ImmediateCommandsReachTheViewOrTheMainWindow) {
    const std::pair<unsigned, std::string> cases[] = {
        {1137, "post 8125"},     {1138, "post 8002"},      {1139, "post 8001"},
        {1140, "post 8115"},     {9009, "send 11021"},     {9011, "send 5638"},
        {7051, "help"},          {7055, "home page"},      {7056, "utility"},
        {1101, "zoom 1.000000"}, {8508, "zoom -1.000000"},
    };
    for (const auto& [id, call] : cases) {
        // Emptied for each row, so a match can only come from the id under test.
        m_host.calls.clear();
        EXPECT_EQ(m_dispatcher.DispatchViewCommand(id), 0) << id;
        EXPECT_TRUE(m_host.Called(call)) << id;
    }
}

// The new scale is worked out from the view's current one: 8000 * 2 is 16000 and 1.5 / 2 is 0.75.
TEST_F(CommandDispatcherTest, ZoomUpAndDownDoubleAndHalveTheScaleAboutTheCentre) {
    model::GlobalDrawingState().view.zoomScale = 8000;
    model::SaveDocumentContext(&m_first);
    m_dispatcher.DispatchViewCommand(1111);
    EXPECT_TRUE(m_host.Called("zoom centre 16000.000000"));
    model::GlobalDrawingState().view.zoomScale = 1.5;
    model::SaveDocumentContext(&m_first);
    m_dispatcher.DispatchViewCommand(1112);
    EXPECT_TRUE(m_host.Called("zoom centre 0.750000"));
}

TEST_F(CommandDispatcherTest, SelectionModeButtonsRestartOnlyOnAChange) {
    BindRecording(5631, "A");
    m_dispatcher.DispatchViewCommand(5631);
    m_calls.clear();
    // Set directly rather than through a button, so 11005 asks for the mode already in use and
    // must not run the routine again.
    m_dispatcher.Routing().selectionMode = 4;

    m_dispatcher.DispatchViewCommand(11005);
    EXPECT_TRUE(m_calls.empty());

    m_dispatcher.DispatchViewCommand(11006);
    EXPECT_EQ(m_dispatcher.Routing().selectionMode, 5);
    ASSERT_FALSE(m_calls.empty());
    // After a real change the running command begins again at step 0 in the active view.
    EXPECT_EQ(m_calls.back(), (RoutineCall{"A", 5631, &m_first, 0}));
}

TEST_F(CommandDispatcherTest, SelectionModeAvailabilityEnablesTheOfferedModes) {
    m_dispatcher.Routing().selectionMode = 1;
    m_dispatcher.SetSelectionModeAvailability({0, 0, 0, 1, 1, 1, 0});
    // Entry i of the array stands for mode i + 1 and sets bit i, so offering modes 4, 5 and 6 sets
    // bits 3, 4 and 5. Mode 1 is not among them, which moves the selection to 4.
    EXPECT_EQ(model::GlobalDrawingState().selectionModeMask, 0b0111000);
    EXPECT_EQ(m_dispatcher.Routing().selectionMode, 4) << "the first mode offered";
    const std::vector<std::string> expected = {
        "menu 11002 off", "menu 11003 off", "menu 11004 off", "menu 11005 on",
        "menu 11006 on",  "menu 11007 on",  "menu 11008 off", "press 11002 11005"};
    EXPECT_EQ(m_host.calls, expected);

    m_host.calls.clear();
    m_dispatcher.SetSelectionModeAvailability(NoSelectionModes);
    EXPECT_EQ(model::GlobalDrawingState().selectionModeMask, 0);
    EXPECT_EQ(m_dispatcher.Routing().selectionMode, 4) << "no mode offered leaves the mode";
    EXPECT_FALSE(m_host.Called("press 11002 11005"));
    EXPECT_TRUE(m_host.Called("menu 11005 off"));
}

TEST_F(CommandDispatcherTest, TheModeInUseStaysWhileOffered) {
    // The mode buttons follow the same rule, so the mode pressed is the mode worked in.
    struct ModeCase {
        int16_t mode;
        std::array<int16_t, 7> offered;
        int16_t result;
    };
    // Modes 5 and 6 are offered and stay; 7 is not and falls back to 4, the first one offered.
    // Mode 8 lies outside the seven and falls back to 1, but 0 is kept even though mode 1 is
    // offered.
    for (const ModeCase& c : {ModeCase{5, {0, 0, 0, 1, 1, 1, 0}, 5},
                              {6, {0, 0, 0, 1, 1, 1, 0}, 6},
                              {7, {0, 0, 0, 1, 1, 1, 0}, 4},
                              {8, {1, 1, 1, 1, 1, 1, 1}, 1},
                              {0, {1, 0, 0, 0, 0, 0, 0}, 0}}) {
        m_dispatcher.Routing().selectionMode = c.mode;
        m_dispatcher.SetSelectionModeAvailability(c.offered);
        EXPECT_EQ(m_dispatcher.Routing().selectionMode, c.result) << c.mode;
        // Takes the mode from before the call, since the dispatcher has already replaced its own.
        EXPECT_EQ(
            input::SelectionModeAfterOffer(model::GlobalDrawingState().selectionModeMask, c.mode),
            c.result);
        EXPECT_EQ(m_host.calls.back(), "press 11002 " + std::to_string(11001 + c.result));
    }
}

TEST_F(CommandDispatcherTest, DisplaySwitchesToggleLayerFlagsAndAlwaysRedraw) {
    auto& flags = model::GlobalDrawingState().document.layerDisplay.layerFlags;
    flags[model::SubLayer] = 0;
    // While the layer is off, 11027 changes no flag, yet the host is still told. Only after 11026
    // does it take effect, and a second 11026 clears everything and removes the check mark of
    // 11027.
    m_dispatcher.DispatchViewCommand(11027);
    EXPECT_EQ(flags[model::SubLayer], 0);
    EXPECT_TRUE(m_host.Called("switches 00"));

    m_dispatcher.DispatchViewCommand(11026);
    m_dispatcher.DispatchViewCommand(11027);
    EXPECT_EQ(flags[model::SubLayer], model::LayerShown | model::LayerEditable);
    m_dispatcher.DispatchViewCommand(11026);
    EXPECT_EQ(flags[model::SubLayer], 0);
    EXPECT_TRUE(m_host.Called("check 11027 off"));

    // Kept so the last comparison also proves that switching the two low bits off and on leaves
    // the other bits as they were.
    const uint8_t main = flags[model::MainLayer];
    m_dispatcher.DispatchViewCommand(1585);
    EXPECT_EQ(flags[model::MainLayer] & 3, 0);
    m_dispatcher.DispatchViewCommand(11013);
    EXPECT_EQ(flags[model::MainLayer], main | 3);

    m_dispatcher.DispatchViewCommand(11029);
    EXPECT_TRUE(m_host.Called("switches 01"));
}

// A view made active releases buttons 102 and 103 and is redrawn at once only while the display
// asks for a full repaint; the request stays for the other views.
TEST_F(CommandDispatcherTest, AnActivatedViewIsRedrawnOnlyWhenAFullRepaintIsAsked) {
    for (const int16_t request : {0, 1, 2}) {
        SCOPED_TRACE(request);
        m_host.calls.clear();
        model::GlobalDrawingState().repaintFlag = request;
        m_dispatcher.ShowActivatedView(m_second);
        EXPECT_TRUE(m_host.Called("press 102 0"));
        // A request of 2 is not zero but must not redraw either, so testing the flag for non-zero
        // would be wrong.
        EXPECT_EQ(m_host.Called("redraw"), request == 1);
        EXPECT_EQ(model::GlobalDrawingState().repaintFlag, request);
    }
}

TEST_F(CommandDispatcherTest, PrintRunsInsideItsBracket) {
    int printed = 0;
    // The comma operator counts the run and still returns 0.
    m_dispatcher.Tables().Bind(1020, [&printed] { return ++printed, 0; });
    EXPECT_EQ(m_dispatcher.DispatchViewCommand(1020), 0);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(m_host.Called("auto-save"));
    EXPECT_TRUE(m_host.Called("menu 1020 off"));
    EXPECT_TRUE(m_host.Called("menu 1020 on"));
    EXPECT_EQ(m_host.prompts.front().first, 1029);
    EXPECT_EQ(m_host.prompts.back().first, 1030);
}

TEST_F(CommandDispatcherTest, RecentAndUserSlotsStartTheirCommands) {
    // Slot numbers start at 1, so slot 5 is recent[4] and user slot 13 is userSlots[12]. Sending
    // the user slot also makes its stored mode 3 the current one.
    m_dispatcher.Routing().recent[4].commandId = 5040;
    m_dispatcher.Routing().recentSlot = 5;
    m_dispatcher.SendRecentCommand();
    m_dispatcher.Routing().userSlotIndex = 13;
    m_dispatcher.Routing().userSlots[12].selectionMode = 3;
    m_dispatcher.SendStoredCommand();
    EXPECT_EQ(m_host.sent, (std::vector<int>{5040, 5040}));
    EXPECT_EQ(m_dispatcher.Routing().selectionMode, 3);
}

TEST_F(CommandDispatcherTest, StartedCommandsEnterTheRecentList) {
    BindRecording(5000, "A");
    BindRecording(5010, "A");
    m_host.promptName = 5000;
    m_dispatcher.DispatchViewCommand(5000);
    m_dispatcher.DispatchViewCommand(5000);
    m_dispatcher.DispatchViewCommand(5010);
    const RecentCommandList& recent = m_dispatcher.Routing().recent;
    EXPECT_EQ(recent[0].commandId, 5010);
    // Starting 5000 twice leaves a single entry, which 5010 then pushes down to second place; the
    // entry also carries the selection mode, here 1.
    EXPECT_EQ(recent[1], (RecentCommand{5000, 5000, 1}));
    EXPECT_EQ(recent[2].commandId, 0);
}

TEST_F(CommandDispatcherTest, InputSwitchSettingStoresTheChoice) {
    m_host.choice = 1;
    // The host answers with choice 1, which must end up as the switch being on.
    m_dispatcher.DispatchViewCommand(4078);
    EXPECT_EQ(m_host.presetChoice, 2);
    EXPECT_TRUE(m_dispatcher.Routing().inputSwitchOn);
}

} // namespace
} // namespace input
