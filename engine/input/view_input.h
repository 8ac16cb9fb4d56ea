#pragma once
// The input of one drawing window: mouse presses, releases and moves, the wheel, the context
// menu, keys and the view's own commands, turned into the steps of the interactive command that
// runs in the view. A single click waits until a double click is ruled out (when picking
// attributes by double click is on); Shift-drag and middle-drag pan a zoomed view; the wheel
// zooms or scrolls by the mouse-zoom settings; keys move the cursor, finish or step back the
// command, or run the shortcut table.
//
// The window code translates its events into these calls and carries out what needs the display
// through ViewInputHost. Every handler does its work inside a ViewContextScope of the view.

#include <cstdint>
#include <optional>

#include "engine/input/key_translation.h"
#include "engine/input/view_input_menu.h"
#include "engine/settings/shell_settings.h"

namespace model {
class DrawingView;
struct DrawingPoint;
} // namespace model

namespace input {

class CommandDispatcher;

enum class InputState : int16_t {
    Normal = 0,
    TransparentPending = 1, // a transparent command waits for the next left press
    ShiftDragPan = 2,
    MiddleDragPan = 3,
};

// SnapHit: the cursor stands on a point a snap found.
enum class ViewPointer { ViewCursor, DragPan, Pending, SnapHit };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The settings view input reads.
struct ViewInputSettings {
    bool dropScroll = true;               // [Condition] "DropScroll"
    bool doubleClickGetAttribute = false; // [Condition] "DoubleClickGetAttribute"
    bool autoScroll = false;              // [Condition] "AutoScroll"
    bool functionKey = true;              // [Directkey] "FunctionKey"
    int doubleClickMs = 452;
    settings::MouseZoomSettings mouseZoom;
    settings::ContextMenuSettings contextMenu;
};

ViewInputSettings ViewInputSettingsOf(const settings::ShellSettings& settings);

// What view input asks of the window and the display.
class ViewInputHost {
public:
    virtual ~ViewInputHost() = default;

    virtual model::DrawingView& View() = 0;
    // Makes the view the active one (its document current) without swapping contexts.
    virtual void MakeActive() = 0;
    // The view's device becomes the current drawing device and the cursor marks are hidden
    // (suppressed) until EndDrawing shows them again.
    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    // With the view's context loaded: the cursor position from a pixel of the client area
    // (clamped to the drawing window, on the cursor grid), the work point, the cursor's pixel
    // and the marks in the other views; the snap kinds run when snapping is asked.
    virtual void TrackCursor(int x, int y, bool snap) = 0;
    // The cursor's pixel from the cursor position after it was set to a point.
    virtual void PlaceCursorPixel() = 0;
    virtual void StartDoubleClickTimer(int milliseconds) = 0;
    virtual void StopDoubleClickTimer() = 0;
    // Queues the click step (or the double-click pick) for the view's event loop.
    virtual void PostClickStep() = 0;
    virtual void PostDoubleClickPick() = 0;
    virtual void SetPointer(ViewPointer pointer) = 0;
    // Moves the world window by (dx, dy) millimetres, kept on the paper, and repaints.
    virtual void PanWindow(double dx, double dy) = 0;
    // One line of the scroll bar: back is up or left.
    virtual void ScrollLine(bool vertical, bool back, bool sixthSteps) = 0;
    virtual void ApplyZoom(double code) = 0;
    // Shows the menu at the cursor; the chosen command id, 0 when none.
    virtual int ShowContextMenu(const std::vector<ContextMenuItem>& items) = 0;
    // The shortcut table; true when a record took the key (its command has run).
    virtual bool RunShortcutKey(uint16_t virtualKey, const Modifiers& modifiers) = 0;
    // The cursor by (dx, dy) cursor steps, with the marks and the readout.
    virtual void MoveCursorByKeys(int dx, int dy) = 0;
    virtual void ShowHelp() = 0;
    // The line type and pen of the element under the cursor become the current ones.
    virtual void PickAttributesAtCursor() = 0;
    // After a step: scroll offsets, scroll bars and the coordinate readout.
    virtual void AfterInput() = 0;
    virtual void SetCommandButtonsPressed(int first, int last, int commandId) = 0;
    // True when nothing would carry the command out (the context menu greys it).
    virtual bool IsWithoutRoutine(int commandId) = 0;
};

// The mouse wheel: a line of scrolling, or a zoom to a new scale.
struct WheelAction {
    enum Kind { ScrollHorizontal, ScrollVertical, Zoom } kind = ScrollVertical;
    bool back = false; // scrolling up or left
    double zoomScale = 0;
};

// middleModifier: 0 none, 1 middle button, 2 with Shift, 3 with Ctrl.
WheelAction DecideWheel(int delta, const Modifiers& modifiers, int16_t middleModifier,
                        const settings::MouseZoomSettings& settings, double zoomScale);

class ViewInput {
public:
    ViewInput(ViewInputHost& host, CommandDispatcher& dispatcher,
              const ViewInputSettings& settings);

    void SetSettings(const ViewInputSettings& settings) { m_settings = settings; }

    void LeftPress(int x, int y, const Modifiers& modifiers);
    void LeftRelease(int x, int y, const Modifiers& modifiers);
    void MiddlePress(const Modifiers& modifiers);
    void MiddleRelease();
    void RightPress();
    void Move(int x, int y, const Modifiers& modifiers);
    void Wheel(int delta, const Modifiers& modifiers);
    // The double-click wait expired.
    void DoubleClickTimeout();
    void KeyDown(VirtualKey key, const Modifiers& modifiers);

    // The view's own command handler (context menu and posted commands); false for an id it
    // leaves to the main window's routing.
    bool Command(int commandId);
    // The queued steps.
    void ClickStep();
    // A click of the running command at the cursor as it stands (typed coordinates).
    void ClickAtCursor();
    void DoubleClickPick();

    InputState State() const { return m_state; }
    uint16_t PendingCommand() const { return m_pendingCommand; }
    int16_t ModifierWord() const { return m_modifierWord; }
    bool WaitingForDoubleClick() const { return m_waiting; }

private:
    double ZoomScale() const;
    bool DragPanAllowed() const;
    void TakeCursorAsClick();
    void RunClickStep();
    void EndDoubleClickWait();
    void PanToClickPoint();
    void PanLive();
    void RunPendingStep();
    void RunStepWithSubState(int16_t subState);
    void UndoOrRedo(bool undo);
    void MoveCursor(int dx, int dy, const Modifiers& modifiers);
    void ShortcutKey(uint16_t code, const Modifiers& modifiers);
    void SwitchSnapOff();
    void SetCurrentPen(int pen);
    void SetCurrentLineType(int lineType);

    ViewInputHost& m_host;
    CommandDispatcher& m_dispatcher;
    ViewInputSettings m_settings;
    InputState m_state = InputState::Normal;
    uint16_t m_pendingCommand = 0;
    int16_t m_modifierWord = 0;
    int16_t m_middleModifier = 0;
    bool m_waiting = false;
    bool m_releasedDuringWait = false;
    double m_clickX = 0;
    double m_clickY = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    std::optional<std::pair<int, int>> m_lastMove;
    // The last position the cursor was taken from.
    std::optional<std::pair<int, int>> m_trackedAt;
    uint32_t m_mouseSkip = 20;
};

// Where a long search asks whether the user wants to stop: the key presses waiting in the
// window system's queue, each taken off it.
class KeyPoll {
public:
    virtual ~KeyPoll() = default;
    // The virtual key of the next pending key press, removed from the queue; nothing when none.
    virtual std::optional<uint16_t> TakeKeyPress() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// With count 0, one look: Pause gives 19, Esc 27, anything else 0. With count n, n rounds of a
// look and a 10 ms sleep: Esc gives 27 at once, Space ends the wait with 0, else 0 after n rounds.
int PollAbortKey(int count, KeyPoll& poll);

} // namespace input
