/*
 * Drives the view's mouse, wheel and keyboard handling against a fake host that logs its requests
 * as text. Command 5631 is bound in a real dispatcher to a routine that logs its step and
 * sub-state, so a test can see both what was asked of the host and what reached the command. A
 * click takes two calls: the press makes the host post "click", and the test then calls ClickStep
 * in place of the posted message. Cursor, work point, zoom and running command live in the global
 * drawing state, which the fixture prepares before each test. The wheel and abort-key decisions
 * are free functions, checked from tables.
 */
#include "engine/input/view_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/command_dispatcher.h"
#include "engine/model/drawing_state.h"
#include "tests/engine/input/fake_command_host.h"
#include "tests/engine/input/queued_keys.h"
#include "tests/engine/model/drawing_test_support.h"

namespace input {
namespace {

using model::testing::FakeView;

// Stands in for the window. Requests the tests care about are appended to calls in the order they
// arrive, so back() is the latest; the others do nothing.
class FakeInputHost : public ViewInputHost {
public:
    explicit FakeInputHost(FakeView& view) : m_view(view) {}

    model::DrawingView& View() override { return m_view; }
    void MakeActive() override {}
    void BeginDrawing() override {}
    void EndDrawing() override {}
    // One pixel is one millimetre.
    void TrackCursor(int x, int y, bool) override {
        // Writes straight into the global state, which is where the tests read the work point from
        // after a click.
        model::ViewState& view = model::GlobalDrawingState().view;
        view.cursor.x = x;
        view.cursor.y = y;
        view.workPoint = {double(x), double(y)};
    }
    void PlaceCursorPixel() override {}
    void StartDoubleClickTimer(int ms) override { calls.push_back("timer " + std::to_string(ms)); }
    void StopDoubleClickTimer() override { calls.push_back("stop timer"); }
    void PostClickStep() override { calls.push_back("click"); }
    void PostDoubleClickPick() override { calls.push_back("pick"); }
    void SetPointer(ViewPointer) override {}
    void PanWindow(double dx, double dy) override {
        // The distances are cut to whole numbers, so a pan of 20.0 and 5.0 is logged as "pan 20
        // 5".
        calls.push_back("pan " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
    }
    void ScrollLine(bool vertical, bool back, bool) override {
        calls.push_back(std::string("scroll ") + (vertical ? "v" : "h") + (back ? " back" : ""));
    }
    void ApplyZoom(double code) override { calls.push_back("zoom " + std::to_string(code)); }
    int ShowContextMenu(const std::vector<ContextMenuItem>& items) override {
        // Copies the items, as the tests look at them after the right press has returned. The
        // answer is whatever menuChoice holds, so it must be set before the press.
        menus.push_back(items);
        return menuChoice;
    }
    bool RunShortcutKey(uint16_t key, const Modifiers&) override {
        calls.push_back("shortcut " + std::to_string(key));
        return false;
    }
    void MoveCursorByKeys(int dx, int dy) override {
        calls.push_back("move " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void ShowHelp() override { calls.push_back("help"); }
    void PickAttributesAtCursor() override { calls.push_back("pick attributes"); }
    void AfterInput() override {}
    void SetCommandButtonsPressed(int, int, int) override {}
    bool IsWithoutRoutine(int commandId) override { return withoutRoutine(commandId); }

    std::vector<std::string> calls;
    std::vector<std::vector<ContextMenuItem>> menus;
    int menuChoice = 0;
    // Must be set before a menu is built: calling an empty std::function throws. The fixture's
    // SetUp fills it.
    std::function<bool(int)> withoutRoutine;

private:
    FakeView& m_view;
};

// Holds a view, a fake command host, a dispatcher and the input object under test, with 5631
// already running when a test starts.
class ViewInputTest : public model::testing::DrawingStateFixture {
protected:
    void SetUp() override {
        DrawingStateFixture::SetUp();
        model::SaveViewState(m_view.m_block);
        m_commands.views = {&m_view};
        m_commands.active = &m_view;
        model::LoadDocumentContext(&m_view);
        // The routine reads the running command from the global state at the moment it is called,
        // so m_steps shows the sub-state that each run was given.
        m_dispatcher.Tables().Bind(5631, [this] {
            const model::RunningCommand& running = model::GlobalDrawingState().view.runningCommand;
            m_steps.push_back({running.step, running.subState});
            return 0;
        });
        // Makes 5631 the running command. The steps are cleared afterwards, so that a run caused
        // by the start is not counted by a test.
        m_dispatcher.DispatchViewCommand(5631);
        m_steps.clear();
        // The host's question is answered by the real dispatcher, so the enabled state of menu
        // items follows from the routines bound in its tables.
        m_host.withoutRoutine = [this](int id) { return m_dispatcher.IsWithoutRoutine(id); };
    }

    // Sets the scale in the global state and then saves the context for the view, so a test can
    // change the zoom between two presses.
    void SetZoom(double scale) {
        model::GlobalDrawingState().view.zoomScale = scale;
        model::SaveDocumentContext(&m_view);
    }

    // Moves there: the first move after a click step or key only arms the skip.
    void MoveTo(int x, int y, Modifiers modifiers = {}) {
        // MoveTo(30, 40) sends (30, 40), (31, 40) and (30, 40). The step aside makes the last move
        // a real change of position, so the cursor ends on the wanted point even when the first
        // move is swallowed.
        m_input.Move(x, y, modifiers);
        m_input.Move(x + 1, y, modifiers);
        m_input.Move(x, y, modifiers);
    }

    // Members are built in this order and destroyed in reverse. The dispatcher needs m_commands,
    // the host keeps a reference to m_view, and m_input needs host, dispatcher and settings, so
    // each must follow what it uses.
    FakeView m_view{&m_document};
    test_support::FakeCommandHost m_commands;
    CommandDispatcher m_dispatcher{m_commands};
    FakeInputHost m_host{m_view};
    // A test that changes these passes them on with SetSettings before the next input.
    ViewInputSettings m_settings;
    ViewInput m_input{m_host, m_dispatcher, m_settings};
    std::vector<std::pair<int16_t, int16_t>> m_steps; // step, sub-state
};

TEST_F(ViewInputTest, AClickReachesTheRunningCommandAtOnce) {
    MoveTo(30, 40);
    m_input.LeftPress(30, 40, {});
    EXPECT_EQ(m_host.calls.back(), "click");
    // The press only posted the click; the command runs here, once.
    m_input.ClickStep();
    ASSERT_EQ(m_steps.size(), 1u);
    EXPECT_EQ(model::GlobalDrawingState().view.workPoint.x, 30);
}

// A pointer warped to a point sends one move, which the skip after a click step swallows, or
// none at all: each press still takes its own point.
TEST_F(ViewInputTest, APressTakesItsOwnPointWhenNoMoveBroughtTheCursorThere) {
    m_input.Move(30, 40, {}); // swallowed by the skip
    m_input.LeftPress(30, 40, {});
    m_input.ClickStep();
    EXPECT_EQ(model::GlobalDrawingState().view.workPoint.x, 30);
    m_input.LeftPress(70, 80, {}); // no move at all
    m_input.ClickStep();
    // The work point still held (30, 40) from the first press, so 70 and 80 can only come from the
    // second press itself.
    EXPECT_EQ(model::GlobalDrawingState().view.workPoint.x, 70);
    EXPECT_EQ(model::GlobalDrawingState().view.workPoint.y, 80);
    EXPECT_EQ(m_steps.size(), 2u);
}

TEST_F(ViewInputTest, ADoubleClickWaitEndsInExactlyOneClickOrPick) {
    m_settings.doubleClickGetAttribute = true;
    m_input.SetSettings(m_settings);
    MoveTo(10, 10);

    m_input.LeftPress(10, 10, {});
    EXPECT_EQ(m_host.calls.back(), "timer 452");
    // A second press on the same point during the wait turns the pair into a pick, and the wait is
    // over.
    m_input.LeftPress(10, 10, {});
    EXPECT_EQ(m_host.calls.back(), "pick");
    EXPECT_FALSE(m_input.WaitingForDoubleClick());

    m_input.LeftPress(10, 10, {});
    // With no second press, the end of the timer posts the ordinary click.
    m_input.DoubleClickTimeout();
    EXPECT_EQ(m_host.calls.back(), "click");

    // A move during the wait makes it a single click at once.
    m_input.LeftPress(10, 10, {});
    m_input.Move(20, 10, {});
    // The "click" posted after the timeout was only logged by the fake host and never carried out,
    // so the one step counted here was run by the move itself.
    EXPECT_EQ(m_steps.size(), 1u);
    EXPECT_FALSE(m_input.WaitingForDoubleClick());
}

TEST_F(ViewInputTest, ShiftPressPansOnlyAZoomedView) {
    MoveTo(50, 50);
    SetZoom(1);
    // The first modifier flag is shift. At scale 1 the press is an ordinary click and no drag
    // starts.
    m_input.LeftPress(50, 50, {true, false, false});
    EXPECT_EQ(m_input.State(), InputState::Normal);
    EXPECT_EQ(m_host.calls.back(), "click");

    SetZoom(2);
    m_input.LeftPress(50, 50, {true, false, false});
    EXPECT_EQ(m_input.State(), InputState::ShiftDragPan);
    // The pan is the press point minus the release point: 50 - 30 = 20 across and 50 - 45 = 5 in
    // y.
    m_input.LeftRelease(30, 45, {true, false, false});
    EXPECT_EQ(m_input.State(), InputState::Normal);
    // Searches the whole log, because the release may ask the host for more after the pan.
    EXPECT_TRUE(std::find(m_host.calls.begin(), m_host.calls.end(), "pan 20 5") !=
                m_host.calls.end());
}

TEST_F(ViewInputTest, MiddleDragPansLiveAndAnyPressEndsIt) {
    SetZoom(4);
    MoveTo(50, 50);
    // MiddlePress takes no point, so the drag starts where MoveTo left the cursor, at (50, 50).
    // The move to (40, 50) then pans by 10 and 0 while the button is still down.
    m_input.MiddlePress({});
    EXPECT_EQ(m_input.State(), InputState::MiddleDragPan);
    m_input.Move(40, 50, {});
    EXPECT_EQ(m_host.calls.back(), "pan 10 0");
    // A left press during the drag ends it, without waiting for a middle release.
    m_input.LeftPress(40, 50, {});
    EXPECT_EQ(m_input.State(), InputState::Normal);
}

TEST_F(ViewInputTest, ATransparentCommandWaitsForTheNextPressAndARightPressCancelsIt) {
    EXPECT_TRUE(m_input.Command(8101));
    EXPECT_EQ(m_input.State(), InputState::TransparentPending);
    // The right press is used up by the cancel, so no context menu is shown for it.
    m_input.RightPress();
    EXPECT_EQ(m_input.State(), InputState::Normal);
    EXPECT_TRUE(m_host.menus.empty());

    m_input.Command(8101);
    m_input.LeftPress(5, 5, {});
    EXPECT_EQ(m_input.State(), InputState::Normal);
    // The press that ends the pending state also runs the waiting 5631 once. ClickStep is not
    // called here, so the step comes from the press.
    EXPECT_EQ(m_steps.size(), 1u);
}

TEST_F(ViewInputTest, FinishAndStepBackRunTheCommandWithTheirSubState) {
    m_input.KeyDown({vk::Escape, false}, {});
    m_input.KeyDown({vk::Escape, false}, {true, false, false});
    m_input.Command(StepBackCommand);
    // Escape alone and StepBackCommand both run the command with sub-state -1, Escape with shift
    // runs it with 1. The step stays 0 each time.
    const std::vector<std::pair<int16_t, int16_t>> expected = {{0, -1}, {0, 1}, {0, -1}};
    EXPECT_EQ(m_steps, expected);
}

TEST_F(ViewInputTest, CursorKeysMoveByStepsByKindAndModifier) {
    struct Case {
        VirtualKey key;
        Modifiers modifiers;
        const char* move;
    };
    // A key with its flag set moves by 1 and one without it by 10; the second modifier multiplies
    // either by ten. So flagged Up goes from 1 to 10 and unflagged Right from 10 to 100. Upwards
    // is positive y, and the corner keys move along both axes: Home is left and up, Next right and
    // down.
    const Case cases[] = {
        {{vk::Left, true}, {}, "move -1 0"},
        {{vk::Up, true}, {false, true, false}, "move 0 10"},
        {{vk::Down, false}, {}, "move 0 -10"},
        {{vk::Right, false}, {false, true, false}, "move 100 0"},
        {{vk::Numpad0 + 7, false}, {}, "move -10 10"},
        {{vk::Home, false}, {}, "move -10 10"},
        {{vk::Next, false}, {}, "move 10 -10"},
    };
    for (const Case& c : cases) {
        m_host.calls.clear();
        m_input.KeyDown(c.key, c.modifiers);
        ASSERT_FALSE(m_host.calls.empty()) << c.move;
        // Looks at the first call, since the key may lead to further requests after the move.
        EXPECT_EQ(m_host.calls.front(), c.move);
    }
}

TEST_F(ViewInputTest, OtherKeysGoToTheShortcutTable) {
    // Without the flag, Insert and Delete are the 0 and the decimal point of the numeric pad, so
    // they reach the shortcut table as virtual keys 96 and 110. With the flag Delete keeps its own
    // code 46. Return and the opening bracket never end as shortcuts: they act as a click and a
    // pick.
    const std::pair<VirtualKey, std::string> cases[] = {
        {{vk::Home, true}, "shortcut 36"},     {{vk::Insert, false}, "shortcut 96"},
        {{vk::Delete, false}, "shortcut 110"}, {{vk::Delete, true}, "shortcut 46"},
        {{vk::F1, false}, "shortcut 112"},     {{vk::Return, false}, "click"},
        {{vk::OpenBracket, false}, "pick"},
    };
    for (const auto& [key, call] : cases) {
        m_host.calls.clear();
        m_input.KeyDown(key, {});
        ASSERT_FALSE(m_host.calls.empty()) << call;
        EXPECT_EQ(m_host.calls.back(), call);
    }
    m_host.calls.clear();
    m_input.KeyDown({vk::Tab, false}, {});
    // Tab is swallowed: it neither moves the cursor nor reaches the shortcut table.
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(ViewInputTest, TheContextMenuShowsTheColumnsOfTheSettings) {
    m_settings.contextMenu.kinds = {1, 2, 3, 5};
    m_input.SetSettings(m_settings);
    m_dispatcher.Routing().userSlots[0] = {5000, 5000, 0};
    // An emptied slot, to see how the menu shows one that has no command.
    m_dispatcher.Routing().userSlots[1] = {};
    m_input.RightPress();
    ASSERT_EQ(m_host.menus.size(), 1u);
    const std::vector<ContextMenuItem>& items = m_host.menus[0];
    EXPECT_EQ(items.front().commandId, 8002); // no finish offered
    EXPECT_TRUE(items.front().columnBreak);
    // The first item carries a column break itself, so the search for the second column starts one
    // item later.
    auto second = std::find_if(items.begin() + 1, items.end(),
                               [](const ContextMenuItem& item) { return item.columnBreak; });
    ASSERT_NE(second, items.end());
    EXPECT_EQ(second->commandId, 1154);
    EXPECT_FALSE(second->enabled); // no table takes it
    EXPECT_EQ((second + 1)->text, "削除");
    // An unset entry keeps its line in the menu, disabled and with a text that says it is not set.
    EXPECT_EQ((second + 2)->text, "未設定");
    EXPECT_FALSE((second + 2)->enabled);
    EXPECT_EQ(items.end() - second, 12);
}

TEST_F(ViewInputTest, AChosenMenuItemRunsInTheView) {
    m_dispatcher.Routing().recent[0] = {5631, 5631, 0};
    m_settings.contextMenu.kinds = {4, 5, 1, 1};
    m_input.SetSettings(m_settings);
    // The chosen id names a place in the recent list, not the command itself: choosing 8019 sends
    // the 5631 stored in recent[0].
    m_host.menuChoice = 8019;
    m_input.RightPress();
    EXPECT_EQ(m_commands.sent, std::vector<int>{5631});

    m_host.menuChoice = 8031;
    m_input.RightPress();
    // Choosing 8031 changes the current pen in the global attributes.
    EXPECT_EQ(model::GlobalDrawingState().currentAttributes.pen, 3);
    const std::vector<ContextMenuItem>& items = m_host.menus.back();
    auto pitch = std::find_if(items.begin(), items.end(),
                              [](const ContextMenuItem& item) { return item.commandId == 6021; });
    ASSERT_NE(pitch, items.end());
    EXPECT_FALSE(pitch->enabled);
}

TEST_F(ViewInputTest, TheInputColumnOffersTheViewCommandsAndAChosenOneRunsAtOnce) {
    std::vector<int> ran;
    for (uint16_t id : {8123, 8124, 8126, 8203, 8214}) {
        // The id is captured by value because it changes with each pass. ran is a local captured
        // by reference, so these routines must not run after the test body has ended.
        m_dispatcher.Tables().Bind(id, [&ran, id] {
            ran.push_back(id);
            return 0;
        });
    }
    m_settings.contextMenu.kinds = {1, 4, 3, 5};
    m_input.SetSettings(m_settings);
    m_host.menuChoice = 8214;
    m_input.RightPress();
    ASSERT_EQ(m_host.menus.size(), 1u);
    const std::vector<ContextMenuItem>& items = m_host.menus[0];
    // Items are looked up by their visible text, so the test does not depend on their place in the
    // column.
    auto find = [&items](const std::string& text) {
        return std::find_if(items.begin(), items.end(),
                            [&text](const ContextMenuItem& item) { return item.text == text; });
    };
    ASSERT_NE(find("前画面"), items.end());
    EXPECT_EQ(find("前画面")->commandId, 8123);
    EXPECT_EQ(find("前画面の記憶")->commandId, 8124);
    EXPECT_EQ(find("定規表示の切替")->commandId, 8126);
    const auto store = find("画面記憶");
    const auto recall = find("画面呼出");
    ASSERT_NE(store, items.end());
    ASSERT_NE(recall, items.end());
    ASSERT_EQ(store->submenu.size(), 10u);
    // The submenu lists slots 1 to 9 and then 0. Store ids count from slot 0 at 8211, so slot 3 is
    // 8211 + 3 = 8214. Recall ids follow the order of the list instead: slot 3 is 8203 and slot 0,
    // the last, is 8210.
    EXPECT_EQ(store->submenu[2].text, "画面記憶 3");
    EXPECT_EQ(store->submenu[2].commandId, 8214);
    EXPECT_EQ(store->submenu[9].commandId, 8211) << "slot 0 comes last";
    EXPECT_EQ(recall->submenu[2].commandId, 8203);
    EXPECT_EQ(recall->submenu[9].commandId, 8210);
    EXPECT_FALSE(recall->submenu[9].enabled) << "no routine was bound to 8210 here";

    // The choice ran once during the right press; no later click was needed.
    EXPECT_EQ(ran, std::vector<int>{8214});
    EXPECT_EQ(m_input.State(), InputState::Normal) << "only the snaps wait for the click";
}

TEST(DecideWheel, ScrollsOrZoomsByKeysAndSettings) {
    struct Case {
        int delta;
        Modifiers modifiers;
        int16_t middle;
        settings::MouseZoomSettings settings;
        double scale;
        WheelAction::Kind kind;
        double result;
    };
    // With plain and big the bare wheel zooms and the second modifier makes it scroll; with keyed
    // it is the other way round.
    const settings::MouseZoomSettings plain{1, 1, 0, 0};
    const settings::MouseZoomSettings big{1, 1, 1, 0};
    const settings::MouseZoomSettings keyed{0, 0, 0, 0};
    // Under plain a delta of 120 takes the scale from 6 to 5 and -120 takes it from 5 to 6; at 1
    // it goes no lower. Under big the step grows with the scale, so 9000 becomes 10000, and 1.1
    // stops at 1. Under keyed a delta of 120 multiplies by 1.2, from 2 to 2.4. Shift or a middle
    // value of 2 scrolls sideways, and a middle value of 3 zooms without a key.
    const Case cases[] = {
        {120, {true, false, false}, 0, plain, 2, WheelAction::ScrollHorizontal, 0},
        {120, {}, 2, plain, 2, WheelAction::ScrollHorizontal, 0},
        {120, {}, 0, plain, 6, WheelAction::Zoom, 5},
        {-120, {}, 0, plain, 5, WheelAction::Zoom, 6},
        {-120, {}, 0, big, 9000, WheelAction::Zoom, 10000},
        {120, {}, 0, big, 1.1, WheelAction::Zoom, 1},
        {120, {}, 0, plain, 1, WheelAction::Zoom, 1},
        {120, {false, true, false}, 0, plain, 2, WheelAction::ScrollVertical, 0},
        {120, {}, 0, keyed, 2, WheelAction::ScrollVertical, 0},
        {120, {false, true, false}, 0, keyed, 2, WheelAction::Zoom, 2.4},
        {120, {}, 3, keyed, 2, WheelAction::Zoom, 2.4},
    };
    for (const Case& c : cases) {
        const WheelAction action = DecideWheel(c.delta, c.modifiers, c.middle, c.settings, c.scale);
        EXPECT_EQ(action.kind, c.kind) << c.scale;
        if (c.kind == WheelAction::Zoom) {
            EXPECT_NEAR(action.zoomScale, c.result, 1e-9);
        } else {
            // Each scrolling row has a delta of 120, which means back.
            EXPECT_TRUE(action.back);
        }
    }
}

using test_support::QueuedKeys;

TEST(PollAbortKey, ReportsPauseAndEscapeAndStopsWaitingOnSpace) {
    struct Case {
        int count;
        std::deque<uint16_t> keys;
        int result;
        int slept;
    };
    // A count of 0 looks at the queue once and never sleeps. Otherwise each try without a deciding
    // key sleeps 10, so five empty tries make 50, and 'A' before Escape costs one sleep. Space
    // ends the wait with 0, leaving the Escape behind it without effect. Pause gives 19 only when
    // the count is 0; during a wait it is passed over like any other key.
    const Case cases[] = {
        {0, {vk::Pause}, 19, 0},
        {0, {vk::Escape}, 27, 0},
        {0, {vk::Space}, 0, 0},
        {0, {'A'}, 0, 0},
        {0, {}, 0, 0},
        {5, {}, 0, 50},
        {5, {'A', vk::Escape}, 27, 10},
        {5, {vk::Space, vk::Escape}, 0, 0},
        {5, {vk::Pause}, 0, 50},
    };
    for (const Case& c : cases) {
        QueuedKeys poll;
        poll.keys = c.keys;
        EXPECT_EQ(PollAbortKey(c.count, poll), c.result);
        EXPECT_EQ(poll.slept, c.slept);
    }
}

} // namespace
} // namespace input
