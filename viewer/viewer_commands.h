#pragma once
// The viewer's command road and its keys. Every command id of the menus, accelerators, the tool
// bar and the views' keys between 999 and 12001 tries four stages in order until one takes it:
// the immediate commands (the about box and the colour dialog at any time; the display-mode
// switch, the read panel and the projection buttons only with a document window), the
// transparent commands (preview, whole paper, redraw), the interactive commands (the viewer
// offers none) and the print and settings commands (print, pen widths). Ids no stage takes go on
// to the application's own handlers (open, save, close, window arrangement).

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace model {
struct DrawingPoint;
}

namespace viewer {

inline constexpr int AboutCommandId = 7054;
inline constexpr int DisplayModeCommandId = 11021;
inline constexpr int ReadPanelCommandId = 5531;
inline constexpr int PenWidthCommandId = 6023;
inline constexpr int PenColorsCommandId = 6031;
inline constexpr int WholePaperCommandId = 1101;
inline constexpr int RedrawCommandId = 1110;
inline constexpr int WholePaperKeyCommandId = 8501;
inline constexpr int ResetToolBarsCommandId = 1611;
inline constexpr int PrintCommandId = 1020;
inline constexpr int LastPointMessage = 2030;
inline constexpr int FirstViewerRoutedCommand = 999;
inline constexpr int LastViewerRoutedCommand = 12001;

// What the immediate stage reaches.
class ViewerCommandHost {
public:
    virtual ~ViewerCommandHost() = default;
    virtual bool HasDocumentWindow() const = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowPenColors() = 0;
    // Toggles [Condition] "DispMode" in the current view's context, re-fits and repaints it.
    virtual void ToggleDisplayMode() = 0;
    virtual void ShowReadPanel() = 0;
    virtual void RunProjectionButton(int commandId) = 0;
};

// A routine of a table: 0 when it handled the id.
using ViewerRoutine = std::function<int()>;

struct ViewerCommandEntry {
    uint16_t commandId = 0;
    ViewerRoutine routine;
};

enum class ViewerTable { Transparent, Settings };

class ViewerCommandRoad {
public:
    explicit ViewerCommandRoad(ViewerCommandHost& host);

    // Binds the routine to the table's row of the id; false when the table has no such row.
    bool Bind(ViewerTable table, uint16_t commandId, ViewerRoutine routine);

    // 0 when a stage took the id, 1 when it goes on to the application.
    int Dispatch(int commandId);
    int RunImmediate(int commandId);
    int RunTable(int commandId);
    int RunTransparent(int commandId);
    int RunSettings(int commandId);

private:
    static int RunRow(std::vector<ViewerCommandEntry>& rows, int commandId);

    ViewerCommandHost& m_host;
    std::vector<ViewerCommandEntry> m_transparent;
    std::vector<ViewerCommandEntry> m_settings;
};

// The main frame's accelerators: all with Ctrl.
struct ViewerAccelerator {
    char key;
    int commandId;
};

inline constexpr std::array<ViewerAccelerator, 14> ViewerAccelerators = {{
    {'1', 1701},
    {'2', 1702},
    {'3', 1703},
    {'4', 1704},
    {'5', 1705},
    {'6', 1706},
    {'7', 1709},
    {'8', 1710},
    {'9', 1707},
    {'0', 1708},
    {'A', 33121},
    {'O', 1002},
    {'P', PrintCommandId},
    {'W', DisplayModeCommandId},
}};

// The keys a projection view takes, without the toolkit's codes.
enum class ViewerKey {
    Enter,
    Left,
    Up,
    Right,
    Down,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    F1,
    Backspace,
    Letter,
    Other,
};

struct ViewerKeyPress {
    ViewerKey key = ViewerKey::Other;
    char letter = 0;     // 'A' to 'Z' for ViewerKey::Letter
    bool keypad = false; // an arrow of the keypad (not the extended arrow keys)
    bool shift = false;
    bool control = false;
};

enum class ViewerKeyEffect { None, LastPoint, Move, Shortcut, StoredCommand };

struct ViewerKeyAction {
    ViewerKeyEffect effect = ViewerKeyEffect::None;
    int dx = 0;
    int dy = 0;
    int commandId = 0;  // Shortcut
    int storedSlot = 0; // StoredCommand: 0 to 25 for A to Z, 26 to 51 with Shift
};

ViewerKeyAction ViewerTranslateKey(const ViewerKeyPress& press);

// [Condition] "AutoScroll" and "DropScroll", read at start-up.
struct ViewerScrollSwitches {
    bool autoScroll = false;
    bool dropScroll = true;
};
ViewerScrollSwitches& ViewerScrollSettings();

// On the loaded drawing state of a view: moves the cursor by (dx, dy) cursor steps within the
// paper, then pans the world window after the cursor when AutoScroll is on and the cursor left
// it, and centres the window on it with Shift held, DropScroll on and the view zoomed in. True
// when the world window moved (the view must be painted anew).
bool ViewerMoveCursorByKeys(int dx, int dy, bool shift, const ViewerScrollSwitches& switches);
// Enter: the cursor position becomes the last point; it is also the click point that message
// 2030, posted to the view, hands on.
model::DrawingPoint ViewerTakeCursorAsLastPoint();
// Message 2030 on the loaded drawing state of the view it was posted to: the cursor goes back to
// the click point, which stays the last input point. The viewer runs no drawing command that
// would take the point as a click.
void ViewerClickStep(const model::DrawingPoint& click);

// The viewer's platform: the arrow keys of the keypad move by ten units.
struct ViewerWindowsVersion {
    int platformKind = 2;
    int newShell = 1;
};
inline constexpr ViewerWindowsVersion ViewerGetWindowsVersion() {
    return {};
}

} // namespace viewer
