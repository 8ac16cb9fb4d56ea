/*
 * Mouse, wheel and key events become steps of the running command through a state that is normal,
 * waiting with a pending snap, or panning. A press fixes the click point and either queues the
 * click step or starts the double-click wait; a second press turns that wait into a pick, while a
 * move, a cursor key or the timer turns it into a click. The work happens on the global drawing
 * state, so the view's context has to be loaded before it is read, and stored before queued code
 * loads it again.
 */
#include "engine/input/view_input.h"

#include <algorithm>
#include <cstdlib>

#include "engine/input/command_dispatcher.h"
#include "engine/model/document_context.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"

namespace input {

namespace {

// Just equality with MouseSkipArmed is tested. While armed, the next move to a new position is
// swallowed and the value becomes MouseSkipSpent.
constexpr uint32_t MouseSkipArmed = 20;
constexpr uint32_t MouseSkipSpent = 512;
constexpr int16_t ControlModifier = 17;
constexpr int16_t AltModifier = 18;
constexpr double MaxZoom = 10000;
// A press and release this many pixels apart drag the rubber band to its second point.
constexpr int DragDistance = 4;
constexpr int CoordinateButton = 100;
constexpr int ScaleButton = 104;
constexpr int PickButton = 101;
constexpr uint16_t CommandStepRestart = vk::Subtract;
// The intersection, end-point, centre and mid-point snaps, which a pending command chooses.
constexpr int FirstPendingSnap = 8101;
constexpr int LastPendingSnap = 8104;

bool SnapsAtTheNextClick(int commandId) {
    return commandId >= FirstPendingSnap && commandId <= LastPendingSnap;
}

// The keypad digits as cursor moves; 5 does not move.
constexpr std::pair<int, int> KeypadMoves[] = {
    {-10, -10}, {0, -10}, {10, -10}, {-10, 0}, {0, 0}, {10, 0}, {-10, 10}, {0, 10}, {10, 10},
};

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

// The keypad key a navigation key stands for when it comes from the keypad with Num Lock off.
uint16_t KeypadDigitOf(uint16_t code) {
    switch (code) {
    case vk::Prior:
        return vk::Numpad0 + 9;
    case vk::Next:
        return vk::Numpad0 + 3;
    case vk::End:
        return vk::Numpad0 + 1;
    case vk::Home:
        return vk::Numpad0 + 7;
    // 0 tells KeyDown to keep the code as it is. The arrows end here too, because KeyDown tells
    // the two sets of arrows apart by the extended flag.
    default:
        return 0;
    }
}

} // namespace

// The function-key switch and the double-click time are not taken from the shell settings here;
// they keep the defaults of ViewInputSettings, true and 452 ms.
ViewInputSettings ViewInputSettingsOf(const settings::ShellSettings& settings) {
    ViewInputSettings input;
    input.dropScroll = settings.condition.dropScroll != 0;
    input.doubleClickGetAttribute = settings.condition.doubleClickGetAttribute != 0;
    input.autoScroll = settings.condition.autoScroll != 0;
    input.mouseZoom = settings.mouseZoom;
    input.contextMenu = settings.contextMenu;
    return input;
}

WheelAction DecideWheel(int delta, const Modifiers& modifiers, int16_t middleModifier,
                        const settings::MouseZoomSettings& settings, double zoomScale) {
    const bool shiftOnly = modifiers.shift && !modifiers.control && !modifiers.alt;
    const bool controlOnly = modifiers.control && !modifiers.shift && !modifiers.alt;
    // Sideways scrolling is decided before zooming, so it wins whatever bzoom says. Shift counts
    // when held alone, or when it was down as the middle button was pressed.
    if (shiftOnly || middleModifier == 2) {
        return {WheelAction::ScrollHorizontal, delta > 0, 0};
    }
    const bool zoomKey = controlOnly || middleModifier != 0;
    // With bzoom 0 the bare wheel scrolls and the zoom key zooms; any other value swaps the two.
    // Ctrl together with Alt is no zoom key.
    const bool zooms = settings.bzoom != 0 ? !zoomKey : zoomKey;
    if (!zooms) {
        return {WheelAction::ScrollVertical, delta > 0, 0};
    }
    // The in and out factors are inverses, so a notch each way returns to the start: 3 becomes 3.6
    // and then 3 again with 1.2 and 5/6. The limits cut the last step short, 1.1 going out to 1
    // rather than 0.92. At a limit the action is still a zoom, with the scale unchanged.
    const bool zoomOut = settings.szoom != 0 ? delta > 0 : delta < 0;
    double scale = zoomScale;
    if (zoomOut && scale > 1) {
        scale = std::max(1.0, scale * (settings.bzoombai != 0 ? 2.0 / 3.0 : 5.0 / 6.0));
    } else if (!zoomOut && scale < MaxZoom) {
        scale = std::min(MaxZoom, scale * (settings.bzoombai != 0 ? 1.5 : 1.2));
    }
    return {WheelAction::Zoom, false, scale};
}

// Host and dispatcher are held by reference and must outlive this object; the settings are copied
// and change through SetSettings.
ViewInput::ViewInput(ViewInputHost& host, CommandDispatcher& dispatcher,
                     const ViewInputSettings& settings)
    : m_host(host), m_dispatcher(dispatcher), m_settings(settings) {}

double ViewInput::ZoomScale() const {
    return Drawing().view.zoomScale;
}

// The scale comes from the global drawing state, so the view's context must be loaded. The answer
// can change during a drag, for example when the wheel zooms back to 1, which is why the releases
// ask again.
bool ViewInput::DragPanAllowed() const {
    return m_settings.dropScroll && ZoomScale() > 1;
}

// The click point is kept in members as well as in the view, because a queued or delayed step runs
// after the cursor may have moved on. The pans use the same point as their anchor.
void ViewInput::TakeCursorAsClick() {
    model::ViewState& view = Drawing().view;
    view.workPoint = {view.cursor.x, view.cursor.y};
    m_clickX = view.cursor.x;
    m_clickY = view.cursor.y;
}

// Flag and timer end together, so one press cannot yield both a click step from a move and another
// from the timer.
void ViewInput::EndDoubleClickWait() {
    m_waiting = false;
    m_releasedDuringWait = false;
    m_host.StopDoubleClickTimer();
}

void ViewInput::LeftPress(int x, int y, const Modifiers& modifiers) {
    // The cursor is where the mouse was last seen moving. A pointer may arrive at the press
    // without a move of its own, or with only the one move that the skip after a click step
    // swallows: the press then brings the cursor there itself.
    if (m_trackedAt != std::pair{x, y}) {
        // Both resets are needed for Move to get through: it would otherwise return for a repeated
        // position or swallow the call. If a click is still waiting, Move runs its step first, so
        // a second press on another pixel counts as a new click and not as a double click.
        m_lastMove.reset();
        m_mouseSkip = MouseSkipSpent;
        Move(x, y, modifiers);
    }
    model::ViewContextScope context(&m_host.View());
    m_pressX = x;
    m_pressY = y;
    // Ctrl and Alt held together cancel each other and give 0, the same as neither.
    m_modifierWord = modifiers.control && !modifiers.alt   ? ControlModifier
                     : modifiers.alt && !modifiers.control ? AltModifier
                                                           : 0;
    m_dispatcher.Routing().heldKey = m_modifierWord;
    // A left press breaks off a middle drag and is then handled as an ordinary press. The later
    // middle release finds the normal state and does not pan.
    if (m_state == InputState::MiddleDragPan) {
        m_state = InputState::Normal;
    }
    if (modifiers.shift && DragPanAllowed()) {
        TakeCursorAsClick();
        m_state = InputState::ShiftDragPan;
        m_host.SetPointer(ViewPointer::DragPan);
    } else if (m_state == InputState::Normal) {
        // The second press drops the click held back by the first, so the running command gets no
        // step from a double click. Otherwise the click is held back only if double-click picking
        // is on; without it the step is queued at once.
        if (m_waiting) {
            EndDoubleClickWait();
            m_host.PostDoubleClickPick();
        } else {
            TakeCursorAsClick();
            if (m_settings.doubleClickGetAttribute) {
                m_waiting = true;
                m_host.StartDoubleClickTimer(m_settings.doubleClickMs);
            } else {
                m_host.PostClickStep();
            }
        }
    } else if (m_state == InputState::TransparentPending) {
        RunPendingStep();
    }
}

// Runs inside the press's scope, which stores what the step did.
void ViewInput::RunPendingStep() {
    // The pending command itself is not dispatched here. The press runs the step of the current
    // command at the cursor as tracked so far, and input is back to normal before that step
    // starts.
    TakeCursorAsClick();
    Drawing().view.runningCommand.subState = 0;
    m_host.MakeActive();
    m_host.BeginDrawing();
    m_state = InputState::Normal;
    m_pendingCommand = 0;
    m_host.SetPointer(ViewPointer::ViewCursor);
    m_dispatcher.RunCurrentCommandStep();
    m_host.EndDrawing();
    m_host.AfterInput();
    m_host.SetCommandButtonsPressed(CoordinateButton, CoordinateButton, 0);
}

void ViewInput::LeftRelease(int x, int y, const Modifiers& modifiers) {
    if (m_waiting) {
        m_releasedDuringWait = true;
    }
    model::ViewContextScope context(&m_host.View());
    // The final pan measures from the release position, tracked without snapping. The return keeps
    // the same release from also counting as a rubber-band drag.
    if (m_state == InputState::ShiftDragPan && DragPanAllowed()) {
        m_host.TrackCursor(x, y, false);
        PanToClickPoint();
        m_state = InputState::Normal;
        m_host.SetPointer(ViewPointer::ViewCursor);
        m_host.ApplyZoom(-2);
        return;
    }
    // A drag while the command shows its rubber band gives the band its second point.
    const bool dragged =
        std::abs(x - m_pressX) >= DragDistance || std::abs(y - m_pressY) >= DragDistance;
    // Each axis is tested by itself: from a press at (100, 100), a release at (103, 103) is still
    // a click, one at (104, 100) a drag. Without a feedback mode there is no band to complete and
    // the release does nothing more.
    if (m_state == InputState::Normal && dragged && Drawing().view.cursor.feedbackMode != 0) {
        m_host.TrackCursor(x, y, modifiers.control);
        TakeCursorAsClick();
        // The queued step loads the view's context: the click point goes into it first.
        context.Store();
        m_host.PostClickStep();
    }
}

// The window moves against the drag so that the grabbed point ends under the pointer. Grabbed at x
// = 50 and dragged to 70, the window moves by -20, and the cursor, at the same pixel, is at 50
// again.
void ViewInput::PanToClickPoint() {
    model::ViewState& view = Drawing().view;
    m_host.PanWindow(m_clickX - view.cursor.x, m_clickY - view.cursor.y);
    view.cursor.x = m_clickX;
    view.cursor.y = m_clickY;
    view.workPoint = {m_clickX, m_clickY};
}

void ViewInput::PanLive() {
    model::ViewState& view = Drawing().view;
    const double dx = m_clickX - view.cursor.x;
    const double dy = m_clickY - view.cursor.y;
    // Since the cursor is set back to the click point after each shift, the next move measures
    // just the distance added since then. Nothing is repainted when that distance is zero.
    if (dx == 0 && dy == 0) {
        return;
    }
    m_host.PanWindow(dx, dy);
    view.cursor.x = m_clickX;
    view.cursor.y = m_clickY;
    view.workPoint = {m_clickX, m_clickY};
    m_host.PlaceCursorPixel();
}

void ViewInput::MiddlePress(const Modifiers& modifiers) {
    // Set even when no pan is possible, because Wheel reads it to choose between scrolling and
    // zooming. Shift takes precedence over Ctrl.
    m_middleModifier = modifiers.shift ? 2 : modifiers.control ? 3 : 1;
    model::ViewContextScope context(&m_host.View());
    if (DragPanAllowed()) {
        TakeCursorAsClick();
        m_modifierWord = 0;
        m_state = InputState::MiddleDragPan;
        m_host.SetPointer(ViewPointer::DragPan);
    }
}

void ViewInput::MiddleRelease() {
    model::ViewContextScope context(&m_host.View());
    m_middleModifier = 0;
    m_host.SetPointer(ViewPointer::ViewCursor);
    if (m_state == InputState::MiddleDragPan && DragPanAllowed()) {
        PanToClickPoint();
        m_host.ApplyZoom(-2);
    }
    // Tested apart from the pan above: if the view was zoomed back to scale 1 during the drag, the
    // final pan is skipped but the state must still end.
    if (m_state == InputState::MiddleDragPan) {
        m_state = InputState::Normal;
    }
}

void ViewInput::RightPress() {
    if (m_state == InputState::ShiftDragPan) {
        // The pan goes on: the view's context becomes the current one, nothing changes in it.
        model::LoadDocumentContext(&m_host.View());
        return;
    }
    ContextMenuInput menu;
    {
        model::ViewContextScope context(&m_host.View());
        // With a snap pending, the right button cancels it and shows no menu.
        if (m_state == InputState::TransparentPending) {
            m_state = InputState::Normal;
            m_pendingCommand = 0;
            m_host.SetPointer(ViewPointer::ViewCursor);
            return;
        }
        m_state = InputState::Normal;
        m_host.MakeActive();
        menu.firstKind = m_settings.contextMenu.kinds[0];
        menu.secondKind = m_settings.contextMenu.kinds[1];
        menu.offersFinish = m_dispatcher.Routing().inputEndStep == 1;
        menu.recent = &m_dispatcher.Routing().recent;
        menu.userSlots = &m_dispatcher.Routing().userSlots;
        menu.withoutRoutine = [this](int commandId) { return m_host.IsWithoutRoutine(commandId); };
    }
    // The menu is modal and the chosen command loads the context again: both run outside it.
    const int chosen = m_host.ShowContextMenu(BuildContextMenu(menu));
    if (chosen != 0) {
        Command(chosen);
    }
}

void ViewInput::Move(int x, int y, const Modifiers& modifiers) {
    if (m_lastMove == std::pair{x, y}) {
        return;
    }
    // Recorded even for a move that is then swallowed, while m_trackedAt is not. That difference
    // lets LeftPress see that the cursor lags behind the mouse.
    m_lastMove = std::pair{x, y};
    if (m_mouseSkip == MouseSkipArmed) {
        m_mouseSkip = MouseSkipSpent;
        return;
    }
    m_trackedAt = std::pair{x, y};
    // Moving rules out a double click, so the held-back click runs now, before the new position is
    // tracked. ClickStep opens its own context scope, so it also has to come before the one below.
    if (m_waiting) {
        EndDoubleClickWait();
        ClickStep();
    }
    model::ViewContextScope context(&m_host.View());
    // Pans track without snapping, so the distance to the click point follows the mouse and not a
    // found point.
    const bool snap = m_state == InputState::Normal &&
                      (m_dispatcher.Routing().snapSwitch != 0 || modifiers.control);
    m_host.TrackCursor(x, y, snap);
    // Letting go of Shift ends the pan at the next move, without shifting the window. With Ctrl
    // held as well, a Shift drag pans live like the middle button; otherwise the window waits for
    // the release.
    if (m_state == InputState::ShiftDragPan && !modifiers.shift) {
        m_state = InputState::Normal;
        m_host.SetPointer(ViewPointer::ViewCursor);
    } else if (m_state == InputState::MiddleDragPan ||
               (m_state == InputState::ShiftDragPan && modifiers.control)) {
        PanLive();
    }
}

void ViewInput::Wheel(int delta, const Modifiers& modifiers) {
    model::ViewContextScope context(&m_host.View());
    const WheelAction action =
        DecideWheel(delta, modifiers, m_middleModifier, m_settings.mouseZoom, ZoomScale());
    const bool sixth = m_settings.mouseZoom.szoombai != 0;
    switch (action.kind) {
    case WheelAction::ScrollHorizontal:
        m_host.ScrollLine(false, action.back, sixth);
        break;
    case WheelAction::ScrollVertical:
        m_host.ScrollLine(true, action.back, sixth);
        break;
    case WheelAction::Zoom:
        // The scale goes into the loaded view before ApplyZoom is called, and the scope stores it
        // with the rest of the context.
        Drawing().view.zoomScale = action.zoomScale;
        m_host.ApplyZoom(action.zoomScale);
        break;
    }
}

void ViewInput::DoubleClickTimeout() {
    // A timer event already on its way when the wait ended must not queue a second click.
    if (!m_waiting) {
        return;
    }
    EndDoubleClickWait();
    m_host.PostClickStep();
}

void ViewInput::ClickStep() {
    m_host.MakeActive();
    m_mouseSkip = MouseSkipArmed;
    // A queued step can arrive after another press has started a pan or a snap has become pending;
    // the click is then dropped.
    if (m_state != InputState::Normal) {
        // No step runs: the view's context becomes the current one, nothing changes in it.
        model::LoadDocumentContext(&m_host.View());
        return;
    }
    model::ViewContextScope context(&m_host.View());
    model::ViewState& view = Drawing().view;
    // The mouse may have moved since the press, so the cursor is put back to the recorded click
    // point before the command sees it.
    view.cursor.x = m_clickX;
    view.cursor.y = m_clickY;
    RunClickStep();
}

// Unlike ClickStep, this takes the current cursor, leaves the move skip alone and runs in whatever
// input state holds.
void ViewInput::ClickAtCursor() {
    m_host.MakeActive();
    model::ViewContextScope context(&m_host.View());
    TakeCursorAsClick();
    RunClickStep();
}

// Needs the view's context loaded and the cursor already at the click point, which both callers
// see to. The step runs between BeginDrawing and EndDrawing so that the cursor marks do not get in
// the way of what it draws.
void ViewInput::RunClickStep() {
    model::ViewState& view = Drawing().view;
    view.workPoint = {view.cursor.x, view.cursor.y};
    // A click is a point: the sub-state of an earlier finish or step back does not carry over.
    view.runningCommand.subState = 0;
    m_host.BeginDrawing();
    m_host.PlaceCursorPixel();
    m_dispatcher.RunCurrentCommandStep();
    m_host.EndDrawing();
    m_host.AfterInput();
    m_host.SetCommandButtonsPressed(CoordinateButton, CoordinateButton, 0);
}

void ViewInput::DoubleClickPick() {
    model::ViewContextScope context(&m_host.View());
    TakeCursorAsClick();
    m_host.PickAttributesAtCursor();
    m_host.SetCommandButtonsPressed(PickButton, PickButton, 0);
}

// The sub-state is 1 to finish and -1 to step back. It stays in the view after the step, which is
// why the click steps set it to 0.
void ViewInput::RunStepWithSubState(int16_t subState) {
    m_host.MakeActive();
    model::ViewContextScope context(&m_host.View());
    model::ViewState& view = Drawing().view;
    view.runningCommand.subState = subState;
    view.workPoint = {view.cursor.x, view.cursor.y};
    // The command's own code may load the view's context again: the sub-state goes into it first.
    context.Store();
    m_host.BeginDrawing();
    m_dispatcher.RunCurrentCommandStep();
    m_host.EndDrawing();
}

void ViewInput::UndoOrRedo(bool undo) {
    model::ViewContextScope context(&m_host.View());
    m_host.BeginDrawing();
    m_host.MakeActive();
    // The list is fetched after MakeActive, when the view's document is the current one.
    model::ElementList& list = *Drawing().currentElementList;
    if (undo) {
        model::UndoStep(list);
    } else {
        model::RedoStep(list);
    }
    m_host.EndDrawing();
}

void ViewInput::SetCurrentPen(int pen) {
    model::ViewContextScope context(&m_host.View());
    model::SetCurrentPen(Drawing(), pen);
}

void ViewInput::SetCurrentLineType(int lineType) {
    model::ViewContextScope context(&m_host.View());
    model::SetCurrentLineType(Drawing(), lineType);
}

bool ViewInput::Command(int commandId) {
    if (commandId == 1111 || commandId == 1112) {
        // ApplyZoom stores the new scale into the active view, the one whose menu or key sent
        // the command; a scale at its limit changes nothing.
        model::LoadDocumentContext(&m_host.View());
        const double scale = ZoomScale();
        // Doubling and halving stop at the limits: 6000 goes to 10000 and 1.5 to 1.
        if (commandId == 1111 ? scale < MaxZoom : scale > 1) {
            Drawing().view.zoomScale =
                commandId == 1111 ? std::min(MaxZoom, scale * 2) : std::max(1.0, scale * 0.5);
            m_host.ApplyZoom(Drawing().view.zoomScale);
        }
        return true;
    }
    if (commandId == FinishInputCommand || commandId == StepBackCommand) {
        RunStepWithSubState(commandId == FinishInputCommand ? 1 : -1);
        return true;
    }
    // Entries count from 1, so 0 means the id is no recent item; the user slots below work the
    // same way.
    if (const int entry = RecentEntryOfItem(commandId)) {
        m_dispatcher.Routing().recentSlot = static_cast<int16_t>(entry);
        m_dispatcher.SendRecentCommand();
        return true;
    }
    if (const int slot = UserSlotOfItem(commandId)) {
        m_dispatcher.Routing().userSlotIndex = static_cast<int16_t>(slot);
        m_dispatcher.SendStoredCommand();
        return true;
    }
    // Pens count from 1, line types from 0: 8029 to 8040 give pens 1 to 12, and 8041 to 8048 give
    // line types 0 to 7.
    if (commandId >= 8029 && commandId <= 8040) {
        SetCurrentPen(commandId - 8028);
        return true;
    }
    if (commandId >= 8041 && commandId <= 8048) {
        SetCurrentLineType(commandId - 8041);
        return true;
    }
    if (commandId == UndoCommand || commandId == RedoCommand) {
        UndoOrRedo(commandId == UndoCommand);
        return true;
    }
    // The dispatcher answers 0 for a command it took, which becomes true here and in the calls
    // below.
    if (commandId >= 11025 && commandId <= 11029) {
        return m_dispatcher.RunImmediateCommand(static_cast<unsigned>(commandId)) == 0;
    }
    if (m_dispatcher.DispatchViewTableCommand(static_cast<unsigned>(commandId), false) == 0) {
        // Only the snaps act at the next click, through the tracking of the moves; any other
        // command of the transparent table (a view memory, a zoom step) would wait for a click
        // that does nothing with it, so it runs at once, as from the main menu or a key.
        if (!SnapsAtTheNextClick(commandId)) {
            return m_dispatcher.DispatchViewTableCommand(static_cast<unsigned>(commandId), true) ==
                   0;
        }
        // Nothing is drawn yet. The next left press runs the step and clears the pending command,
        // and a right press drops it.
        model::ViewContextScope context(&m_host.View());
        m_state = InputState::TransparentPending;
        m_pendingCommand = static_cast<uint16_t>(commandId);
        m_host.SetPointer(ViewPointer::Pending);
        return true;
    }
    return m_dispatcher.DispatchViewCommand(static_cast<unsigned>(commandId)) == 0;
}

void ViewInput::MoveCursor(int dx, int dy, const Modifiers& modifiers) {
    // Shift and Ctrl together still multiply by 10 once, so a keypad digit's 10 steps become 100.
    if (modifiers.shift || modifiers.control) {
        dx *= 10;
        dy *= 10;
    }
    // A held-back click has to run before the cursor moves: ClickStep puts the cursor back to the
    // click point and would undo the key's move.
    if (m_waiting) {
        EndDoubleClickWait();
        ClickStep();
    }
    m_host.MoveCursorByKeys(dx, dy);
    {
        model::ViewContextScope context(&m_host.View());
        const model::ViewState& view = Drawing().view;
        const model::WindowLimits& window = view.worldWindow;
        // A cursor exactly on the window's edge still counts as inside.
        const bool left = view.cursor.x < window.x0 || view.cursor.x > window.x1 ||
                          view.cursor.y < window.y0 || view.cursor.y > window.y1;
        if (m_settings.autoScroll && left) {
            m_host.ApplyZoom(-3);
        }
        if (modifiers.shift && DragPanAllowed()) {
            m_host.ApplyZoom(-4);
        }
    }
    m_host.SetCommandButtonsPressed(CoordinateButton, CoordinateButton, 0);
    m_host.SetCommandButtonsPressed(ScaleButton, ScaleButton, 0);
}

void ViewInput::SwitchSnapOff() {
    model::ViewContextScope context(&m_host.View());
    // Move reads this switch, so later moves snap only while Ctrl is held.
    m_dispatcher.Routing().snapSwitch = 0;
    m_host.SetCommandButtonsPressed(SnapSwitchButton, SnapSwitchButton, 0);
}

void ViewInput::ShortcutKey(uint16_t code, const Modifiers& modifiers) {
    // The scope is opened after the command has run, so AfterInput works on the context the
    // command left behind.
    if (m_host.RunShortcutKey(code, modifiers)) {
        model::ViewContextScope context(&m_host.View());
        m_host.AfterInput();
    }
}

void ViewInput::KeyDown(VirtualKey key, const Modifiers& modifiers) {
    // The first move to a new position after a key is swallowed, so the cursor stays where the key
    // put it.
    m_mouseSkip = MouseSkipArmed;
    uint16_t code = key.code;
    // With Num Lock off the keypad sends navigation codes without the extended flag. Home becomes
    // digit 7, whose table entry (-10, 10) moves left and up, as positive dy is up. Digits 0 and 5
    // are left to the shortcut table.
    if (!key.extended && KeypadDigitOf(code) != 0) {
        code = KeypadDigitOf(code);
    }
    if (code > vk::Numpad0 && code <= vk::Numpad9 && code != vk::Numpad5) {
        const auto [dx, dy] = KeypadMoves[code - vk::Numpad0 - 1];
        MoveCursor(dx, dy, modifiers);
        return;
    }
    // The test relies on the four arrow codes being consecutive. The separate arrows carry the
    // extended flag and move one step; those of the keypad move 10, like its digits.
    if (code >= vk::Left && code <= vk::Down) {
        const int step = key.extended ? 1 : 10;
        const int dx = code == vk::Left ? -step : code == vk::Right ? step : 0;
        const int dy = code == vk::Down ? -step : code == vk::Up ? step : 0;
        MoveCursor(dx, dy, modifiers);
        return;
    }
    switch (code) {
    case vk::Tab:
        return;
    case vk::Return: {
        model::ViewContextScope context(&m_host.View());
        TakeCursorAsClick();
        // The queued step loads the view's context: the click point goes into it first.
        context.Store();
        m_host.PostClickStep();
        return;
    }
    case vk::Pause:
        // Pause still reaches the shortcut table after switching the snap off, so a record for it
        // can run too.
        SwitchSnapOff();
        ShortcutKey(code, modifiers);
        return;
    case vk::Escape:
    case vk::Divide:
    case vk::Slash:
        Command(modifiers.shift ? FinishInputCommand : StepBackCommand);
        return;
    case vk::Insert:
    case vk::Delete:
        // Without the extended flag these come from the keypad, so the shortcut table gets the
        // keypad's 0 or decimal key instead.
        if (!key.extended) {
            code = code == vk::Insert ? vk::Numpad0 : vk::Decimal;
        }
        ShortcutKey(code, modifiers);
        return;
    case CommandStepRestart:
        // Loaded to read the running command; the dispatcher stores what the restart does.
        model::LoadDocumentContext(&m_host.View());
        m_dispatcher.DispatchViewCommand(Drawing().view.runningCommand.commandId);
        return;
    case vk::F1:
        if (!m_settings.functionKey) {
            m_host.ShowHelp();
            return;
        }
        ShortcutKey(code, modifiers);
        return;
    case vk::OpenBracket:
        m_host.PostDoubleClickPick();
        return;
    default:
        ShortcutKey(code, modifiers);
        return;
    }
}

int PollAbortKey(int count, KeyPoll& poll) {
    // The single look takes one key press off the queue, and a key other than Pause or Esc is lost
    // by it.
    if (count == 0) {
        const std::optional<uint16_t> key = poll.TakeKeyPress();
        if (key == vk::Pause || key == vk::Escape) {
            return *key;
        }
        return 0;
    }
    // Each round takes at most one key, and Pause does not stop the wait. With a count of 50 and
    // no Esc or Space, the sleeps add up to about 500 ms. A negative count runs no round and gives
    // 0.
    for (int round = 0; round < count; ++round) {
        const std::optional<uint16_t> key = poll.TakeKeyPress();
        if (key == vk::Escape) {
            return vk::Escape;
        }
        if (key == vk::Space) {
            return 0;
        }
        poll.Sleep(10);
    }
    return 0;
}

} // namespace input
