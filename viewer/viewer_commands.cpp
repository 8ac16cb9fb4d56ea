/*
 * Routes command ids through a fixed chain of stages and turns key presses into actions on the
 * cursor. Dispatch asks one stage after another until one answers 0; the table stages run the
 * routines that Bind has put into rows made by the constructor. ViewerTranslateKey only describes
 * what a key means and changes nothing. The cursor functions at the end work on the global drawing
 * state, so the state of the right view must be loaded there before they are called.
 */
#include "viewer/viewer_commands.h"

#include <algorithm>

#include "engine/display/cursor_position.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/view_transform.h"
#include "engine/model/drawing_state.h"
#include "viewer/projection_windows.h"
#include "viewer/viewer_playback.h"

namespace viewer {

namespace {

constexpr int ArrowStep = 1;
constexpr int KeypadStep = 10;
constexpr int HeldKeyFactor = 10;
constexpr int LetterSlots = 26;

// One key of the move table with its direction; dy counts upwards, so Up is +1.
struct MoveKey {
    ViewerKey key;
    int dx;
    int dy;
};

// Unit directions; the arrows are scaled by their step, the keypad digits move by ten.
constexpr std::array<MoveKey, 12> MoveKeys = {{
    {ViewerKey::Left, -1, 0},
    {ViewerKey::Up, 0, 1},
    {ViewerKey::Right, 1, 0},
    {ViewerKey::Down, 0, -1},
    {ViewerKey::Keypad1, -1, -1},
    {ViewerKey::Keypad2, 0, -1},
    {ViewerKey::Keypad3, 1, -1},
    {ViewerKey::Keypad4, -1, 0},
    {ViewerKey::Keypad6, 1, 0},
    {ViewerKey::Keypad7, -1, 1},
    {ViewerKey::Keypad8, 0, 1},
    {ViewerKey::Keypad9, 1, 1},
}};

bool IsArrow(ViewerKey key) {
    return key == ViewerKey::Left || key == ViewerKey::Up || key == ViewerKey::Right ||
           key == ViewerKey::Down;
}

// The arrows keep the one-unit step, except the keypad's arrows on the new-shell platform.
int MoveStep(const ViewerKeyPress& press) {
    if (!IsArrow(press.key)) {
        return KeypadStep;
    }
    // ViewerGetWindowsVersion reports kind 2, so an arrow of the keypad moves 10 and an ordinary
    // arrow 1.
    const bool newPlatform = ViewerGetWindowsVersion().platformKind == 2;
    return newPlatform && press.keypad ? KeypadStep : ArrowStep;
}

} // namespace

// The rows are fixed here and start without routines; Bind can fill them but adds none. The host
// is kept by reference and must outlive this object.
ViewerCommandRoad::ViewerCommandRoad(ViewerCommandHost& host) : m_host(host) {
    m_transparent = {{PlaybackCommandId, {}},
                     {WholePaperKeyCommandId, {}},
                     {WholePaperCommandId, {}},
                     {RedrawCommandId, {}}};
    m_settings = {{PrintCommandId, {}}, {PenWidthCommandId, {}}};
}

bool ViewerCommandRoad::Bind(ViewerTable table, uint16_t commandId, ViewerRoutine routine) {
    auto& rows = table == ViewerTable::Transparent ? m_transparent : m_settings;
    for (ViewerCommandEntry& row : rows) {
        if (row.commandId == commandId) {
            // Binding the same id again replaces the earlier routine.
            row.routine = std::move(routine);
            return true;
        }
    }
    return false;
}

int ViewerCommandRoad::Dispatch(int commandId) {
    // Both limits belong to the range: 999 and 12001 still go through the stages.
    if (commandId < FirstViewerRoutedCommand || commandId > LastViewerRoutedCommand) {
        return 1;
    }
    // A stage runs the command while it is being asked. The || stops at the first 0, so no later
    // stage acts on an id that is already taken.
    if (RunImmediate(commandId) == 0 || RunTransparent(commandId) == 0 ||
        RunTable(commandId) == 0 || RunSettings(commandId) == 0) {
        return 0;
    }
    return 1;
}

int ViewerCommandRoad::RunImmediate(int commandId) {
    if (commandId == AboutCommandId) {
        m_host.ShowAbout();
        return 0;
    }
    if (commandId == PenColorsCommandId) {
        m_host.ShowPenColors();
        return 0;
    }
    // The commands above work without a document. From here on a missing window gives 1, and
    // Dispatch goes on to the table stages, which make no such check themselves.
    if (!m_host.HasDocumentWindow()) {
        return 1;
    }
    if (commandId == DisplayModeCommandId) {
        m_host.ToggleDisplayMode();
    } else if (commandId == ReadPanelCommandId) {
        m_host.ShowReadPanel();
    } else if (commandId >= FirstProjectionButton && commandId <= LastProjectionButton) {
        m_host.RunProjectionButton(commandId);
    } else {
        return 1;
    }
    return 0;
}

// Takes no id, so Dispatch moves straight on to the settings stage.
int ViewerCommandRoad::RunTable(int) {
    return 1;
}

int ViewerCommandRoad::RunTransparent(int commandId) {
    return RunRow(m_transparent, commandId);
}

int ViewerCommandRoad::RunSettings(int commandId) {
    return RunRow(m_settings, commandId);
}

// A row without a routine takes its id all the same: it does nothing, like the engine's.
int ViewerCommandRoad::RunRow(std::vector<ViewerCommandEntry>& rows, int commandId) {
    for (ViewerCommandEntry& row : rows) {
        if (row.commandId == commandId) {
            if (row.routine) {
                row.routine();
            }
            return 0;
        }
    }
    return 1;
}

// Tries the cases in order: Enter, the move table, plain Backspace, then letters. A key that fits
// none, such as F1, comes back with the effect None.
ViewerKeyAction ViewerTranslateKey(const ViewerKeyPress& press) {
    ViewerKeyAction action;
    if (press.key == ViewerKey::Enter) {
        action.effect = ViewerKeyEffect::LastPoint;
        return action;
    }
    for (const MoveKey& move : MoveKeys) {
        if (move.key == press.key) {
            // Shift and Control together still give a factor of ten, not a hundred. Left with
            // Shift gives dx = -1 * 1 * 10 = -10; Keypad9 with Control gives 1 * 10 * 10 = 100 in
            // both directions.
            const int held = press.shift || press.control ? HeldKeyFactor : 1;
            const int step = MoveStep(press) * held;
            action.effect = ViewerKeyEffect::Move;
            action.dx = move.dx * step;
            action.dy = move.dy * step;
            return action;
        }
    }
    // With Shift or Control held, Backspace falls through to the end and has no effect.
    if (press.key == ViewerKey::Backspace && !press.shift && !press.control) {
        action.effect = ViewerKeyEffect::Shortcut;
        action.commandId = WholePaperKeyCommandId;
        return action;
    }
    // The range check keeps the slot within 0 to 51: B gives 1, and B with Shift 1 + 26 = 27.
    if (press.key == ViewerKey::Letter && press.letter >= 'A' && press.letter <= 'Z') {
        action.effect = ViewerKeyEffect::StoredCommand;
        action.storedSlot = (press.letter - 'A') + (press.shift ? LetterSlots : 0);
    }
    return action;
}

ViewerScrollSwitches& ViewerScrollSettings() {
    static ViewerScrollSwitches switches;
    return switches;
}

// Works on a copy of the view's transform and stores it back at the end. The target is found
// first, then limited to the paper, then given to the cursor, and only after that is the window
// scrolled.
bool ViewerMoveCursorByKeys(int dx, int dy, bool shift, const ViewerScrollSwitches& switches) {
    model::DrawingState& state = model::GlobalDrawingState();
    display::ViewTransform view = display::ViewTransformOf(state);
    // A view without a pixel size is left alone: neither the cursor nor the window changes.
    if (view.pixelWidth <= 0 || view.pixelHeight <= 0) {
        return false;
    }
    const display::GridSettings grid = display::GridSettingsOf(state);
    const model::ElementRecord& current = state.document.recordBuffers.currentElement;
    // The steps are narrowed to 16 bits; the largest that ViewerTranslateKey yields is 100, well
    // within that.
    display::DrawingPoint target =
        display::CursorKeyTarget(state.view.cursor, grid, static_cast<int16_t>(dx),
                                 static_cast<int16_t>(dy), current.line.x1, current.line.y1);
    const model::WindowLimits& paper = state.document.paperLimits;
    // The paper corners may be stored in either order, while std::clamp requires the low bound
    // first, hence the min and max.
    target.x = std::clamp(target.x, std::min(paper.x0, paper.x1), std::max(paper.x0, paper.x1));
    target.y = std::clamp(target.y, std::min(paper.y0, paper.y1), std::max(paper.y0, paper.y1));
    display::SetCursorInWindow(view, state.view.cursor, state.view.gridPhase, grid, target.x,
                               target.y, false);
    // A target exactly on the window's edge still counts as inside.
    const bool left = target.x < view.windowX0 || target.x > view.windowX1 ||
                      target.y < view.windowY0 || target.y > view.windowY1;
    bool moved = false;
    if (switches.autoScroll && left) {
        display::SetViewScale(view, display::FollowWorkPoint, target.x, target.y);
        moved = true;
    }
    // This may follow the pan above in the same call; the window then ends up centred on the
    // target.
    if (shift && switches.dropScroll && view.zoomScale > 1) {
        display::SetViewScale(view, display::CentreOnCursor, target.x, target.y);
        moved = true;
    }
    // Without this the scrolling would stay in the local copy and be lost.
    display::StoreViewTransform(view, state);
    return moved;
}

model::DrawingPoint ViewerTakeCursorAsLastPoint() {
    model::ViewState& view = model::GlobalDrawingState().view;
    view.workPoint = {view.cursor.x, view.cursor.y};
    return view.workPoint;
}

// The point goes into the cursor and the last point as it is, without the grid and paper limits
// that the key movement applies.
void ViewerClickStep(const model::DrawingPoint& click) {
    model::ViewState& view = model::GlobalDrawingState().view;
    view.cursor.x = click.x;
    view.cursor.y = click.y;
    view.workPoint = click;
}

} // namespace viewer
