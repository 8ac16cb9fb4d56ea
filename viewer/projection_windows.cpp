/*
 * Opens, closes and arranges the windows that show a path from ten fixed eye positions, each tied
 * to a menu command. The check mark on a command's menu item is the record of whether its window
 * is open, and toggling, counting and the toolbar buttons all read it. To open a window, the code
 * stores the projection's index in one shared pending slot and asks the frame for a new window.
 * The view's first activation reads that slot, sets the view direction and takes its caption and
 * command.
 */
#include "viewer/projection_windows.h"

#include "viewer/path_renderer.h"

namespace viewer {

namespace {

// clang-format off
constexpr std::array<Projection, ProjectionCount> Projections = {{
    {1601, 0,  1, -1,  1, "X-Y-Z （右手前）\tCtrl+1", "X-Y-Z(右手前)"},
    {1602, 1,  1,  1,  1, "X-Y-Z（右奥）\tCtrl+2",     "X-Y-Z(右奥)"},
    {1603, 2, -1,  1,  1, "X-Y-Z(左奥)\tCtrl+3",       "X-Y-Z(左奥)"},
    {1604, 3, -1, -1,  1, "X-Y-Z(左手前)\tCtrl+4",     "X-Y-Z(左手前)"},
    {1605, 4,  0,  0,  1, "X-Y(上)\tCtrl+5",           "X-Y"},
    {1606, 5,  0,  0, -1, "X-Y(下)\tCtrl+6",           "Y-X"},
    {1609, 6,  0, -1,  0, "X-Z(手前)\tCtrl+7",         "X-Z"},
    {1610, 7,  0,  1,  0, "X-Z(奥)\tCtrl+8",           "X-Z（奥）"},
    {1607, 8,  1,  0,  0, "Y-Z(右)\tCtrl+9",           "Y-Z（右）"},
    {1608, 9, -1,  0,  0, "Y-Z(左)\tCtrl+0",           "Y-Z（左）"},
}};
// clang-format on

constexpr int RightFrontIndex = 0;
// Positions in the Projections table, so they must change with its order.
constexpr int TopIndex = 4;
constexpr int LeftFrontIndex = 3;
constexpr int FrontIndex = 6;

// Checks the projection's item and opens a window that takes it.
void OpenProjection(ProjectionFrame& frame, int index) {
    const Projection& projection = ProjectionOfIndex(index);
    CheckProjectionMenuItem(frame, projection.command, true);
    // The index has to be stored before the window opens, since the new view finds its projection
    // only through this slot.
    PendingProjection() = static_cast<int16_t>(projection.index);
    frame.OpenNewWindow();
}

} // namespace

const std::array<Projection, ProjectionCount>& ProjectionTable() {
    return Projections;
}

// The search is needed because the table does not follow the command numbers: index 6 is command
// 1609, while 1607 stands at index 8. Returns null for an unknown command.
const Projection* FindProjection(int command) {
    for (const Projection& projection : Projections) {
        if (projection.command == command) {
            return &projection;
        }
    }
    return nullptr;
}

// An index outside the table falls back to the right front view instead of failing.
const Projection& ProjectionOfIndex(int index) {
    return index >= 1 && index < ProjectionCount ? Projections[static_cast<size_t>(index)]
                                                 : Projections[RightFrontIndex];
}

// Returns a reference that callers assign through. There is one slot for all windows, so a new
// view must read it before another projection is stored.
int16_t& PendingProjection() {
    static int16_t pending = 0;
    return pending;
}

// Returns the earlier state as 1 or 0, or -1 when the frame has no such item and nothing was
// changed.
int CheckProjectionMenuItem(ProjectionFrame& frame, int command, bool on) {
    if (!frame.HasMenuItem(command)) {
        return -1;
    }
    const int previous = frame.IsMenuItemChecked(command) ? 1 : 0;
    frame.SetMenuItemChecked(command, on);
    return previous;
}

// Three results: -1 for a missing item, 0 for an unchecked one and MenuItemChecked for a checked
// one. Callers that test for 0 therefore do not mistake a missing item for a closed window.
int GetProjectionMenuState(ProjectionFrame& frame, int command) {
    if (!frame.HasMenuItem(command)) {
        return -1;
    }
    return frame.IsMenuItemChecked(command) ? MenuItemChecked : 0;
}

int CountOpenProjections(ProjectionFrame& frame) {
    int open = 0;
    for (int command = FirstProjectionCommand; command <= LastProjectionCommand; ++command) {
        open += GetProjectionMenuState(frame, command) == MenuItemChecked ? 1 : 0;
    }
    return open;
}

void ViewerUpdateProjectionButtons(ProjectionFrame& frame) {
    for (int command = FirstProjectionCommand; command <= LastProjectionCommand; ++command) {
        const int state = GetProjectionMenuState(frame, command);
        // Without a menu item there is no state to show, so the button is left as it is.
        if (state >= 0) {
            frame.SetButtonPressed(command + ProjectionButtonOffset, state == MenuItemChecked);
        }
    }
}

// Closes every view of the active document that has this command. The menu mark is not touched
// here, and the result is 0 in every case.
int CloseProjectionWindows(ProjectionFrame& frame, int command) {
    if (FindProjection(command) == nullptr) {
        return 0;
    }
    for (const ProjectionViewRef& view : frame.ActiveDocumentViews()) {
        if (view.command == command) {
            frame.CloseView(view.id);
        }
    }
    return 0;
}

void RunProjectionCommand(ProjectionFrame& frame, int command) {
    const int state = GetProjectionMenuState(frame, command);
    // An unchecked item asks to show and a checked one to hide. A missing item also arrives as a
    // request to hide, but the callee returns early on it.
    ViewerSetProjectionWindow(frame, command, state == 0);
}

void ViewerSetProjectionWindow(ProjectionFrame& frame, int command, bool show) {
    const Projection* projection = FindProjection(command);
    const int state = GetProjectionMenuState(frame, command);
    if (projection == nullptr || state < 0) {
        return;
    }
    PendingProjection() = static_cast<int16_t>(projection->index);
    const bool checked = state == MenuItemChecked;
    if (show && !checked) {
        CheckProjectionMenuItem(frame, command, true);
        frame.OpenNewWindow();
    } else if (!show && checked && CountOpenProjections(frame) > 1) {
        CloseProjectionWindows(frame, command);
        CheckProjectionMenuItem(frame, command, false);
    }
}

void RunProjectionButton(ProjectionFrame& frame, int button) {
    RunProjectionCommand(frame, button - ProjectionButtonOffset);
    // The buttons are refreshed from the menu marks even if nothing changed, so the button of the
    // last open projection goes back to pressed after a refused hide.
    ViewerUpdateProjectionButtons(frame);
}

void ArrangeFourProjections(ProjectionFrame& frame) {
    if (GetProjectionMenuState(frame, FirstProjectionCommand) == 0) {
        OpenProjection(frame, RightFrontIndex);
    }
    if (frame.Pcb()) {
        // The left front view opens before the right front one closes, so another window is
        // already there when the close is asked for.
        OpenProjection(frame, LeftFrontIndex);
        CloseProjectionWindows(frame, FirstProjectionCommand);
        frame.MaximiseActiveChild();
        return;
    }
    const int front = ProjectionOfIndex(FrontIndex).command;
    CloseProjectionWindows(frame, front);
    if (GetProjectionMenuState(frame, front) == 0) {
        OpenProjection(frame, FrontIndex);
    }
    // The last window refuses to close, so one survives: the front view, or the right side
    // view, which is not closed, when that was open.
    for (int command : {1601, 1602, 1603, 1604, 1605, 1606, 1609, 1610, 1608}) {
        CloseProjectionWindows(frame, command);
    }
    OpenProjection(frame, RightFrontIndex);
    OpenProjection(frame, TopIndex);
    OpenProjection(frame, LeftFrontIndex);
    frame.TileVertically();
}

// Uses the largest number of rows whose square fits the count, and gives the last column what is
// left over. Five windows in 1000 by 600 give 2 rows and 2 columns of width 500: the first holds 2
// tiles of height 300, the last 3 of height 200.
std::vector<TileRect> TileVerticalLayout(int count, int width, int height) {
    std::vector<TileRect> tiles;
    if (count <= 0) {
        return tiles;
    }
    int rows = 1;
    while ((rows + 1) * (rows + 1) <= count) {
        ++rows;
    }
    // Since rows * rows is at most count, there are at least as many columns as rows, and the
    // division below cannot be by zero.
    const int columns = count / rows;
    const int columnWidth = width / columns;
    for (int column = 0; column < columns; ++column) {
        const int inColumn = column == columns - 1 ? count - column * rows : rows;
        const int rowHeight = height / inColumn;
        for (int row = 0; row < inColumn; ++row) {
            tiles.push_back({column * columnWidth, row * rowHeight, columnWidth, rowHeight});
        }
    }
    return tiles;
}

bool ProjectionFrameMayClose(ProjectionFrame& frame) {
    return CountOpenProjections(frame) > 1;
}

// The mark is cleared before the buttons are refreshed, because they take their state from it.
void ProjectionViewDestroyed(ProjectionFrame& frame, int command) {
    if (FindProjection(command) != nullptr) {
        CheckProjectionMenuItem(frame, command, false);
    }
    ViewerUpdateProjectionButtons(frame);
}

// Cuts at the first dot, so "part.v2.nc" becomes "part". A title without a dot, or one that starts
// with a dot, is kept whole.
std::string ProjectionDocumentTitle(std::string_view title) {
    const size_t dot = title.find('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? title : title.substr(0, dot));
}

// Takes effect once per view; later activations return at the captionSet test and leave the
// direction and title alone.
void ActivateProjectionView(ProjectionViewState& state, std::string& documentTitle,
                            ViewerViewHost& host) {
    if (state.captionSet) {
        return;
    }
    documentTitle = ProjectionDocumentTitle(documentTitle);
    const Projection& projection = ProjectionOfIndex(PendingProjection());
    // The eye looks at the origin: a pending index of 4 gives the eye (0, 0, 1), straight down.
    // The null view means the host's active view, so the view being activated must already be that
    // one.
    ViewerSetViewDirection(projection.eyeX, projection.eyeY, projection.eyeZ, 0, 0, 0, nullptr,
                           host);
    state.caption = std::string(projection.caption);
    state.command = projection.command;
    state.captionSet = true;
}

} // namespace viewer
