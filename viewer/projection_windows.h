#pragma once
// The viewer's projection windows: one document shown in up to ten projections, each in a window
// of its own. The View menu's items 1601 to 1610 (checked while their projection is open), the
// tool-bar buttons 1701 to 1710 (pressed while it is open) and the four-view command 33121 open
// and close them; a new window takes its projection, eye point and caption at its first
// activation. A projection's windows are found by the projection command each view keeps. The
// last projection window cannot be closed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class ViewerViewHost;

inline constexpr int FirstProjectionCommand = 1601;
inline constexpr int LastProjectionCommand = 1610;
inline constexpr int FirstProjectionButton = 1701;
inline constexpr int LastProjectionButton = 1710;
inline constexpr int ProjectionButtonOffset = FirstProjectionButton - FirstProjectionCommand;
inline constexpr int FourProjectionsCommand = 33121;
inline constexpr int CascadeWindowsCommand = 57650;
inline constexpr int TileWindowsCommand = 57652;
inline constexpr int ProjectionCount = 10;
// GetProjectionMenuState's bit of a checked item.
inline constexpr int MenuItemChecked = 8;
// The grey of the view's caption.
inline constexpr uint8_t CaptionGrey = 128;

struct Projection {
    int command = 0;
    int index = 0; // the value of PendingProjection that opens it
    double eyeX = 0;
    double eyeY = 0;
    double eyeZ = 0;
    std::string_view menuText; // UTF-8
    std::string_view caption;  // UTF-8
};

// In index order: 1601 to 1606, 1609, 1610, 1607, 1608.
const std::array<Projection, ProjectionCount>& ProjectionTable();
// Null for a command outside 1601 to 1610.
const Projection* FindProjection(int command);
// The projection a pending number opens: numbers outside 1 to 9 give the first.
const Projection& ProjectionOfIndex(int index);

// The index of the projection the next new view takes; read once by each view at its first
// activation.
int16_t& PendingProjection();

// A view of the active document and the projection command it keeps (0 before its first
// activation).
struct ProjectionViewRef {
    int id = 0;
    int command = 0;
};

// The frame's menu and windows as the projection commands see them. The frame implements its
// close message through ProjectionFrameMayClose and tells ProjectionViewDestroyed when a view
// goes.
class ProjectionFrame {
public:
    virtual ~ProjectionFrame() = default;
    virtual bool HasMenuItem(int command) = 0;
    virtual bool IsMenuItemChecked(int command) = 0;
    virtual void SetMenuItemChecked(int command, bool checked) = 0;
    virtual void SetButtonPressed(int button, bool pressed) = 0;
    // The MDI frame's new-window operation on the active document; the new view is activated
    // at once. False when no document is active.
    virtual bool OpenNewWindow() = 0;
    virtual std::vector<ProjectionViewRef> ActiveDocumentViews() = 0;
    // The close message to the view's child frame, which may refuse it.
    virtual void CloseView(int id) = 0;
    virtual void MaximiseActiveChild() = 0;
    virtual void TileVertically() = 0;
    // Started with "/PCB".
    virtual bool Pcb() = 0;
};

// CheckProjectionMenuItem: the previous state (1 checked, 0 not), -1 when the menu lacks it.
int CheckProjectionMenuItem(ProjectionFrame& frame, int command, bool on);
// GetProjectionMenuState: MenuItemChecked when checked, 0 when not, -1 when absent.
int GetProjectionMenuState(ProjectionFrame& frame, int command);
int CountOpenProjections(ProjectionFrame& frame);
void ViewerUpdateProjectionButtons(ProjectionFrame& frame);
// Sends the close message to every view of the active document that keeps the command.
int CloseProjectionWindows(ProjectionFrame& frame, int command);

// Menu commands 1601 to 1610: open the projection, or close it while another is open.
void RunProjectionCommand(ProjectionFrame& frame, int command);
// The same for a wished state: show opens it when closed, !show closes it when open.
void ViewerSetProjectionWindow(ProjectionFrame& frame, int command, bool show);
// Tool-bar commands 1701 to 1710 (Ctrl+1 to Ctrl+0).
void RunProjectionButton(ProjectionFrame& frame, int button);
// Command 33121 and the start-up arrangement.
void ArrangeFourProjections(ProjectionFrame& frame);

// The child frame's close message: granted only while more than one projection is open.
bool ProjectionFrameMayClose(ProjectionFrame& frame);
// After a view was destroyed: its projection is no longer checked.
void ProjectionViewDestroyed(ProjectionFrame& frame, int command);

// A child window's place in the client area.
struct TileRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Command 57652, tiling side by side: the children in columns, as many rows as the square root
// of their number (rounded down) in every column but the last, which takes the rest; windows in
// order fill a column from the top before the next column.
std::vector<TileRect> TileVerticalLayout(int count, int width, int height);

// What a projection view keeps of its projection.
struct ProjectionViewState {
    std::string caption; // UTF-8
    bool captionSet = false;
    int command = 0;
};

// The title a projection window shows for a document title: cut before its first ".".
std::string ProjectionDocumentTitle(std::string_view title);

// The view's first activation (nothing on later ones): the document's title cut, the view
// direction of PendingProjection's eye point set and fitted, the caption and command stored.
// The view is the host's active view.
void ActivateProjectionView(ProjectionViewState& state, std::string& documentTitle,
                            ViewerViewHost& host);

} // namespace viewer
