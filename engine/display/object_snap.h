#pragma once
// Object snap: the cursor moves onto a characteristic point of a nearby element (an
// intersection, an end point, a centre, a mid point, the foot of a perpendicular, an
// intersection of auxiliary lines or an auxiliary point). A snap looks only at the elements
// that pass through the pick window, a square of a few pixels around the point; calling the
// same snap again at the point it just gave continues with the next candidate, so that repeated
// key presses step through every candidate near the cursor and end back at the start.
//
// The same machinery deletes the element under the cursor and picks elements for commands with
// a confirmation. Everything works on the global drawing state with the active view's context
// loaded; the snap states are program-wide, so moving the cursor restarts every snap.

#include <cstdint>

#include "engine/display/cursor_commands.h"

namespace input {
class CommandTables;
class KeyPoll;
} // namespace input

namespace model {
struct DrawingState;
struct ElementList;
struct ElementRecord;
} // namespace model

namespace settings {
struct ConditionSettings;
struct SearchSettings;
} // namespace settings

namespace display {

struct ElementInfoTable;
struct TextInfoDialogModel;

// The switches the snaps read; the shell fills them from its settings at start-up.
struct ObjectSnapSettings {
    double pickDistance = 8; // pixels; [Condition] "SearchBtnType"
    bool circleSearch = true;
    bool edgeSearch = true;
    bool crossSearch = true;
    bool centerSearch = false;
    bool confirmElement = false; // [Condition] "ConfirmElement": picks ask before they take
};

ObjectSnapSettings& ProgramObjectSnapSettings();
// The pick distance "On" and "Off" give 8 pixels, a number is kept within 1 to 12.
void ApplySnapSettings(const settings::SearchSettings& search,
                       const settings::ConditionSettings& condition);

// Where one snap stands between calls: the point it started from, the point it gave last, its
// element counters (-1, or below 1 for the point searches, when no search runs) and the phase of
// the auxiliary-intersection snap (0 intersections, 1 auxiliary points).
struct SnapSearchState {
    double anchorX = 0;
    double anchorY = 0;
    double lastX = 0;
    double lastY = 0;
    int32_t outer = -1;
    int32_t inner = -1;
    int16_t phase = 0;
};

struct ObjectSnapState {
    SnapSearchState intersection;
    SnapSearchState endpoint;
    SnapSearchState centre;
    SnapSearchState perpendicular;
    SnapSearchState midpoint;
    SnapSearchState auxiliary;
    SnapSearchState trackIntersection;
    SnapSearchState trackEndpoint;
    SnapSearchState trackMidpoint;
    // 1 when the last snap found its point; callers clear it before a snap.
    int16_t found = 0;
};

ObjectSnapState& ProgramObjectSnapState();

// A square of the pick distance around a point, in drawing units of the loaded view; borders
// belong to it.
struct PickWindow {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    bool Contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
PickWindow PickWindowAround(const model::DrawingState& state, double x, double y, double pixels);

// Kinds of SnapCursor.
enum SnapKind : int16_t {
    SnapIntersection = 0,
    SnapEndpoint = 1,
    SnapPerpendicular = 2,
    SnapMidpoint = 3,
    SnapDeleteElement = 4,
    SnapAuxiliaryIntersection = 5,
    SnapCentre = 6,
};

// What the snap commands ask of the windows beyond the cursor commands.
class ObjectSnapHost : public CursorCommandHost {
public:
    // Saves the loaded context into the active view.
    virtual void SaveActiveContext() = 0;
    // The machining paths after one of their elements was deleted: gaps closed again and the
    // path values reset, inside the open editing step.
    virtual void RepairMachiningPaths(model::ElementList& list) = 0;
    // "この要素でよろしいですか？": 1 yes, -1 next search, 0 cancel.
    virtual int ConfirmPickedElement() = 0;
    // "この要素を削除しますよろしいですか？": 1 yes, -2 previous search, -1 next search, 0 cancel.
    virtual int AskDeleteElement() = 0;
    virtual void ShowInfoDialog(const ElementInfoTable& table) = 0;
    virtual void ShowTextInfoDialog(const TextInfoDialogModel& model) = 0;
};

// The first element from start on that passes through the pick window around (x, y); -1 when
// none does.
int32_t FindElementNearCursor(int32_t start, double x, double y);

// The snaps: on success the point becomes the snapped point, the host beeps and true comes
// back; when no candidate is left the point goes back to where the search started.
bool SnapIntersectionAt(ViewHost& host, double& x, double& y);
bool SnapEndpointAt(ViewHost& host, double& x, double& y);
bool SnapCentreAt(ViewHost& host, double& x, double& y);
bool SnapPerpendicularAt(ViewHost& host, double& x, double& y);
bool SnapMidpointAt(ViewHost& host, double& x, double& y);
// Intersections of auxiliary lines first, then auxiliary points; leaves the found flag alone.
bool SnapAuxiliaryIntersectionAt(ViewHost& host, double& x, double& y);

// Deletes the first element near the point as one editing step, passing over the connecting
// paths of the machining layer; nothing while an undo in toggle mode stands.
void DeleteElementAt(ObjectSnapHost& host, double x, double y);

// Runs the snap of the kind on the work point and moves the cursor there. While the cursor mark
// follows the rotated grid (feedback modes 6 and 66) only the delete works.
void SnapCursor(ObjectSnapHost& host, int16_t kind);

// How the view's mouse handler runs a snap on every move.
struct SnapTracking {
    input::KeyPoll* poll = nullptr; // looked at after each element read; null: not at all
    int16_t* snapSwitch = nullptr;  // Pause switches it off
    ViewHost* beep = nullptr;       // null: a hit is silent
    bool aborted = false;           // set when Pause ended a search
};

// Pointer kinds 0 (end points) and 1 (centres) of TrackEndpointSnap.
bool TrackIntersectionSnap(SnapTracking& tracking, double& x, double& y);
bool TrackEndpointSnap(SnapTracking& tracking, int16_t pointKind, double& x, double& y);
bool TrackMidpointSnap(SnapTracking& tracking, double& x, double& y);

// The live snaps of a mouse move, in their order ("CircleSearch", "EdgeSearch", "CrossSearch",
// "CenterSearch") until one finds.
bool TrackLiveSnaps(SnapTracking& tracking, double& x, double& y);
// The one snap a pending transparent command stands for (8101 intersection, 8102 end point,
// 8103 centre, 8104 mid point); false for any other id.
bool TrackPendingSnap(SnapTracking& tracking, uint16_t pendingCommand, double& x, double& y);

// Picks an element of a type from lowType to highType (a highType of 4: circles and circular
// arcs only) in a window of 4 pixels around the point, from element on, passing over marked
// elements, each highlighted and, with "ConfirmElement" on, confirmed. secondPass 1 looks at
// the cut-order labels under the point when nothing was taken. 1 with the element and its
// record, 0 when the user cancelled, 0xFFFF when nothing was taken.
uint16_t FindElementNearPoint(ObjectSnapHost& host, double x, double y, int16_t lowType,
                              int16_t highType, int32_t& element, model::ElementRecord& record,
                              int16_t secondPass);
// The commands' name for it.
uint16_t FindNextElementNear(ObjectSnapHost& host, double x, double y, int16_t lowType,
                             int16_t highType, int32_t& element, model::ElementRecord& record,
                             int16_t secondPass);
// Marks, unmarks or redraws the element (UpdateSelectionMarks); modes 0 and 1 save the active
// context afterwards.
void RedrawMarkedElementsAndSave(ObjectSnapHost& host, int32_t element, int16_t mode);

// Binds 8101 to 8106, 8112 to 8114 and 8146.
void BindObjectSnapCommands(input::CommandTables& tables, ObjectSnapHost& host);

} // namespace display
