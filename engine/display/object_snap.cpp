/*
 * Finds snap points near a position, deletes the element there and picks elements for commands.
 * Each snap keeps a search state with an anchor, counters and its last result; calling it again at
 * that result goes on to the next candidate, and a search that runs out returns to the anchor and
 * starts over next time. Snap commands pass the point from the cursor to the work point, through
 * SnapCursor, and back. The Track variants run the same searches on states of their own and can be
 * stopped from the keyboard.
 */
#include "engine/display/object_snap.h"

#include <algorithm>
#include <cmath>

#include "engine/display/cursor_marks.h"
#include "engine/display/cursor_position.h"
#include "engine/display/drawing_state_view.h"
#include "engine/display/element_info.h"
#include "engine/display/element_point_search.h"
#include "engine/display/element_renderer.h"
#include "engine/display/element_walk_command.h"
#include "engine/display/search_window.h"
#include "engine/input/command_tables.h"
#include "engine/input/view_input.h"
#include "engine/model/drawing_state.h"
#include "engine/model/editing_steps.h"
#include "engine/model/element_list_context.h"
#include "engine/model/intersections.h"
#include "engine/model/selection_marks.h"
#include "engine/model/view_update_sink.h"
#include "engine/settings/shell_settings.h"

namespace display {

namespace {

constexpr uint16_t SnapLayerMask = 2;
constexpr uint16_t PauseKey = 19;
constexpr double MaxPickDistance = 12;
constexpr double MinPickDistance = 1;

model::DrawingState& Drawing() {
    return model::GlobalDrawingState();
}

model::ElementList* CurrentList() {
    return model::ActiveElementListContext().CurrentElementList();
}

bool ReadRecord(int32_t element, model::ElementRecord& record) {
    const model::ElementList* list = CurrentList();
    // A missing list and a failed read both give false, so the search loops simply pass over such
    // an element.
    return list != nullptr && model::ReadElement(*list, element, record) == model::ListDone;
}

// The pick window clamped to the paper, with the logical box it covers as drawing window.
struct ClampedPick {
    model::WindowLimits world;
    model::IntWindow drawing;

    bool Contains(double x, double y) const {
        // The borders belong to the window.
        return x >= world.x0 && x <= world.x1 && y >= world.y0 && y <= world.y1;
    }
};

ClampedPick ClampedPickAround(double x, double y) {
    // The pick distance is in pixels, so the window's size in drawing units follows the view.
    const PickWindow pick =
        PickWindowAround(Drawing(), x, y, ProgramObjectSnapSettings().pickDistance);
    ClampedPick clamped;
    model::ClampRectToPaper(pick.x0, pick.y0, pick.x1, pick.y1, clamped.world, clamped.drawing);
    return clamped;
}

// What one run of a snap does besides searching: the beep of a hit and, for the tracking
// variants, the keyboard look after each element read.
struct SnapRun {
    ViewHost* beep = nullptr;
    SnapTracking* tracking = nullptr;
    bool aborted = false;

    // True when Pause ended the search; the snap switch is off then.
    bool Abort() {
        // Snaps started as commands carry no tracking data and cannot be aborted.
        if (tracking == nullptr || tracking->poll == nullptr) {
            return false;
        }
        if (input::PollAbortKey(0, *tracking->poll) != PauseKey) {
            return false;
        }
        if (tracking->snapSwitch != nullptr) {
            *tracking->snapSwitch = 0;
        }
        // Two flags are needed: this one keeps TrackLiveSnaps from starting its next snap, the
        // run's own one keeps the current search from being closed as exhausted.
        tracking->aborted = true;
        aborted = true;
        return true;
    }
    void Hit(bool setsFound) {
        if (beep != nullptr) {
            CommandBeep(*beep);
        }
        // RunSnapCommand reads this to decide whether a click follows. The auxiliary snap passes
        // false, so its hits beep without counting as found.
        if (setsFound) {
            ProgramObjectSnapState().found = 1;
        }
    }
};

// Starts a search at (x, y) unless the point is the snap's own last result and a search runs.
void RestartUnlessResumed(SnapSearchState& s, double x, double y, bool running) {
    // Exact comparison works because Found stores the very values it hands out, and RunSnapCommand
    // copies them unchanged into the cursor. Any other position makes a new anchor.
    if (x == s.lastX && y == s.lastY && running) {
        return;
    }
    s.anchorX = x;
    s.anchorY = y;
    s.outer = 0;
    // An inner counter of -1 says that no outer element is being held.
    s.inner = -1;
}

bool Exhausted(SnapSearchState& s, double& x, double& y) {
    // Gives the caller the anchor back in place of the last point tried. The outer counter of -1
    // fails the callers' running test, so the next call at this point starts again from element 0.
    x = s.anchorX;
    y = s.anchorY;
    s.lastX = x;
    s.lastY = y;
    s.outer = -1;
    s.inner = -1;
    return false;
}

bool Found(SnapSearchState& s, SnapRun& run, double& x, double& y, double fx, double fy,
           bool setsFound = true) {
    x = fx;
    y = fy;
    s.lastX = fx;
    s.lastY = fy;
    // The counters stay as they are; the next call continues from them.
    run.Hit(setsFound);
    return true;
}

// The next element near the anchor from start on that is not a text; -1 when none is left.
int32_t NextNonText(int32_t start, const SnapSearchState& s, model::ElementRecord& record) {
    int32_t e = FindElementNearCursor(start, s.anchorX, s.anchorY);
    while (e >= 0) {
        // The filter is applied here because the window search also returns texts.
        if (ReadRecord(e, record) && record.type != model::ElementType::Text) {
            return e;
        }
        e = FindElementNearCursor(e + 1, s.anchorX, s.anchorY);
    }
    return -1;
}

// Tests the intersections of the pair in their order; each becomes the point until one lies in
// the pick window.
bool FirstIntersectionInside(const model::ElementRecord& a, const model::ElementRecord& b,
                             const PickWindow& window, double& x, double& y, SnapSearchState& s) {
    model::IntersectionPoints points;
    model::IntersectElements(a, b, points);
    for (int i = 0; i < points.count; ++i) {
        x = points.x[static_cast<size_t>(i)];
        y = points.y[static_cast<size_t>(i)];
        s.lastX = x;
        s.lastY = y;
        // The first point inside settles the pair. The caller has already moved its inner counter
        // on, so a second intersection of the same pair is not offered later.
        if (window.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

bool IntersectionSearch(SnapSearchState& s, SnapRun& run, double& x, double& y) {
    // The outer counter is one past the held element and the inner counter is where its next
    // partner is looked for. With elements 3, 5 and 8 near the anchor the pairs are 3-5, 3-8 and
    // 5-8. A hit on 3-5 leaves 4 and 6, so the next call reads element 3 again and goes on to 8.
    RestartUnlessResumed(s, x, y, s.outer >= 0);
    const PickWindow window =
        PickWindowAround(Drawing(), s.anchorX, s.anchorY, ProgramObjectSnapSettings().pickDistance);
    model::ElementRecord outer;
    model::ElementRecord inner;
    bool haveOuter = s.inner >= 0 && ReadRecord(s.outer - 1, outer);
    while (true) {
        if (!haveOuter) {
            const int32_t e1 = NextNonText(s.outer, s, outer);
            if (e1 < 0 || run.Abort()) {
                break;
            }
            s.outer = e1 + 1;
            // Partners start behind the outer element, so a pair is not met twice and no element
            // is paired with itself.
            s.inner = e1 + 1;
            haveOuter = true;
        }
        const int32_t e2 = NextNonText(s.inner, s, inner);
        if (run.Abort()) {
            break;
        }
        if (e2 < 0) {
            // No partner is left; the next round looks for a new outer element from the outer
            // counter on.
            haveOuter = false;
            continue;
        }
        s.inner = e2 + 1;
        if (FirstIntersectionInside(outer, inner, window, x, y, s)) {
            return Found(s, run, x, y, x, y);
        }
    }
    // After an abort the counters are left alone; only a search that truly ran out is reset.
    return run.aborted ? false : Exhausted(s, x, y);
}

// The points find gives one by one from the snap's counter (each becoming the point in turn)
// until one lies in the pick window clamped to the paper; false when none is left.
template <class FindPoint>
bool FirstPointInside(SnapSearchState& s, SnapRun& run, double& x, double& y, bool setsFound,
                      FindPoint find) {
    const model::ElementList* list = CurrentList();
    if (list == nullptr) {
        return false;
    }
    const ClampedPick pick = ClampedPickAround(s.anchorX, s.anchorY);
    // Set once for the whole loop, as find is called repeatedly against the same window.
    const SearchWindowScope scope(pick.world, pick.drawing, SnapLayerMask);
    while (true) {
        double px = 0;
        double py = 0;
        const int32_t e = find(*list, px, py, s.outer);
        if (e < 0 || run.Abort()) {
            return false;
        }
        // Advanced before the test, so both a rejected point and a hit are passed over next time.
        s.outer = e + 1;
        x = px;
        y = py;
        // The point find returns may still lie outside the window, so it is checked itself.
        if (pick.Contains(px, py)) {
            return Found(s, run, x, y, px, py, setsFound);
        }
    }
}

// End points (kind 0) or centres (kind 1) inside the pick window.
bool PointSearch(SnapSearchState& s, SnapRun& run, int16_t kind, double& x, double& y) {
    // A hit leaves the counter at 1 or more, so a counter of 0 is not a search to resume.
    RestartUnlessResumed(s, x, y, s.outer >= 1);
    const bool found = FirstPointInside(
        s, run, x, y, true,
        [kind](const model::ElementList& list, double& px, double& py, int32_t start) {
            return FindElementPointInWindow(list, px, py, start, Drawing().defaultDrawRequest,
                                            kind);
        });
    return found || run.aborted ? found : Exhausted(s, x, y);
}

// The foot on a line, or the point of an arc on the ray from its centre through the anchor.
bool PerpendicularPoint(const model::ElementRecord& record, const SnapSearchState& s,
                        const PickWindow& window, double& fx, double& fy) {
    if (record.type == model::ElementType::Line || record.type == model::ElementType::Auxiliary) {
        const model::LineTail& line = record.line;
        // A line this short gives no usable direction to drop a perpendicular on.
        if (std::hypot(line.x2 - line.x1, line.y2 - line.y1) < model::DegenerateLength) {
            return false;
        }
        // The last two values receive the foot. It is returned without a window test, unlike the
        // arc points below.
        model::PerpendicularFootRecord foot{line.x1,   line.y1,   line.x2, line.y2,
                                            s.anchorX, s.anchorY, 0,       0};
        model::PerpendicularFoot(foot);
        fx = foot.fx;
        fy = foot.fy;
        return true;
    }
    if (record.type != model::ElementType::Arc) {
        return false;
    }
    // For a circle the perpendicular runs through the centre, so a temporary line from centre to
    // anchor is intersected with the arc, and a point counts only inside the pick window.
    model::ElementRecord ray;
    ray.type = model::ElementType::Line;
    ray.line.x1 = record.arc.cx;
    ray.line.y1 = record.arc.cy;
    ray.line.x2 = s.anchorX;
    ray.line.y2 = s.anchorY;
    model::IntersectionPoints points;
    model::IntersectElements(record, ray, points);
    for (int i = 0; i < points.count; ++i) {
        fx = points.x[static_cast<size_t>(i)];
        fy = points.y[static_cast<size_t>(i)];
        if (window.Contains(fx, fy)) {
            return true;
        }
    }
    return false;
}

bool MidPoint(const model::ElementRecord& record, double& mx, double& my) {
    if (record.type == model::ElementType::Line) {
        mx = (record.line.x1 + record.line.x2) / 2;
        my = (record.line.y1 + record.line.y2) / 2;
        return true;
    }
    if (record.type != model::ElementType::Arc) {
        return false;
    }
    const model::ArcTail& arc = record.arc;
    constexpr double Radians = 3.14159265358979323846 / 180;
    // The middle of the sweep, as a parameter angle. The sum and difference of the radii give the
    // rotated ellipse point without a separate rotation step. A circle of radius 10 about 0, 0
    // with start 0 and sweep 90 has sum 20 and difference 0, which gives 7.07 for both
    // coordinates.
    const double m = (arc.start + arc.sweep / 2) * Radians;
    const double r = arc.rotation * Radians;
    const double sum = arc.ra + arc.rb;
    const double difference = arc.ra - arc.rb;
    mx = arc.cx + (sum * std::cos(m + r) + difference * std::cos(m - r)) / 2;
    my = arc.cy + (sum * std::sin(m + r) - difference * std::sin(m - r)) / 2;
    return true;
}

// The candidates near the anchor one by one, each giving a point or none.
template <class PointOf>
bool CandidateSearch(SnapSearchState& s, SnapRun& run, double& x, double& y, PointOf pointOf) {
    RestartUnlessResumed(s, x, y, s.outer >= 0);
    model::ElementRecord record;
    while (true) {
        const int32_t e = FindElementNearCursor(s.outer, s.anchorX, s.anchorY);
        if (e < 0 || run.Abort()) {
            break;
        }
        // Moved on before the element is examined, so a hit is not found again by the call that
        // resumes.
        s.outer = e + 1;
        double fx = 0;
        double fy = 0;
        // No window test follows here; a pointOf that needs one, as for the perpendicular, makes
        // it itself.
        if (ReadRecord(e, record) && pointOf(record, fx, fy)) {
            return Found(s, run, x, y, fx, fy);
        }
    }
    return run.aborted ? false : Exhausted(s, x, y);
}

bool MidpointSearch(SnapSearchState& s, SnapRun& run, double& x, double& y) {
    return CandidateSearch(s, run, x, y, MidPoint);
}

bool IsDistinctAuxiliaryLine(const model::ElementRecord& record) {
    // With both ends equal there is no line to intersect. One differing coordinate is enough.
    return record.type == model::ElementType::Auxiliary &&
           (record.line.x1 != record.line.x2 || record.line.y1 != record.line.y2);
}

int32_t NextAuxiliaryLine(SnapSearchState& s, model::ElementRecord& record) {
    int32_t e = FindElementNearCursor(s.outer, s.anchorX, s.anchorY);
    while (e >= 0) {
        // The shared counter passes rejected elements too, so the following call starts behind
        // whatever was looked at last.
        s.outer = e + 1;
        if (ReadRecord(e, record) && IsDistinctAuxiliaryLine(record)) {
            return e;
        }
        e = FindElementNearCursor(s.outer, s.anchorX, s.anchorY);
    }
    return -1;
}

// Phase 0: pairs of auxiliary lines, the one counter following every find.
bool AuxiliaryLinePairs(SnapSearchState& s, SnapRun& run, double& x, double& y) {
    const PickWindow window =
        PickWindowAround(Drawing(), s.anchorX, s.anchorY, ProgramObjectSnapSettings().pickDistance);
    model::ElementRecord first;
    model::ElementRecord second;
    while (NextAuxiliaryLine(s, first) >= 0 && NextAuxiliaryLine(s, second) >= 0) {
        if (FirstIntersectionInside(first, second, window, x, y, s)) {
            return Found(s, run, x, y, x, y, false);
        }
    }
    return false;
}

// Phase 1: auxiliary points inside the pick window.
bool AuxiliaryPoints(SnapSearchState& s, SnapRun& run, double& x, double& y) {
    return FirstPointInside(
        s, run, x, y, false,
        [](const model::ElementList& list, double& px, double& py, int32_t start) {
            return FindAuxiliaryPointInWindow(list, px, py, start, Drawing().defaultDrawRequest);
        });
}

bool AuxiliaryIntersectionSearch(SnapSearchState& s, SnapRun& run, double& x, double& y) {
    // The phase is kept apart from the counter: line pairs come first, then auxiliary points, and
    // the state returns to the pairs when both are used up. This search runs without tracking, so
    // no abort has to be told from running out.
    if (x != s.lastX || y != s.lastY || s.outer <= 0) {
        s.anchorX = x;
        s.anchorY = y;
        s.outer = 0;
    }
    if (s.phase == 0) {
        if (AuxiliaryLinePairs(s, run, x, y)) {
            return true;
        }
        s.phase = 1;
        // The point pass counts from the start again, since the counter stood behind the last line
        // tried.
        s.outer = 0;
    }
    if (AuxiliaryPoints(s, run, x, y)) {
        return true;
    }
    // Closes the round by hand, because the phase must go back as well as the point and the
    // counter.
    s.phase = 0;
    x = s.anchorX;
    y = s.anchorY;
    s.lastX = x;
    s.lastY = y;
    s.outer = 0;
    return false;
}

// A connecting path of the machining layer, which the delete at the cursor passes over.
bool IsConnectingPath(const model::ElementRecord& record) {
    // A line on layer 0 with pen 5 is passed over; the same line with pen 4, or on another layer,
    // can be deleted.
    return record.layer == 0 && record.type != model::ElementType::Auxiliary && record.pen >= 5;
}

int32_t DeletableElementNear(double x, double y, model::ElementRecord& record) {
    int32_t e = FindElementNearCursor(0, x, y);
    // An element that cannot be read is passed over too. When the result is -1 the record holds
    // nothing the caller may use.
    while (e >= 0 && (!ReadRecord(e, record) || IsConnectingPath(record))) {
        e = FindElementNearCursor(e + 1, x, y);
    }
    return e;
}

void RedrawAfterDelete(model::ElementList& list) {
    model::DrawingState& state = Drawing();
    if (state.editingOptions.cleanRedraw) {
        // A pending repaint covers the whole view; otherwise all records are drawn once more.
        if (state.repaintFlag != 0) {
            model::ActiveViewUpdates().RepaintActiveView();
        } else {
            model::ActiveViewUpdates().DrawAndUpdateViews(list, 0, list.recordCount - 1,
                                                          state.defaultDrawRequest);
        }
    }
    // Cleared even when no redraw was wanted, so the request does not linger into a later step.
    state.repaintFlag = 0;
}

bool IsRotatedGridFeedback() {
    return IsRotatedGridMode(Drawing().view.cursor.feedbackMode);
}

bool RunSnapKind(ObjectSnapHost& host, int16_t kind, double& x, double& y) {
    switch (kind) {
    case SnapIntersection:
        return SnapIntersectionAt(host, x, y);
    case SnapEndpoint:
        return SnapEndpointAt(host, x, y);
    case SnapPerpendicular:
        return SnapPerpendicularAt(host, x, y);
    case SnapMidpoint:
        return SnapMidpointAt(host, x, y);
    case SnapDeleteElement:
        // The delete takes its point by value and yields none, so the caller's point stays put and
        // the result is false.
        DeleteElementAt(host, x, y);
        return false;
    case SnapAuxiliaryIntersection:
        return SnapAuxiliaryIntersectionAt(host, x, y);
    case SnapCentre:
        return SnapCentreAt(host, x, y);
    default:
        return false;
    }
}

// The snap commands: the work point from the cursor, the snap, the cursor from the work point;
// withInput hands a found point to the running command as a click.
void RunSnapCommand(ObjectSnapHost& host, int16_t kind, bool withInput) {
    // Snapping is off in the rotated grid modes, but the delete still works there.
    if (kind != SnapDeleteElement && IsRotatedGridFeedback()) {
        return;
    }
    model::DrawingState& state = Drawing();
    state.view.workPoint = {state.view.cursor.x, state.view.cursor.y};
    // Cleared first, or a hit of an earlier command would pass for one of this run.
    ProgramObjectSnapState().found = 0;
    SnapCursor(host, kind);
    // Must follow SnapCursor: the cursor takes the exact snap result, which a repeated command
    // needs to resume its search.
    state.view.cursor.x = state.view.workPoint.x;
    state.view.cursor.y = state.view.workPoint.y;
    if (withInput && ProgramObjectSnapState().found != 0) {
        host.RunClickStepAtCursor();
    }
}

// The small picking windows of FindElementNearPoint: 8 x 8 pixels around the point.
constexpr int16_t PickBoxPixels = 8;

bool IsMarked(int32_t element) {
    const model::SelectionMarkList& marks = Drawing().selectionMarks;
    // Limits the stored count to the array, so the search cannot run past its end.
    const auto end = marks.elements.begin() + std::min<size_t>(marks.count, marks.elements.size());
    return std::find(marks.elements.begin(), end, element) != end;
}

bool AdmitsType(const model::ElementRecord& record, int16_t lowType, int16_t highType) {
    const int type = static_cast<int>(record.type);
    // A highest type of 4 is a special request: types up to 2, with arcs admitted only when both
    // radii are exactly equal. Other values are a plain range with both ends included.
    if (highType == 4) {
        return type >= lowType && type <= 2 &&
               (record.type != model::ElementType::Arc || record.arc.ra == record.arc.rb);
    }
    return type >= lowType && type <= highType;
}

struct PickRequest {
    int16_t lowType;
    int16_t highType;
    uint8_t searchMode;
};

// One pass of FindElementNearPoint; the confirmation result or 0xFFFF.
uint16_t PickPass(ObjectSnapHost& host, const PickRequest& request, int32_t& element,
                  model::ElementRecord& record, const model::WindowLimits& world) {
    const model::IntWindow box = PixelBox(PickBoxPixels);
    const model::ElementList* list = CurrentList();
    if (list == nullptr) {
        return 0xFFFF;
    }
    // The caller's element is the first index examined and is overwritten only when a candidate is
    // accepted, so a second pass starts from the same place.
    int32_t start = element;
    while (true) {
        int32_t e = -1;
        {
            // The inner block ends the search window before the host is asked, so it is not in
            // force during the confirmation.
            const SearchWindowScope scope(world, box);
            e = FindElementInWindow(start, list->recordCount - 1, request.searchMode);
        }
        if (e < 0) {
            return 0xFFFF;
        }
        start = e + 1;
        model::ElementRecord candidate;
        // Marked elements must be skipped: the temporary mark below is removed again and would
        // take an existing mark with it.
        if (IsMarked(e) || !ReadRecord(e, candidate) ||
            !AdmitsType(candidate, request.lowType, request.highType)) {
            continue;
        }
        // The candidate is marked while the question is open and unmarked whatever the answer.
        model::UpdateSelectionMarks(e, model::MarksAdd);
        host.SaveActiveContext();
        const int answer =
            ProgramObjectSnapSettings().confirmElement ? host.ConfirmPickedElement() : 1;
        model::UpdateSelectionMarks(e, model::MarksRemove);
        if (answer == 1) {
            element = e;
            record = candidate;
            return 1;
        }
        // Zero stops the search, and as it is not 0xFFFF no second pass follows. Any answer other
        // than 1 or 0 moves on to the next element.
        if (answer == 0) {
            return 0;
        }
    }
}

} // namespace

ObjectSnapSettings& ProgramObjectSnapSettings() {
    static ObjectSnapSettings settings;
    return settings;
}

ObjectSnapState& ProgramObjectSnapState() {
    static ObjectSnapState state;
    return state;
}

void ApplySnapSettings(const settings::SearchSettings& search,
                       const settings::ConditionSettings& condition) {
    ObjectSnapSettings& snap = ProgramObjectSnapSettings();
    const double size = search.searchBoxSize;
    // A size of 20 becomes 12 and 0.2 becomes 1. The finite test comes first because clamp would
    // let a value that is not a number through.
    snap.pickDistance =
        std::isfinite(size) ? std::clamp(size, MinPickDistance, MaxPickDistance) : 8.0;
    snap.circleSearch = search.circleSearch != 0;
    snap.edgeSearch = search.edgeSearch != 0;
    snap.crossSearch = search.crossSearch != 0;
    snap.centerSearch = search.centerSearch != 0;
    snap.confirmElement = condition.confirmElement != 0;
}

PickWindow PickWindowAround(const model::DrawingState& state, double x, double y, double pixels) {
    const model::WindowLimits window = WorldWindowAround(state, x, y, pixels);
    return {window.x0, window.y0, window.x1, window.y1};
}

int32_t FindElementNearCursor(int32_t start, double x, double y) {
    const model::ElementList* list = CurrentList();
    // Loops call this with one past the last hit, so a start equal to the record count is normal
    // and means nothing is left.
    if (list == nullptr || start < 0 || start >= list->recordCount) {
        return -1;
    }
    const ClampedPick pick = ClampedPickAround(x, y);
    const SearchWindowScope scope(pick.world, pick.drawing, SnapLayerMask);
    return FindElementInWindow(start, list->recordCount - 1, SearchTouching);
}

bool SnapIntersectionAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    return IntersectionSearch(ProgramObjectSnapState().intersection, run, x, y);
}

bool SnapEndpointAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    return PointSearch(ProgramObjectSnapState().endpoint, run, PointSearchEnds, x, y);
}

bool SnapCentreAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    return PointSearch(ProgramObjectSnapState().centre, run, PointSearchCentres, x, y);
}

bool SnapPerpendicularAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    SnapSearchState& s = ProgramObjectSnapState().perpendicular;
    return CandidateSearch(
        s, run, x, y, [&s](const model::ElementRecord& record, double& fx, double& fy) {
            // Built inside the callback because the anchor is settled only when CandidateSearch
            // has begun.
            const PickWindow window = PickWindowAround(Drawing(), s.anchorX, s.anchorY,
                                                       ProgramObjectSnapSettings().pickDistance);
            return PerpendicularPoint(record, s, window, fx, fy);
        });
}

bool SnapMidpointAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    return MidpointSearch(ProgramObjectSnapState().midpoint, run, x, y);
}

bool SnapAuxiliaryIntersectionAt(ViewHost& host, double& x, double& y) {
    SnapRun run{&host};
    return AuxiliaryIntersectionSearch(ProgramObjectSnapState().auxiliary, run, x, y);
}

void DeleteElementAt(ObjectSnapHost& host, double x, double y) {
    model::DrawingState& state = Drawing();
    model::ElementList* list = CurrentList();
    // Nothing is deleted while the flag is 1. At 0 the step before is committed first, so the
    // deletion begins a step of its own.
    if (state.undoneFlag == 1 || list == nullptr) {
        return;
    }
    model::ElementRecord record;
    const int32_t e = DeletableElementNear(x, y, record);
    if (e < 0) {
        return;
    }
    if (state.undoneFlag == 0) {
        model::CommitStep(*list);
    }
    model::DrawRequest erase = state.defaultDrawRequest;
    erase.penMode = model::PenModeErase;
    // Drawn before the record is marked deleted, while the list still holds the element as it was
    // shown.
    model::ActiveViewUpdates().DrawAndUpdateViews(*list, e, e, erase);
    // The record stays in the list with a deleted state, so the indices of the others do not
    // shift.
    record.state = model::StateDeleted;
    model::ReplaceElement(*list, e, record);
    model::AppendStepMarker(model::StepMarkerKind::Reference, e);
    // The host is told only when layer 0 lost an element other than an auxiliary one.
    if (record.layer == 0 && record.type != model::ElementType::Auxiliary) {
        host.RepairMachiningPaths(*list);
    }
    RedrawAfterDelete(*list);
    CommandBeep(host);
}

void SnapCursor(ObjectSnapHost& host, int16_t kind) {
    // Repeated from RunSnapCommand because this function can also be called directly.
    if (kind != SnapDeleteElement && IsRotatedGridFeedback()) {
        return;
    }
    model::DrawingState& state = Drawing();
    double x = state.view.workPoint.x;
    double y = state.view.workPoint.y;
    // The result is not needed: after a miss the point is the anchor, so the cursor returns to
    // where the search began.
    RunSnapKind(host, kind, x, y);
    state.view.workPoint = {x, y};
    MoveCursorInPaperAndUpdateViews(host.Marks(), x, y);
}

bool TrackIntersectionSnap(SnapTracking& tracking, double& x, double& y) {
    // Tracking uses states separate from the commands, so moving the cursor does not disturb a
    // command search that may be resumed.
    SnapRun run{tracking.beep, &tracking};
    return IntersectionSearch(ProgramObjectSnapState().trackIntersection, run, x, y);
}

bool TrackEndpointSnap(SnapTracking& tracking, int16_t pointKind, double& x, double& y) {
    SnapRun run{tracking.beep, &tracking};
    // Ends and centres share this state. A search for one that runs out leaves the counter at -1,
    // so the other starts from the beginning.
    return PointSearch(ProgramObjectSnapState().trackEndpoint, run, pointKind, x, y);
}

bool TrackMidpointSnap(SnapTracking& tracking, double& x, double& y) {
    SnapRun run{tracking.beep, &tracking};
    return MidpointSearch(ProgramObjectSnapState().trackMidpoint, run, x, y);
}

bool TrackLiveSnaps(SnapTracking& tracking, double& x, double& y) {
    const ObjectSnapSettings& settings = ProgramObjectSnapSettings();
    tracking.aborted = false;
    // Evaluated just before each snap, so an abort in one keeps the rest from running; the first
    // hit ends the chain. The circle setting looks for centres, while the center setting looks for
    // midpoints.
    const auto next = [&tracking](bool on) { return on && !tracking.aborted; };
    return (next(settings.circleSearch) && TrackEndpointSnap(tracking, PointSearchCentres, x, y)) ||
           (next(settings.edgeSearch) && TrackEndpointSnap(tracking, PointSearchEnds, x, y)) ||
           (next(settings.crossSearch) && TrackIntersectionSnap(tracking, x, y)) ||
           (next(settings.centerSearch) && TrackMidpointSnap(tracking, x, y));
}

bool TrackPendingSnap(SnapTracking& tracking, uint16_t pendingCommand, double& x, double& y) {
    // These are the command numbers bound below. The delete, the auxiliary snap and the variants
    // that click have no tracking form and give false.
    switch (pendingCommand) {
    case 8101:
        return TrackIntersectionSnap(tracking, x, y);
    case 8102:
        return TrackEndpointSnap(tracking, PointSearchEnds, x, y);
    case 8103:
        return TrackEndpointSnap(tracking, PointSearchCentres, x, y);
    case 8104:
        return TrackMidpointSnap(tracking, x, y);
    default:
        return false;
    }
}

uint16_t FindElementNearPoint(ObjectSnapHost& host, double x, double y, int16_t lowType,
                              int16_t highType, int32_t& element, model::ElementRecord& record,
                              int16_t secondPass) {
    // Half of the box to each side, 4 pixels, so the world window matches the 8-pixel box used by
    // PickPass.
    const model::WindowLimits world = WorldWindowAround(Drawing(), x, y, PickBoxPixels / 2);
    uint16_t result = PickPass(host, {lowType, highType, SearchTouching}, element, record, world);
    // The second pass runs only when the first found nothing; a refusal or an accepted element is
    // final.
    if (result == 0xFFFF && secondPass == 1) {
        result = PickPass(host, {lowType, highType, SearchCutOrderLabel}, element, record, world);
    }
    return result;
}

uint16_t FindNextElementNear(ObjectSnapHost& host, double x, double y, int16_t lowType,
                             int16_t highType, int32_t& element, model::ElementRecord& record,
                             int16_t secondPass) {
    // Advancing is left to the caller: passing the found index again would examine that same
    // element first.
    return FindElementNearPoint(host, x, y, lowType, highType, element, record, secondPass);
}

void RedrawMarkedElementsAndSave(ObjectSnapHost& host, int32_t element, int16_t mode) {
    model::UpdateSelectionMarks(element, mode);
    // Other modes change the marks without saving the context.
    if (mode == model::MarksClear || mode == model::MarksAdd) {
        host.SaveActiveContext();
    }
}

void BindObjectSnapCommands(input::CommandTables& tables, ObjectSnapHost& host) {
    // The handlers keep this pointer, so the host must outlive the command tables.
    ObjectSnapHost* h = &host;
    struct SnapCommand {
        uint16_t id;
        int16_t kind;
        bool withInput;
    };
    constexpr SnapCommand Commands[] = {
        {8101, SnapIntersection, false},  {8113, SnapIntersection, true},
        {8102, SnapEndpoint, false},      {8114, SnapEndpoint, true},
        {8103, SnapCentre, false},        {8104, SnapMidpoint, false},
        {8105, SnapDeleteElement, false}, {8106, SnapAuxiliaryIntersection, false},
    };
    for (const SnapCommand& command : Commands) {
        // The command is captured by copy, since the array is gone when the handler runs.
        tables.Bind(command.id, [h, command] {
            RunSnapCommand(*h, command.kind, command.withInput);
            return 0;
        });
    }
    tables.Bind(8112, [h] {
        ShowElementInfo(*h);
        return 0;
    });
    tables.Bind(8146, [h] {
        SearchNextElement(*h);
        return 0;
    });
}

} // namespace display
